/*
 * Each query first logs its name, so tests can check the order of calls. While the unsupported
 * flag is set, each query then throws LocationUnsupported; otherwise it answers the values the
 * test set. Positions reach listeners only through push, which works between a successful
 * startUpdates and the next stopUpdates.
 */
#include "fake_location_source.h"

QCoro::Task<bool> FakeLocationSource::isServiceEnabled()
{
    log << QStringLiteral("enabled");
    if (unsupported)
        throw LocationUnsupported();
    co_return serviceEnabled;
}

QCoro::Task<LocationPermission> FakeLocationSource::checkPermission()
{
    log << QStringLiteral("check");
    if (unsupported)
        throw LocationUnsupported();
    co_return permission;
}

QCoro::Task<LocationPermission> FakeLocationSource::requestPermission()
{
    log << QStringLiteral("request");
    if (unsupported)
        throw LocationUnsupported();
    // The answer is remembered, so a later checkPermission returns the same value.
    permission = requestAnswer;
    co_return requestAnswer;
}

QCoro::Task<GeoFix> FakeLocationSource::currentPosition(std::chrono::milliseconds)
{
    log << QStringLiteral("current");
    if (unsupported)
        throw LocationUnsupported();
    // Having no position set stands for a device that finds none in time. The time limit itself is
    // ignored here.
    if (!fix)
        throw LocationTimeout();
    GeoFix f = *fix;
    // A position with no time gets the current moment, so it reads as fresh.
    if (!f.timestamp.isValid())
        f.timestamp = QDateTime::currentDateTime();
    co_return f;
}

bool FakeLocationSource::startUpdates()
{
    log << QStringLiteral("start");
    if (unsupported || failStart)
        return false;
    updating = true;
    return true;
}

void FakeLocationSource::stopUpdates()
{
    log << QStringLiteral("stop");
    updating = false;
}

bool FakeLocationSource::push(const GeoFix& f)
{
    if (!updating)
        return false;
    Q_EMIT positionUpdated(f);
    return true;
}

bool FakeLocationSource::push(double latitude, double longitude, QDateTime at)
{
    GeoFix f;
    f.latitude = latitude;
    f.longitude = longitude;
    // Accuracy, speed and heading are fixed, so only the place and the time vary between pushes.
    f.accuracyMetres = 5.0;
    f.speedMetresPerSecond = 10.0;
    f.headingDegrees = 0.0;
    f.timestamp = at.isValid() ? at : QDateTime::currentDateTime();
    return push(f);
}
