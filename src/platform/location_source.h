#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>
#include <stdexcept>

// One position as the device reported it. Values the device did not give (or gave as NaN) are
// absent.
struct GeoFix
{
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> accuracyMetres;
    std::optional<double> headingDegrees;
    std::optional<double> speedMetresPerSecond;
    // When the fix was taken (the device's time, with its offset).
    QDateTime timestamp;
    // False for a position the device itself flags as having no valid fix (such a position is
    // never taken).
    bool hasFix = true;
};

// What the platform says about the location permission. Undetermined counts as granted.
enum class LocationPermission { granted, denied, deniedForever, undetermined };

// The platform has no location facility (a desktop without GPS, or location/source=none).
class LocationUnsupported : public std::runtime_error
{
public:
    LocationUnsupported() : std::runtime_error("location facility not implemented") {}
};

// No fix within the time asked for.
class LocationTimeout : public std::runtime_error
{
public:
    LocationTimeout() : std::runtime_error("location request timed out") {}
};

// The device's location facility. Each query asks the platform afresh; any query may throw
// LocationUnsupported. The stream of positions (startUpdates) reports every position the platform
// delivers: no distance filter is applied here.
class LocationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocationSource() override = default;

    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One fix with high accuracy; throws LocationTimeout past the limit, LocationUnsupported or
    // another std::exception on other failures.
    virtual QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) = 0;

    // Opens the position stream (positionUpdated); false when it cannot be opened. Opening an open
    // stream keeps it open.
    virtual bool startUpdates() = 0;
    virtual void stopUpdates() = 0;

Q_SIGNALS:
    void positionUpdated(const GeoFix& fix);
    // A failure on the open stream; the stream stays open.
    void updateFailed(const QString& reason);
};
