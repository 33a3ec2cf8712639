#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace veloma::server {

struct Place
{
    QString name;
    QString district;
    double latitude = 0;
    double longitude = 0;
    QStringList aliases;

    QString displayName() const { return name + QStringLiteral(", ") + district; }
};

// The known places of the demo municipality. Route estimates are straight-line distances times a
// road factor; reverse look-ups answer the nearest place within a radius.
class Gazetteer
{
public:
    static constexpr double kRoadFactor = 1.3;
    static constexpr double kReverseRadiusKm = 2.0;

    static Gazetteer demo();
    static QString municipality() { return QStringLiteral("Vale do Ipe"); }

    const std::vector<Place>& places() const { return m_places; }
    // The place a typed text names: the exact name or an alias, else the longest place name the text
    // contains, else the single place whose name contains the text.
    const Place* find(const QString& text) const;
    const Place* nearest(double latitude, double longitude, double maxKm, double* distanceKm) const;

    static double haversineKm(double lat1, double lng1, double lat2, double lng2);
    static double roadKm(const Place& a, const Place& b);
    // Points along a plausible street path from a to b (two legs through a corner), first and last
    // included, for seeded tracking trails.
    static std::vector<QPointF> path(const Place& a, const Place& b, int points);
    static QString normalized(const QString& text);

private:
    std::vector<Place> m_places;
};

} // namespace veloma::server
