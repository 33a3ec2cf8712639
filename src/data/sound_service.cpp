/*
 * Plays the alert cues on one shared audio player that a replaceable factory makes on first use.
 * buildWav turns each tone of the two tone cues into WAV bytes, beep plays them in turn, and the
 * overdue cue plays a bundled file. The player lives in a static QPointer slot, parented to the
 * application and deleted on aboutToQuit, so the slot reads null once the player is gone. The
 * coroutines swallow every exception, so a failing cue just stops.
 */
#include "data/sound_service.h"

#include "platform/qt_audio_player.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QPointer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

std::function<AudioPlayer*()>& playerFactory()
{
    static std::function<AudioPlayer*()> factory = [] { return new QtAudioPlayer(); };
    return factory;
}

QPointer<AudioPlayer>& playerSlot()
{
    static QPointer<AudioPlayer> player;
    return player;
}

void putU32(char* at, quint32 v) { qToLittleEndian<quint32>(v, at); }
void putU16(char* at, quint16 v) { qToLittleEndian<quint16>(v, at); }

} // namespace

void SoundService::setPlayerFactory(std::function<AudioPlayer*()> factory)
{
    // deleteLater defers the deletion to the event loop; a beep coroutine holding a QPointer to
    // this player then sees null and stops before its next tone.
    if (playerSlot())
        playerSlot()->deleteLater();
    playerSlot() = nullptr;
    playerFactory() = std::move(factory);
}

AudioPlayer* SoundService::sharedPlayer()
{
    if (!playerSlot()) {
        auto* app = QCoreApplication::instance();
        // No player is made without an application object or a factory; a factory answering null
        // leaves the slot empty, so the next call tries again.
        if (!app || !playerFactory())
            return nullptr;
        AudioPlayer* player = playerFactory()();
        if (!player)
            return nullptr;
        if (!player->parent())
            player->setParent(app); // dies with the application, never after it
        // The media backend runs its own threads; stop it while the application is still whole
        // rather than while QApplication is being torn down.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                         [guard = QPointer<AudioPlayer>(player)] { delete guard.data(); });
        playerSlot() = player;
    }
    return playerSlot();
}

SoundService::Cue SoundService::cueForVehicles(const QList<Vehicle>& vehicles)
{
    bool warning = false;
    for (const Vehicle& v : vehicles) {
        // 64-bit so that odd odometer figures cannot overflow the difference.
        const qint64 distance = qint64(v.nextMaintenanceKm()) - qint64(v.currentKm());
        // Below 1 means at or past the mark (next 50000, current 50000 gives 0); overdue outranks
        // warning, so the first such vehicle decides at once.
        if (distance < 1)
            return Cue::MaintenanceOverdue;
        // 1500 km left warns, 1501 does not; the loop goes on in case a later vehicle is overdue.
        if (distance <= kWarningKm)
            warning = true;
    }
    return warning ? Cue::MaintenanceWarning : Cue::NewFuelRecord;
}

void SoundService::play(Cue cue)
{
    switch (cue) {
    case Cue::NewFuelRecord:
        playNewFuelRecord();
        break;
    case Cue::MaintenanceWarning:
        playMaintenanceWarning();
        break;
    case Cue::MaintenanceOverdue:
        playMaintenanceOverdue();
        break;
    }
}

void SoundService::playNewFuelRecord()
{
    const QList<Tone> tones{{880.0, 80}, {1100.0, 120}};
    beep(tones);
}

void SoundService::playMaintenanceWarning()
{
    const QList<Tone> tones{{660.0, 150}, {550.0, 250}};
    beep(tones);
}

void SoundService::playMaintenanceOverdue()
{
    playAsset(overdueAsset());
}

QCoro::Task<void> SoundService::playAsset(QUrl source)
{
    try {
        QPointer<AudioPlayer> player = sharedPlayer();
        if (player)
            co_await player->playFile(source);
    } catch (...) {
    }
}

QCoro::Task<void> SoundService::beep(QList<Tone> tones)
{
    try {
        // The whole cue plays on the player it started on; a player replaced meanwhile ends it.
        QPointer<AudioPlayer> player = sharedPlayer();
        for (const Tone& tone : tones) {
            const auto wait = std::chrono::milliseconds(std::max(0, tone.durationMs));
            // A pause needs no player, so it is waited out even when none exists.
            if (tone.frequency == 0.0) {
                co_await QCoro::sleepFor(wait);
                continue;
            }
            if (!player)
                co_return;
            QByteArray wav = buildWav(tone.frequency, tone.durationMs);
            const bool started = co_await player->playWav(std::move(wav));
            if (!started)
                co_return;
            // The tone's length plus the gap: after an 80 ms tone the next one starts 90 ms later.
            co_await QCoro::sleepFor(wait + std::chrono::milliseconds(kToneGapMs));
        }
    } catch (...) {
    }
}

QByteArray SoundService::buildWav(double frequency, int durationMs)
{
    // 80 ms gives llround(1764.0) = 1764 samples, 3528 data bytes and a 3572-byte file; a negative
    // duration gives an empty data chunk.
    const qint64 n = std::max<qint64>(0, std::llround(double(durationMs) * kSampleRate / 1000.0));
    QByteArray bytes(44 + 2 * n, '\0');
    char* d = bytes.data();
    std::memcpy(d, "RIFF", 4);
    putU32(d + 4, quint32(36 + 2 * n));
    std::memcpy(d + 8, "WAVE", 4);
    std::memcpy(d + 12, "fmt ", 4);
    // PCM format chunk: size 16, format 1, one channel, the rate, byte rate = rate × 2, block
    // align 2, 16 bits per sample.
    putU32(d + 16, 16);
    putU16(d + 20, 1);
    putU16(d + 22, 1);
    putU32(d + 24, kSampleRate);
    putU32(d + 28, kSampleRate * 2);
    putU16(d + 32, 2);
    putU16(d + 34, 16);
    std::memcpy(d + 36, "data", 4);
    putU32(d + 40, quint32(2 * n));

    for (qint64 i = 0; i < n; ++i) {
        // Linear ramps over the first and last kRampSamples; in a tone under 1000 samples they
        // overlap and the fade-out wins.
        double e = i < kRampSamples ? double(i) / kRampSamples : 1.0;
        if (i > n - kRampSamples)
            e = double(n - i) / kRampSamples;
        // Peak at 0.45 of full scale, about ±14745.
        const double s = e * 0.45 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / kSampleRate) * 32767.0;
        const auto v = qint16(std::clamp<long long>(std::llround(s), -32768, 32767));
        qToLittleEndian<qint16>(v, d + 44 + 2 * i);
    }
    return bytes;
}
