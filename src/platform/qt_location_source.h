#pragma once

#include "platform/location_source.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QString>
#include <chrono>
#include <memory>

// The device's location facility through Qt Positioning: the platform's default source, or an NMEA
// log replayed at its recorded pace (demos, tests).
class QtLocationSource : public LocationSource
{
    Q_OBJECT
public:
    // A fix that Qt neither delivers nor times out on is given up this long after the limit asked.
    static constexpr std::chrono::milliseconds kFixGuardMargin{2000};

    // Takes ownership of source.
    explicit QtLocationSource(QGeoPositionInfoSource* source, QObject* parent = nullptr);
    ~QtLocationSource() override;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) override;
    bool startUpdates() override;
    void stopUpdates() override;

    // A replayed log stands for a device moving now: its fixes are timed when they arrive, not with
    // the log's own (old) times, so that the server's route and live position read as current.
    void setStampsOnArrival(bool onArrival) { m_stampOnArrival = onArrival; }

    // Qt's position record as ours: attributes Qt did not give (or gave as NaN) are absent.
    static GeoFix toFix(const QGeoPositionInfo& info);
    static QString errorReason(QGeoPositionInfoSource::Error error);
    // Whether one NMEA sentence (with or without "$", checksum and line end) reports a position
    // fix: RMC/GLL status A, GGA quality above 0, a GNS mode other than N; true for sentences that
    // carry no position.
    static bool nmeaSentenceHasFix(const QByteArray& sentence);

private:
    QGeoPositionInfoSource* m_source;
    bool m_updating = false;
    bool m_starting = false;
    bool m_startRefused = false;
    bool m_stampOnArrival = false;
};

// The location facility chosen by the installation setting location/source:
//   "" or "default": the platform's default source;
//   "nmea:FILE": an NMEA log replayed in simulation mode (a relative FILE is taken from settingsDir);
//   "none": no location facility.
// Null when there is no facility (none, the platform offers no source, the log is missing).
std::unique_ptr<LocationSource> makeLocationSource(const QString& setting, const QString& settingsDir);
