/*
 * Checks odometer readings that raise a vehicle's km against limits: the distance possible at the
 * top speed in the time since a trip started, plus an allowance, and a maximum jump for a
 * refuelling. Each check answers a Portuguese message with the km grouped by dots, or none.
 */
#include "data/odometer_plausibility.h"

#include <algorithm>

QString OdometerPlausibility::kmText(qint64 km)
{
    QString digits = QString::number(km < 0 ? -km : km);
    // Dots are inserted from the right every three digits: 1234567 becomes "1234.567" and then
    // "1.234.567". The sign is added afterwards so it is never grouped.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return km < 0 ? QLatin1Char('-') + digits : digits;
}

QString OdometerPlausibility::durationText(qint64 seconds)
{
    // Negative durations count as zero. Seconds are cut to whole minutes, so 119 s gives "1 min".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 rest = minutes % 60;
    // For example, 130 minutes gives "2 h 10 min" and 120 gives "2 h".
    return rest == 0 ? QStringLiteral("%1 h").arg(minutes / 60) : QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(rest);
}

std::optional<QString> OdometerPlausibility::tripEndProblem(int startKm, int endKm,
                                                            const std::optional<QDateTime>& startedAt,
                                                            const QDateTime& now)
{
    if (!startedAt || !startedAt->isValid() || !now.isValid())
        return std::nullopt;
    const qint64 seconds = std::max<qint64>(0, startedAt->secsTo(now));
    // For a 2 h trip: 150 × 7200 / 3600 = 300 km, plus 30 km of allowance, gives a reach of 330
    // km.
    const qint64 reach = qint64(kMaxSpeedKmh * double(seconds) / 3600.0) + kTripAllowanceKm;
    // Subtracting in qint64 keeps two large int readings from overflowing. An end below the start
    // is never flagged here.
    if (qint64(endKm) - startKm <= reach)
        return std::nullopt;
    return QStringLiteral("Km final %1 nao e plausivel: em %2 o veiculo rodaria no maximo %3 km (ate %4 km).")
        .arg(kmText(endKm), durationText(seconds), kmText(reach), kmText(startKm + reach));
}

std::optional<QString> OdometerPlausibility::refuelProblem(int vehicleKm, int odometerKm)
{
    // A vehicle km of zero or less means unknown. Readings below the vehicle's km are never
    // flagged.
    if (vehicleKm <= 0 || qint64(odometerKm) - vehicleKm <= kMaxRefuelJumpKm)
        return std::nullopt;
    return QStringLiteral("Km do odometro %1 nao e plausivel: o veiculo esta com %2 km e um abastecimento aceita no"
                          " maximo %3 km a mais (ate %4 km).")
        .arg(kmText(odometerKm), kmText(vehicleKm), kmText(kMaxRefuelJumpKm), kmText(qint64(vehicleKm) + kMaxRefuelJumpKm));
}
