#pragma once

#include "platform/location_source.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct LocationPoint
{
    double latitude = 0.0;
    double longitude = 0.0;
    bool operator==(const LocationPoint&) const = default;
};

enum class LocationError { serviceDisabled, permissionDenied, permissionDeniedForever, timeout, unavailable };

// Exactly one of point and error is present.
struct LocationResult
{
    std::optional<LocationPoint> point;
    std::optional<LocationError> error;

    static LocationResult of(LocationPoint p) { return {p, std::nullopt}; }
    static LocationResult failed(LocationError e) { return {std::nullopt, e}; }
};

// "LocationError.timeout", ...
QString locationErrorText(LocationError error);
// The message shown to the driver for each reason (five seconds on the trips page).
QString locationErrorMessage(LocationError error);

// The stream of positions that feeds live tracking: the source's positions after the 25 m distance
// filter (a position is passed on only when it is at least that far from the last one passed on;
// the first always is). Closing it (or destroying it) stops the source's updates.
class PositionStream : public QObject
{
    Q_OBJECT
public:
    PositionStream(LocationSource* source, double minDistanceMetres, QObject* parent = nullptr);
    ~PositionStream() override;
    // False when the source could not open its stream (nothing will arrive).
    bool isOpen() const { return m_open; }
    void close();

    // The filter alone, for tests and the NMEA tools: whether `next` is far enough from `last`.
    static bool farEnough(const GeoFix& last, const GeoFix& next, double minDistanceMetres);
    // A position worth taking at all: the device has a fix and its coordinates are on the globe.
    static bool usable(const GeoFix& fix);

Q_SIGNALS:
    // A position that passed the distance filter.
    void position(const GeoFix& fix);
    // Every usable position the device reported, before the distance filter (a standing vehicle
    // still has a fix).
    void fixed(const GeoFix& fix);

private:
    QPointer<LocationSource> m_source;
    double m_minDistance;
    std::optional<GeoFix> m_last;
    bool m_open = false;
};

// The one gateway to the device's GPS. Holds nothing between calls but the facility it asks: every
// operation asks the platform afresh. A null source behaves as a platform without a location
// facility (every answer negative, never a failure).
class LocationService
{
public:
    static constexpr double kDistanceFilterMetres = 25.0;
    static constexpr std::chrono::milliseconds kFixLimit{10000};
    static constexpr double kEarthRadiusMetres = 6378137.0;

    explicit LocationService(LocationSource* source) : m_source(source) {}

    LocationSource* source() const { return m_source; }

    // True when the location service is on and the permission is (or has just been) granted. Never fails.
    QCoro::Task<bool> ensureTrackingPermission();
    // One fix, or why there is none. Only errors other than "not implemented" raised while asking
    // whether the service is on or about the permission reach the caller.
    QCoro::Task<LocationResult> currentPointWithReason();
    QCoro::Task<std::optional<LocationPoint>> currentPoint();
    // The position stream with the tracking settings (high accuracy, 25 m distance filter). Null when
    // there is no location facility.
    std::unique_ptr<PositionStream> trackingStream();

    // Haversine distance on a sphere of the WGS 84 equatorial radius, in km.
    static double distanceKm(const LocationPoint& a, const LocationPoint& b);

private:
    QPointer<LocationSource> m_source;
};
