/*
 * Checks the sound service's generated tones, its choice of cue and its playback order. buildWav
 * output is decoded by hand as a 44-byte PCM WAV header followed by little-endian 16-bit samples,
 * then compared with an independent formula. Playback goes through a player factory that init
 * replaces before every test with one producing a FakeAudioPlayer. That player is held in a
 * QPointer, so a deleted player reads as null. Single tests swap in factories that fail to start
 * or return no player, and the last test runs the real Qt player.
 */
#include "data/sound_service.h"
#include "fake_audio_player.h"
#include "platform/qt_audio_player.h"

#include <QPointer>
#include <QtEndian>
#include <QtTest>
#include <cmath>

class TestSoundService : public QObject
{
    Q_OBJECT

    static QByteArray wav(double f, int ms) { return SoundService::buildWav(f, ms); }
    // Reads fixed-width little-endian fields at a byte offset, the byte order the WAV format uses.
    static quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
    static quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
    // Sample i sits after the 44-byte header, two bytes per sample.
    static qint16 sample(const QByteArray& b, int i) { return qFromLittleEndian<qint16>(b.constData() + 44 + 2 * i); }
    static int samples(const QByteArray& b) { return (b.size() - 44) / 2; }
    // Reference value: the envelope times 45 % of full scale times a sine sampled at 22050 per
    // second, then rounded. For f 880, i 1 and envelope 1/500 this is round(0.0009 × sin(0.2508) ×
    // 32767) ≈ 7.
    static double expected(double f, int i, double envelope)
    {
        return std::round(envelope * 0.45 * std::sin(2.0 * M_PI * f * i / 22050.0) * 32767.0);
    }

    // Only the two distances matter to the cue: the next maintenance mark minus the current
    // reading.
    static Vehicle vehicle(int currentKm, int nextMaintenanceKm)
    {
        Vehicle::Data d;
        d.currentKm = currentKm;
        d.nextMaintenanceKm = nextMaintenanceKm;
        return Vehicle(d);
    }

    QPointer<FakeAudioPlayer> m_player;

private Q_SLOTS:
    // Runs before each test, so every test starts with a fresh fake-player factory even after a
    // test that replaced it.
    void init()
    {
        SoundService::setPlayerFactory([this] {
            m_player = new FakeAudioPlayer();
            return m_player.data();
        });
    }

