#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTime>
#include <optional>

// A time of day as people type it: "8:00", "08:00", "8h", "8h30", "14" and "0830"; anything else
// (hours above 23, minutes above 59, words) is none.
inline std::optional<QTime> readTimeText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})(?:[:hH]([0-9]{2})?)?$"));
    static const QRegularExpression compact(QStringLiteral("^([0-9]{2})([0-9]{2})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = compact.match(trimmed);
    if (!m.hasMatch())
        m = pattern.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QTime(hours, minutes);
}
