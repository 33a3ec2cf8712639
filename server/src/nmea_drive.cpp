#include "nmea_drive.h"

#include "gazetteer.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace veloma::server {

namespace {

// At a right angle the straight line between two fixes is the step over the square root of two:
// 27 km/h keeps it above 5 m, so a 25 m distance filter still sees the car turn.
constexpr double kCornerKmh = 27;
constexpr double kBrakeMs2 = 1.0;     // braking before a corner and pulling away after it
constexpr double kTurnDeg = 30;       // a change of direction this large is a corner
constexpr double kSampleM = 2;        // spacing of the street path's points
constexpr double kAltitudeM = 612;

struct Leg
{
    const char* to;
    double cruiseKmh;
};

// The first stop is the start; each leg drives on to its place at its own pace.
constexpr const char* kStart = "Garagem Municipal";
constexpr Leg kLegs[] = {
    {"Prefeitura Municipal", 38},
    {"Hospital Municipal Santa Rita", 34},
    {"CEMEI Pequeno Principe", 42},
};

QDateTime startTime()
{
    return QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
}

double bearingDeg(const QPointF& from, const QPointF& to)
{
    const double toRad = M_PI / 180.0;
    const double lat1 = from.y() * toRad;
    const double lat2 = to.y() * toRad;
    const double dLng = (to.x() - from.x()) * toRad;
    const double y = std::sin(dLng) * std::cos(lat2);
    const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLng);
    const double deg = std::atan2(y, x) / toRad;
    return deg < 0 ? deg + 360 : deg;
}

double metres(const QPointF& a, const QPointF& b)
{
    return Gazetteer::haversineKm(a.y(), a.x(), b.y(), b.x()) * 1000;
}

// The streets of the drive as one line (x = longitude, y = latitude) with the distance driven at
// each point, the pace of each stretch and where the corners are.
class Route
{
public:
    explicit Route(const Gazetteer& places)
    {
        const Place* from = places.find(QString::fromLatin1(kStart));
        if (!from)
            throw std::logic_error("demo drive: unknown start place");
        for (const Leg& leg : kLegs) {
            const Place* to = places.find(QString::fromLatin1(leg.to));
            if (!to)
                throw std::logic_error("demo drive: unknown place");
            const QPointF corner(from->longitude, to->latitude);
            const double length = metres(QPointF(from->longitude, from->latitude), corner)
                                  + metres(corner, QPointF(to->longitude, to->latitude));
            const auto path = Gazetteer::path(*from, *to, int(std::ceil(length / kSampleM)) + 1);
            for (size_t i = m_points.empty() ? 0 : 1; i < path.size(); ++i) {
                if (!m_points.empty())
                    m_at.push_back(m_at.back() + metres(m_points.back(), path[i]));
                else
                    m_at.push_back(0);
                m_points.push_back(path[i]);
                m_cruise.push_back(leg.cruiseKmh / 3.6);
            }
            from = to;
        }
        m_stops.push_back(0);
        for (size_t k = 1; k + 1 < m_points.size(); ++k) {
            double turn = std::abs(bearingDeg(m_points[k], m_points[k + 1]) - bearingDeg(m_points[k - 1], m_points[k]));
            turn = std::min(turn, 360 - turn);
            if (turn > kTurnDeg)
                m_stops.push_back(m_at[k]);
        }
        m_stops.push_back(length());
    }

    double length() const { return m_at.back(); }

    QPointF pointAt(double s) const
    {
        const size_t k = segmentAt(s);
        if (k + 1 >= m_points.size())
            return m_points.back();
        const double span = m_at[k + 1] - m_at[k];
        const double t = span > 0 ? std::clamp((s - m_at[k]) / span, 0.0, 1.0) : 0.0;
        return m_points[k] + (m_points[k + 1] - m_points[k]) * t;
    }

