/*
 * Computes the figures of a recorded route. vincentyMetres measures the ellipsoidal distance
 * between two points, and distanceKm sums it segment by segment after rounding each to whole
 * metres. durationMin takes the span of the first and last fix times, averageKmh divides one by
 * the other, and maxKmh scans the reported speeds. The text helpers format these values for
 * display.
 */
#include "route_figures.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace RouteFigures {

double vincentyMetres(const GeoPoint& from, const GeoPoint& to)
{
    // WGS 84 semi-major axis and flattening; b is the derived semi-minor axis.
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double b = (1.0 - f) * a;
    // Exact equality skips the iteration entirely.
    if (from == to)
        return 0.0;
    const double L = qDegreesToRadians(to.longitude - from.longitude);
    // Reduced latitudes on the auxiliary sphere.
    const double U1 = std::atan((1.0 - f) * std::tan(qDegreesToRadians(from.latitude)));
    const double U2 = std::atan((1.0 - f) * std::tan(qDegreesToRadians(to.latitude)));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
    double lambda = L;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
    // Stops once lambda changes by at most the tolerance; after the maximum iterations the last
    // values are used as they stand.
    for (int i = 0; i < kVincentyMaxIterations; ++i) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        sinSigma = std::sqrt((cosU2 * sinLambda) * (cosU2 * sinLambda)
                             + (cosU1 * sinU2 - sinU1 * cosU2 * cosLambda) * (cosU1 * sinU2 - sinU1 * cosU2 * cosLambda));
        // Returning here also keeps the division by sinSigma below from dividing by zero.
        if (sinSigma == 0.0)
            return 0.0; // the same point
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1.0 - sinAlpha * sinAlpha;
        // On the equator cosSqAlpha is 0 and cos2SigmaM is taken as 0.
        cos2SigmaM = cosSqAlpha != 0.0 ? cosSigma - 2.0 * sinU1 * sinU2 / cosSqAlpha : 0.0;
        const double C = f / 16.0 * cosSqAlpha * (4.0 + f * (4.0 - 3.0 * cosSqAlpha));
        const double previous = lambda;
        lambda = L + (1.0 - C) * f * sinAlpha
                         * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)));
        if (std::abs(lambda - previous) <= kVincentyTolerance)
            break;
    }
    // Series coefficients in the squared second eccentricity, weighted by cosSqAlpha.
    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1.0 + uSq / 16384.0 * (4096.0 + uSq * (-768.0 + uSq * (320.0 - 175.0 * uSq)));
    const double B = uSq / 1024.0 * (256.0 + uSq * (-128.0 + uSq * (74.0 - 47.0 * uSq)));
    const double deltaSigma =
        B * sinSigma
        * (cos2SigmaM
           + B / 4.0
                 * (cosSigma * (-1.0 + 2.0 * cos2SigmaM * cos2SigmaM)
                    - B / 6.0 * cos2SigmaM * (-3.0 + 4.0 * sinSigma * sinSigma) * (-3.0 + 4.0 * cos2SigmaM * cos2SigmaM)));
    return b * A * (sigma - deltaSigma);
}

qint64 roundMetres(double metres)
{
    // 12.5 gives 13 and -12.5 gives -13.
    return static_cast<qint64>(std::llround(metres)); // llround: halves away from zero
}

double distanceKm(const QList<RoutePoint>& points)
{
    // Metres are summed as integers after rounding each segment: two 0.4 m segments add to 0, and
    // 1234 m plus 2000 m give 3.234 km.
    qint64 metres = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const RoutePoint& p = points.at(i - 1);
        const RoutePoint& q = points.at(i);
        metres += roundMetres(vincentyMetres({p.latitude, p.longitude}, {q.latitude, q.longitude}));
    }
    return metres / 1000.0;
}

int durationMin(const QList<RoutePoint>& points)
{
    if (points.size() <= 3)
        return 0;
    const auto& first = points.first().recordedAt;
    const auto& last = points.last().recordedAt;
    if (!first || !last || !first->isValid() || !last->isValid())
        return 0;
    const qint64 seconds = first->secsTo(*last);
    // 150 s gives 2; a last time at or before the first gives 0.
    return seconds > 0 ? static_cast<int>(seconds / 60) : 0;
}

double averageKmh(double distanceKm, int durationMin)
{
    // 10 km over 30 min gives 10 / 0.5 = 20 km/h.
    return durationMin > 0 ? distanceKm / (durationMin / 60.0) : 0.0;
}

double maxKmh(const QList<RoutePoint>& points)
{
    double out = 0.0;
    for (const RoutePoint& p : points)
        out = std::max(out, p.speedKmh.value_or(0.0));
    return out;
}

QString distanceText(double km)
{
    return QStringLiteral("%1 km").arg(km, 0, 'f', 1);
}

QString durationText(int minutes)
{
    return QStringLiteral("%1 min").arg(minutes);
}

QString speedText(double kmh)
{
    return QStringLiteral("%1 km/h").arg(kmh, 0, 'f', 0);
}

} // namespace RouteFigures
