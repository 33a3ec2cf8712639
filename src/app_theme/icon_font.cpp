#include "icon_font.h"

#include <QFile>
#include <QHash>

namespace {

QHash<QString, char32_t> readTable()
{
    QHash<QString, char32_t> table;
    QFile file(QStringLiteral(":/veloma/fonts/MaterialIcons-Regular.codepoints"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const uint code = parts[1].toUInt(&ok, 16);
        if (ok)
            table.insert(QString::fromLatin1(parts[0]), char32_t(code));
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
