/*
 * Maps icon names to code points from a bundled table, parsed once on first use into a
 * function-local static hash. glyph and size both read that cache, so an unreadable file leaves
 * both working on an empty table.
 */
#include "icon_font.h"

#include "models/hex_digit.h"

#include <QFile>
#include <QHash>

#include <cstring>

namespace {

// Lines of "name hexcode". The first icon drawn waits for this table, so it is read in one pass
// over the bytes, without a list and a string per line.
QHash<QString, char32_t> readTable()
{
    QHash<QString, char32_t> table;
    QFile file(QStringLiteral(":/veloma/fonts/MaterialIcons-Regular.codepoints"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QByteArray bytes = file.readAll();
    // One entry per newline, plus one for a last line without a newline.
    table.reserve(bytes.count('\n') + 1);
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        const char* space = static_cast<const char*>(memchr(p, ' ', size_t(lineEnd - p)));
        // A line with no space, or one starting with a space, is skipped.
        if (space && space > p) {
            uint code = 0;
            int digits = 0;
            const char* h = space + 1;
            for (; h < lineEnd && *h != '\r'; ++h) {
                const int d = hexDigitValue(*h);
                // At most six hex digits are read, so for "x 1f" the code is 1*16+15 = 31; a
                // seventh digit or a non-hex character abandons the line.
                if (d < 0 || ++digits > 6)
                    break;
                code = code * 16 + uint(d);
            }
            // Only digits running to the line end, or to a carriage return, are stored; a later
            // duplicate name overwrites the earlier one.
            if (digits > 0 && (h == lineEnd || *h == '\r'))
                table.insert(QString::fromLatin1(p, space - p), char32_t(code));
        }
        p = lineEnd + 1;
    }
    return table;
}

const QHash<QString, char32_t>& table()
{
    static const QHash<QString, char32_t> t = readTable();
    return t;
}

} // namespace

QString IconFont::glyph(const QString& name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

int IconFont::size()
{
    return int(table().size());
}
