#pragma once

#include "models/vehicle.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

class AudioPlayer;

// The three short alert sounds. Sound is a courtesy: every operation returns at once and every
// failure (no device, player error, missing asset) is silent.
class SoundService
{
public:
    enum class Cue { NewFuelRecord, MaintenanceWarning, MaintenanceOverdue };

    // Distance to maintenance at or below which the warning sound is chosen.
    static constexpr int kWarningKm = 1500;
    static constexpr int kSampleRate = 22050;
    static constexpr int kRampSamples = 500;
    // Pause after each tone so that the next one starts after it has ended.
    static constexpr int kToneGapMs = 10;

    static QUrl overdueAsset() { return QUrl(QStringLiteral("qrc:/sounds/maintenance_overdue.wav")); }

    static void playNewFuelRecord();
    static void playMaintenanceWarning();
    static void playMaintenanceOverdue();
    static void play(Cue cue);

    // The cue for new notifications, by the fleet's maintenance state: any vehicle under 1 km from its
    // maintenance mark (or past it) -> overdue; else any within 1..1500 km -> warning; else new record.
    static Cue cueForVehicles(const QList<Vehicle>& vehicles);

    // The shared player is made on first use by this factory (the Qt Multimedia player unless replaced)
    // and lives until the application object goes away. Replacing the factory drops the current player.
    static void setPlayerFactory(std::function<AudioPlayer*()> factory);

private:
    struct Tone
    {
        double frequency; // 0 = pause
        int durationMs;
    };

    static AudioPlayer* sharedPlayer();
    static QCoro::Task<void> beep(QList<Tone> tones);
    static QCoro::Task<void> playAsset(QUrl source);
    // A complete mono 16-bit 22050 Hz WAV file holding one tone with 500-sample fade-in and fade-out.
    static QByteArray buildWav(double frequency, int durationMs);

    friend class TestSoundService;
};
