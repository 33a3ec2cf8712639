#pragma once

#include "models/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AppStore;

// One trip in progress as the server reports it, with its last known position.
struct LiveVehicle
{
    int tripId = 0;
    QString plate;
    QString driverName;
    QString origin;
    QString destination;
    bool hasLocation = false;
    double latitude = 0.0;
    double longitude = 0.0;
    double speedKmh = 0.0;
    std::optional<double> bearing;
    // When the last position was fixed (absent without a location).
    std::optional<QDateTime> lastUpdate;

    // Throws (JsonRead's error) on a wrong shape: tripId missing, or a located vehicle without numeric
    // latitude and longitude. hasLocation counts only when it is exactly true.
    static LiveVehicle fromJson(const Json& json);
};

// One recorded position of a trip's route.
struct RoutePoint
{
    // The server's id: ids grow with arrival, so the largest one says what the client already has.
    std::optional<qint64> id;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> speedKmh;
    std::optional<double> bearing;
    // The position's fix time.
    std::optional<QDateTime> recordedAt;

    static RoutePoint fromJson(const Json& json);
};

// The live positions and recorded routes of trips (the live map and the route page). Failures are
// ApiException (answers of a wrong shape too).
class TrackingArea : public QObject
{
    Q_OBJECT

public:
    explicit TrackingArea(AppStore* store);
    ~TrackingArea() override = default;

    QCoro::Task<QList<LiveVehicle>> activeLocations();
    // The trip's points in the server's order; after: only those with a larger id.
    QCoro::Task<QList<RoutePoint>> routePoints(int tripId, std::optional<qint64> after = std::nullopt);

    static QList<LiveVehicle> liveVehiclesFromJson(const Json& json);
    static QList<RoutePoint> routePointsFromJson(const Json& json);

private:
    AppStore* m_store;
};
