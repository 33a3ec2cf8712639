#pragma once

#include "data/store/tracking_area.h"
#include "shared/map/map_projection.h"

#include <QList>
#include <QString>

// The four figures of a recorded route, from its points in their recorded order (fix times
// `recordedAt`).
namespace RouteFigures {

inline constexpr int kVincentyMaxIterations = 200;
inline constexpr double kVincentyTolerance = 1e-12;

// Geodesic distance in metres on the WGS 84 ellipsoid (Vincenty's inverse formula). Nearly antipodal
// points, where the iteration does not settle, take its last value.
double vincentyMetres(const GeoPoint& a, const GeoPoint& b);
// Whole metres, halves away from zero.
qint64 roundMetres(double metres);

// Sum of the consecutive segments, each rounded to whole metres, in km.
double distanceKm(const QList<RoutePoint>& points);
// Whole minutes (truncated) from the first point's fix time to the last's; 0 for three points or
// fewer, without either time, or when the last is not after the first.
int durationMin(const QList<RoutePoint>& points);
// distance / (duration in hours), 0 without a duration.
double averageKmh(double distanceKm, int durationMin);
// The largest speed (a missing one counts as 0), 0 without points.
double maxKmh(const QList<RoutePoint>& points);

QString distanceText(double km);       // "10.0 km"
QString durationText(int minutes);     // "30 min"
QString speedText(double kmh);         // "20 km/h"

} // namespace RouteFigures
