/*
 * Implements the app's text comparison. fold normalises a text and compact keeps only its letters
 * and digits. matches first tries a plain folded substring search over texts and codes, then falls
 * back to comparing compact forms of the codes when the query looks like a code.
 */
#include "models/search_text.h"

namespace SearchText {

QString fold(const QString& text)
{
    // NFKD splits an accented letter into its base letter plus a combining mark, so dropping
    // non-spacing marks below turns "é" into "e".
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c);
    }
    return key.toCaseFolded();
}

QString compact(const QString& text)
{
    const QString folded = fold(text);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetterOrNumber())
            out.append(c);
    }
    return out;
}

namespace {

bool looksLikeCode(const QString& folded)
{
    bool digit = false;
    for (const QChar c : folded) {
        if (c.isDigit())
            digit = true;
        else if (!c.isLetter() && c != u'.' && c != u'/' && c != u'-' && c != u' ')
            return false;
    }
    return digit;
}

} // namespace

bool matches(const QString& query, std::initializer_list<QString> texts)
{
    return matches(query, texts, {});
}

bool matches(const QString& query, std::initializer_list<QString> texts, std::initializer_list<QString> codes)
{
    const QString q = fold(query);
    if (q.isEmpty())
        return true;
    for (const QString& t : texts) {
        if (fold(t).contains(q))
            return true;
    }
    for (const QString& t : codes) {
        if (fold(t).contains(q))
            return true;
    }
    // Example: the query "abc-1d23" fails the folded search against the code "ABC1D23". It has a
    // digit and only allowed punctuation, and both compact to "abc1d23", so it matches.
    if (codes.size() == 0 || !looksLikeCode(q))
        return false;
    const QString c = compact(q);
    if (c.isEmpty())
        return false;
    for (const QString& t : codes) {
        if (compact(t).contains(c))
            return true;
    }
    return false;
}

} // namespace SearchText
