/*
 * Builds the greeting header's texts from the hour of the day and from a name trimmed and split
 * into words on runs of whitespace.
 */
#include "person_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
QStringList words(const QString& name)
{
    // The pattern is built once and reused on every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return name.trimmed().split(blanks, Qt::SkipEmptyParts);
}
} // namespace

QString PersonText::greetingForHour(int hour)
{
    if (hour < 12)
        return QStringLiteral("Bom dia");
    if (hour < 18)
        return QStringLiteral("Boa tarde");
    return QStringLiteral("Boa noite");
}

QString PersonText::firstName(const QString& name)
{
    const QStringList parts = words(name);
    return parts.isEmpty() ? QString() : parts.first();
}

QString PersonText::initials(const QString& name)
{
    const QStringList parts = words(name);
    if (parts.isEmpty())
        return QStringLiteral("U");
    if (parts.size() == 1)
        return parts.first().left(1).toUpper();
    // "ana maria souza" gives "AS": the middle names are skipped.
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}
