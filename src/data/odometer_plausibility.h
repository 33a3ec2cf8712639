#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Readings that only ever raise a vehicle's km (a trip's end, a refuelling) are checked for
// plausibility where they are typed: one mistyped digit would otherwise lock the vehicle above its
// true reading. The fleet server applies the same limits (its own settings, these defaults).
namespace OdometerPlausibility {

// The top speed a trip's km are measured against, and the allowance on top (rounding, the drive to
// where the odometer was photographed).
inline constexpr double kMaxSpeedKmh = 150.0;
inline constexpr int kTripAllowanceKm = 30;
// How far above the vehicle's km a refuelling's reading may lie.
inline constexpr int kMaxRefuelJumpKm = 2000;

// 45300 -> "45.300".
QString kmText(qint64 km);
// "45 min", "2 h", "2 h 10 min" (whole minutes).
QString durationText(qint64 seconds);

// Why the trip's end km cannot be true for the time since its start, or none. No start time: none.
std::optional<QString> tripEndProblem(int startKm, int endKm, const std::optional<QDateTime>& startedAt,
                                      const QDateTime& now);
// Why a refuelling's reading lies too far above the vehicle's km, or none (vehicle km unknown: none).
std::optional<QString> refuelProblem(int vehicleKm, int odometerKm);

} // namespace OdometerPlausibility
