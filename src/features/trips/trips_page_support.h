#pragma once

// Small helpers shared by the trips page state's source files.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <stdexcept>

namespace trips_page {

inline const QString kInactive = QStringLiteral("Inativo");

inline QString photoName(const char* prefix, const QDateTime& at)
{
    return QString::fromLatin1(prefix) + QString::number(at.toMSecsSinceEpoch()) + QStringLiteral(".jpg");
}

// A start refused with its own message (nothing was sent or queued).
class StartRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline QString coordinateText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

inline QString onlineCardKey(int id)
{
    return QStringLiteral("trip:") + QString::number(id);
}

inline QString offlineCardKey(const QString& localId)
{
    return QStringLiteral("offline:") + localId;
}

} // namespace trips_page