    // The speed (m/s) the driver holds at s: the stretch's pace, drifting a little, and never
    // faster than braking in time for the nearest corner allows.
    double speedAt(double s) const
    {
        double v = m_cruise[segmentAt(s)] * (1 + 0.06 * std::sin(s / 170));
        const double corner = kCornerKmh / 3.6;
        for (double c : m_stops)
            v = std::min(v, std::sqrt(corner * corner + 2 * kBrakeMs2 * std::abs(s - c)));
        return v;
    }

private:
    size_t segmentAt(double s) const
    {
        const auto it = std::upper_bound(m_at.begin(), m_at.end(), s);
        return it == m_at.begin() ? 0 : size_t(it - m_at.begin() - 1);
    }

    std::vector<QPointF> m_points;
    std::vector<double> m_at;
    std::vector<double> m_cruise;
    std::vector<double> m_stops;   // corners, and the start and the end of the drive
};

// ddmm.mmmmm (latitude) or dddmm.mmmmm (longitude) and the hemisphere letter.
QByteArray coordinate(double value, int degreeDigits, char positive, char negative)
{
    constexpr qint64 perMinute = 100000;
    const qint64 units = std::llround(std::abs(value) * 60 * perMinute);
    const qint64 degrees = units / (60 * perMinute);
    const qint64 rest = units % (60 * perMinute);
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%0*lld%02lld.%05lld,%c", degreeDigits, static_cast<long long>(degrees),
                                static_cast<long long>(rest / perMinute), static_cast<long long>(rest % perMinute),
                                value < 0 ? negative : positive);
    return QByteArray(buffer, n);
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 1);
}

} // namespace

QStringList demoDriveStops()
{
    QStringList out{QString::fromLatin1(kStart)};
    for (const Leg& leg : kLegs)
        out << QString::fromLatin1(leg.to);
    return out;
}

std::vector<DriveFix> demoDrive(const Gazetteer& places)
{
    const Route route(places);
    std::vector<double> driven;
    for (double s = 0; s <= route.length();) {
        driven.push_back(s);
        s += route.speedAt(s + route.speedAt(s) / 2);
    }
    const QDateTime start = startTime();
    std::vector<DriveFix> fixes;
    fixes.reserve(driven.size());
    for (size_t i = 0; i < driven.size(); ++i) {
        const size_t before = i > 0 ? i - 1 : i;
        const size_t after = i + 1 < driven.size() ? i + 1 : i;
        DriveFix fix;
        const QPointF at = route.pointAt(driven[i]);
        fix.latitude = at.y();
        fix.longitude = at.x();
        fix.time = start.addSecs(qint64(i));
        fix.speedKmh = (driven[after] - driven[before]) / double(after - before) * 3.6;
        fix.courseDeg = bearingDeg(route.pointAt(driven[before]), route.pointAt(driven[after]));
        fixes.push_back(fix);
    }
    return fixes;
}

quint8 nmeaChecksum(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    return sum;
}

QByteArray nmeaSentence(const QByteArray& body)
{
    return '$' + body + '*' + QByteArray::number(nmeaChecksum(body), 16).rightJustified(2, '0').toUpper();
}

QByteArray nmeaLog(const std::vector<DriveFix>& fixes)
{
    QByteArray out;
    out.reserve(qsizetype(fixes.size()) * 150);
    for (const DriveFix& fix : fixes) {
        const QDateTime utc = fix.time.toUTC();
        const QTime t = utc.time();
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d%02d%02d.%02d", t.hour(), t.minute(), t.second(), t.msec() / 10);
        const QByteArray time(clock);
        const QByteArray position = coordinate(fix.latitude, 2, 'N', 'S') + ',' + coordinate(fix.longitude, 3, 'E', 'W');
        out += nmeaSentence("GPRMC," + time + ",A," + position + ',' + number(fix.speedKmh / 1.852) + ','
                            + number(fix.courseDeg) + ',' + utc.date().toString(QStringLiteral("ddMMyy")).toLatin1()
                            + ",,,A")
               + "\r\n";
        out += nmeaSentence("GPGGA," + time + ',' + position + ",1,09,0.9," + number(kAltitudeM) + ",M,-5.3,M,,")
               + "\r\n";
    }
    return out;
}

} // namespace veloma::server