    // The sample count is 22050 per second times the length, rounded to nearest: 80 ms gives 1764,
    // and 1 ms gives 22.05, which becomes 22.
    void buildWavHeader_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("n");
        QTest::newRow("880 Hz 80 ms") << 880.0 << 80 << 1764;
        QTest::newRow("1100 Hz 120 ms") << 1100.0 << 120 << 2646;
        QTest::newRow("rounds to nearest: 1 ms") << 440.0 << 1 << 22; // 22.05
        QTest::newRow("rounds up: 3 ms") << 440.0 << 3 << 66;         // 66.15
        QTest::newRow("zero length") << 440.0 << 0 << 0;
    }
    void buildWavHeader()
    {
        QFETCH(double, frequency);
        QFETCH(int, ms);
        QFETCH(int, n);
        const QByteArray b = wav(frequency, ms);
        // The checks follow the RIFF layout. The RIFF size excludes the first 8 bytes (36 + data).
        // A 16-byte fmt chunk declares PCM (1), mono (1), 22050 Hz, 44100 bytes per second, 2-byte
        // blocks and 16 bits. A data chunk of 2n bytes follows.
        QCOMPARE(b.size(), 44 + 2 * n);
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(u32(b, 4), quint32(36 + 2 * n));
        QCOMPARE(b.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(b.mid(12, 4), QByteArray("fmt "));
        QCOMPARE(u32(b, 16), 16u);
        QCOMPARE(u16(b, 20), quint16(1));
        QCOMPARE(u16(b, 22), quint16(1));
        QCOMPARE(u32(b, 24), 22050u);
        QCOMPARE(u32(b, 28), 44100u);
        QCOMPARE(u16(b, 32), quint16(2));
        QCOMPARE(u16(b, 34), quint16(16));
        QCOMPARE(b.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(b, 40), quint32(2 * n));
    }

    void buildWavFor880Hz80ms()
    {
        const QByteArray b = wav(880.0, 80);
        // 1764 samples make 3528 data bytes, a 3572-byte file, and a RIFF size of 3572 − 8.
        QCOMPARE(b.size(), 3572);
        QCOMPARE(u32(b, 4), 3564u);
        QCOMPARE(u32(b, 40), 3528u);
    }

    void buildWavEnvelope_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("ms");
        QTest::newRow("880/80") << 880.0 << 80;
        QTest::newRow("660/150") << 660.0 << 150;
        QTest::newRow("550/250") << 550.0 << 250;
    }
    void buildWavEnvelope()
    {
        QFETCH(double, frequency);
        QFETCH(int, ms);
        const QByteArray b = wav(frequency, ms);
        const int n = samples(b);
        // Sample 0 is zero both from the sine and from the fade-in.
        QCOMPARE(sample(b, 0), qint16(0));
        // Fade-in: i/500.
        for (int i : {1, 57, 250, 499})
            QCOMPARE(double(sample(b, i)), expected(frequency, i, i / 500.0));
        // Full amplitude in the middle.
        QCOMPARE(double(sample(b, n / 2)), expected(frequency, n / 2, 1.0));
        // Last sample: envelope 1/500.
        QCOMPARE(double(sample(b, n - 1)), expected(frequency, n - 1, 1.0 / 500.0));
        // Peak never exceeds 45 % of full scale.
        for (int i = 0; i < n; ++i)
            QVERIFY(std::abs(int(sample(b, i))) <= int(std::ceil(0.45 * 32767)));
    }

    void buildWavShortToneUsesFadeOut()
    {
        // 10 ms = 221 samples: both ramps cover every sample; the fade-out value wins.
        const QByteArray b = wav(1000.0, 10);
        const int n = samples(b);
        QCOMPARE(n, 221);
        for (int i : {0, 1, 50, 110, 200, 220})
            QCOMPARE(double(sample(b, i)), expected(1000.0, i, double(n - i) / 500.0));
    }

    // The distance is the next mark minus the current km. Zero or less is overdue, and 1 to 1500
    // warns. Anything further, or an empty list, falls back to the new-fuel-record cue. Overdue
    // outranks a warning whatever the order.
    void cueForVehicles_data()
    {
        QTest::addColumn<QList<int>>("distances");
        QTest::addColumn<int>("cue");
        const int fuel = int(SoundService::Cue::NewFuelRecord);
        const int warn = int(SoundService::Cue::MaintenanceWarning);
        const int over = int(SoundService::Cue::MaintenanceOverdue);
        QTest::newRow("no vehicles") << QList<int>{} << fuel;
        QTest::newRow("0 km is overdue") << QList<int>{0} << over;
        QTest::newRow("past the mark") << QList<int>{-300} << over;
        QTest::newRow("0 and 800: overdue wins") << QList<int>{800, 0} << over;
        QTest::newRow("800 km warns") << QList<int>{800} << warn;
        QTest::newRow("1 km warns") << QList<int>{1} << warn;
        QTest::newRow("exactly 1500 warns") << QList<int>{1500} << warn;
        QTest::newRow("1501 does not") << QList<int>{1501} << fuel;
        QTest::newRow("far and near") << QList<int>{9000, 1500} << warn;
    }
    void cueForVehicles()
    {
        QFETCH(QList<int>, distances);
        QFETCH(int, cue);
        QList<Vehicle> vehicles;
        for (int d : distances)
            vehicles.append(vehicle(50000, 50000 + d));
        QCOMPARE(int(SoundService::cueForVehicles(vehicles)), cue);
    }

    // Each two-tone cue is a pair of generated WAVs: rising 880 then 1100 Hz for a new fuel
    // record, falling 660 then 550 Hz for a warning.
    void beepPlaysTonesInOrder_data()
    {
        QTest::addColumn<int>("cue");
        QTest::addColumn<QList<QByteArray>>("wavs");
        QTest::newRow("new fuel record, rising")
            << int(SoundService::Cue::NewFuelRecord) << QList<QByteArray>{wav(880, 80), wav(1100, 120)};
        QTest::newRow("warning, falling")
            << int(SoundService::Cue::MaintenanceWarning) << QList<QByteArray>{wav(660, 150), wav(550, 250)};
    }
    void beepPlaysTonesInOrder()
    {
        QFETCH(int, cue);
        QFETCH(QList<QByteArray>, wavs);
        SoundService::play(SoundService::Cue(cue));
        QVERIFY(m_player);
        // QTRY_COMPARE polls while the event loop runs, which gives the first tone time to end.
        QCOMPARE(m_player->wavs.size(), 1); // the second tone waits for the first to end
        QTRY_COMPARE(m_player->wavs.size(), 2);
        QCOMPARE(m_player->wavs, wavs);
    }

    // The overdue cue plays the bundled file, not a generated tone.
    void overduePlaysTheAsset()
    {
        SoundService::playMaintenanceOverdue();
        QVERIFY(m_player);
        QCOMPARE(m_player->files, QList<QUrl>{SoundService::overdueAsset()});
    }

    void assetIsAWav()
    {
        QFile f(QStringLiteral(VELOMA_SOURCE_DIR "/assets/sounds/maintenance_overdue.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QVERIFY(b.size() > 44);
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        // The data size equals everything after byte 44, so the file has a plain 44-byte header
        // with no extra chunks before the samples.
        QCOMPARE(u32(b, 40), quint32(b.size() - 44));
        // The shell's module carries it as a resource at the address the service plays.
        QFile resource(QLatin1Char(':') + SoundService::overdueAsset().path());
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(resource.readAll(), b);
    }

    // A player whose start reports failure ends the cue after the first tone. The 400 ms wait is
    // longer than the 80 ms first tone, so a queued second tone would have appeared.
    void failedStartEndsTheCueSilently()
    {
        SoundService::setPlayerFactory([this] {
            m_player = new FakeAudioPlayer();
            m_player->startResult = false;
            return m_player.data();
        });
        SoundService::playNewFuelRecord();
        QVERIFY(m_player);
        QTest::qWait(400); // long enough for the second tone, had the cue gone on
        QCOMPARE(m_player->wavs.size(), 1);
    }

    // A factory that returns no player leaves each cue silent without a crash. The service asks
    // the factory again on the next cue.
    void noPlayerIsSilentAndTriedAgainLater()
    {
        int asked = 0;
        SoundService::setPlayerFactory([&asked]() -> AudioPlayer* {
            ++asked;
            return nullptr;
        });
        SoundService::playNewFuelRecord();
        SoundService::playMaintenanceWarning();
        SoundService::playMaintenanceOverdue();
        // Every cue asks again: an audio device that appears later is used, nothing stays broken.
        QVERIFY(asked >= 3);
        SoundService::setPlayerFactory([this] {
            m_player = new FakeAudioPlayer();
            return m_player.data();
        });
        SoundService::playMaintenanceOverdue();
        QVERIFY(m_player);
        QCOMPARE(m_player->files, QList<QUrl>{SoundService::overdueAsset()});
    }

    void qtPlayerSettles_data()
    {
        QTest::addColumn<QUrl>("file");
        QTest::newRow("tone") << QUrl();
        QTest::newRow("missing file") << QUrl(QStringLiteral("qrc:/no/such.wav"));
    }
    // The generated-tone row accepts either result, since that depends on the machine's audio. A
    // missing resource file must report that playback did not start.
    void qtPlayerSettles()
    {
        // The real player, with whatever audio this machine has: playback starts or fails, never hangs.
        QFETCH(QUrl, file);
        QtAudioPlayer player;
        // QCoro::waitFor blocks until the coroutine finishes, so a player that never settled would
        // hang the test here.
        const bool started = file.isEmpty() ? QCoro::waitFor(player.playWav(wav(880, 80)))
                                            : QCoro::waitFor(player.playFile(file));
        if (!file.isEmpty())
            QVERIFY(!started);
    }
};

QTEST_MAIN(TestSoundService)
#include "tst_sound_service.moc"
