#pragma once

// A location facility for tests: answers set by the test, positions pushed by the test.

#include "platform/location_source.h"

#include <QList>
#include <QStringList>

class FakeLocationSource : public LocationSource
{
    Q_OBJECT
public:
    using LocationSource::LocationSource;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) override;
    bool startUpdates() override;
    void stopUpdates() override;

    // Sends a position on the stream when it is open; answers whether it was open.
    bool push(const GeoFix& fix);
    bool push(double latitude, double longitude, QDateTime at = {});

    // Every query throws LocationUnsupported (a desktop without GPS).
    bool unsupported = false;
    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::granted;
    // What requestPermission answers (and then becomes the permission).
    LocationPermission requestAnswer = LocationPermission::granted;
    // currentPosition: the fix, or a LocationTimeout when absent.
    std::optional<GeoFix> fix = GeoFix{-23.5505, -46.6333, 5.0, 90.0, 10.0, {}};
    bool failStart = false;    // startUpdates answers false
    bool updating = false;     // the stream is open
    QStringList log;           // "enabled", "check", "request", "current", "start", "stop"
};
