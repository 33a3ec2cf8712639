// A synchronisation process killed at random moments, over and over, never loses a queued record
// and never sends one twice: after every kill each record is on the server exactly once or still
// queued on the device, and a last uninterrupted run sends everything with its photos.
//
// VELOMA_KILL_SEED=<n> repeats a run's kill moments; VELOMA_KILL_ROUNDS=<n> changes their number.

#include "e2e_client.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "platform/qsettings_preferences_store.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The runs mark their records with odometer readings far above the demo vehicles' (unique per run),
// which a refuelling's plausibility limit would refuse.
static ServerOptions markerOdometers()
{
    ServerOptions options;
    options.refuelMaxJumpKm = 10000000;
    return options;
}

namespace {

struct FuelItem
{
    int odometerKm = 0;
    QStringList photos;
};

struct TripItem
{
    QString origin;
    std::optional<int> endKm; // finished offline
    QStringList photos;
};

// What the server holds of one queued record.
struct ServerView
{
    QHash<int, int> fuelCount;         // odometer -> records
    QHash<int, bool> fuelWithPhotos;   // odometer -> invoice and odometer photo attached
    QHash<QString, int> tripCount;     // origin -> trips
    QHash<QString, Json> trips;        // origin -> the trip
};

// What the device still holds.
struct DeviceView
{
    bool readable = true;
    QSet<int> fuel;        // odometers queued
    QSet<QString> trips;   // origins queued
};

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

class TestE2eSyncKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedSynchronisationNeverLosesOrDuplicates();

private:
    void queueWork();
    ServerView serverView();
    DeviceView deviceView();
    // Runs the runner; kills it after delayMs (from its "syncing" line when afterSyncing), or lets
    // it finish when delayMs < 0. Answers the exit code, or -1 when it was killed.
    int runRunner(int delayMs, bool afterSyncing);
    // The invariant: each item on the server once or still queued, never twice.
    void checkInvariant(const QString& when);

    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<E2eClient> m_admin;
    QString m_settings;
    QString m_documents;
    QList<FuelItem> m_fuel;
    QList<TripItem> m_trips;
    qint64 m_startupMs = 300; // how long a runner took to reach "syncing" last time
};

void TestE2eSyncKill::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)),
                                               m_dir.filePath(QStringLiteral("server")));
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY2(QFileInfo(QStringLiteral(VELOMA_SYNC_RUNNER)).isExecutable(), VELOMA_SYNC_RUNNER);
    QVERIFY2(m_server->start(markerOdometers()), qPrintable(m_server->lastError()));

    m_settings = m_dir.filePath(QStringLiteral("device/preferences.ini"));
    m_documents = m_dir.filePath(QStringLiteral("device/documents"));
    QVERIFY(QDir().mkpath(m_documents));

    m_admin = std::make_unique<E2eClient>(m_server->baseUrl(), m_dir.filePath(QStringLiteral("admin")));
    runTask(m_admin->signIn(QStringLiteral("ADMIN")));
    queueWork();
}

// Queues fuel records and trips (finished and still running), each with real photos, into the
// device's preferences file, as a driver working without a connection does.
void TestE2eSyncKill::queueWork()
{
    const qsizetype fuelBefore = m_fuel.size();
    const qsizetype tripsBefore = m_trips.size();
    QSettingsPreferencesStore preferences(m_settings);
    E2eClient driver(m_server->baseUrl(), m_documents, &preferences);
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    driver.setOnline(false);
    QTRY_VERIFY(!driver.connectivity().isOnline());

    AppStore& store = driver.store();
    const QList<Vehicle> vehicles = store.vehicles();
    QVERIFY(!vehicles.isEmpty());
    const int base = 600000 + int(QRandomGenerator::global()->bounded(30000)) * 10;
    int seed = 0;
    auto photo = [&](const char* format, const QString& name) {
        const std::optional<QString> path = store.savePhotoLocally(samplePhoto(++seed, format), name);
        if (!path)
            throw std::runtime_error("could not save a photo");
        return *path;
    };

    for (int i = 0; i < 14; ++i) {
        FuelItem item;
        item.odometerKm = base + i;
        FuelRecordInput input;
        input.plate = vehicles.at(i % vehicles.size()).plate();
        input.driverId = driver.user().driverId();
        input.driverName = driver.user().name();
        input.liters = 20 + i;
        input.total = 100 + 6 * i;
        input.odometerKm = item.odometerKm;
        input.localInvoicePath = photo("JPG", QStringLiteral("nfe_%1.jpg").arg(i));
        input.localOdometerPath = photo("PNG", QStringLiteral("km_%1.png").arg(i));
        item.photos << *input.localInvoicePath << *input.localOdometerPath;
        runTask(store.addFuelRecord(input, true));
        m_fuel << item;
    }

    for (int i = 0; i < 6; ++i) {
        TripItem item;
        item.origin = QStringLiteral("Base %1 saida %2").arg(base).arg(i);
        OfflineTripStartInput start;
        start.plate = vehicles.at(i % vehicles.size()).plate();
        start.driverId = *driver.user().driverId();
        start.driverName = driver.user().name();
        start.origin = item.origin;
        start.destination = QStringLiteral("Escola municipal");
        start.purpose = QStringLiteral("Transporte");
        start.startKm = base + 100 * i;
        start.estimatedKm = 8;
        start.localOdometerPath = photo("PNG", QStringLiteral("km_ini_%1.png").arg(i));
        item.photos << *start.localOdometerPath;
        const QString localId = runTask(store.startTripOffline(start));
        if (i < 4) {
            OfflineTrip queued;
            for (const OfflineTrip& t : store.offlineTrips()) {
                if (t.localId() == localId)
                    queued = t;
            }
            OfflineTrip::Data d = queued.data();
            d.localEndOdometerPath = photo("JPG", QStringLiteral("km_fim_%1.jpg").arg(i));
            item.photos << *d.localEndOdometerPath;
            store.offlineTripService()->updateTrip(localId, OfflineTrip(d));
            OfflineTripFinishInput finish;
            finish.endKm = start.startKm + 30;
            runTask(store.finishTripOffline(OfflineTrip(d), finish));
            item.endKm = finish.endKm;
        }
        m_trips << item;
    }
    // Only called on a drained device: what is queued now is this batch.
    QCOMPARE(store.pendingSyncCount(), int(m_fuel.size() - fuelBefore + m_trips.size() - tripsBefore));
    QCOMPARE(deviceView().fuel.size(), m_fuel.size() - fuelBefore);
}

ServerView TestE2eSyncKill::serverView()
{
    ServerView view;
    QSet<int> ours;
    for (const FuelItem& f : std::as_const(m_fuel))
        ours.insert(f.odometerKm);
    const Json fuel = listItems(runTask(m_admin->api().get(QStringLiteral("/api/fuel-records?size=1000"))));
    for (const Json& r : fuel) {
        const int km = jsonInt(r, "odometerKm");
        if (!ours.contains(km))
            continue;
        ++view.fuelCount[km];
        view.fuelWithPhotos[km] = hasText(r, "invoiceFileUrl") &&
                                  hasText(r, "odometerPhotoUrl");
    }
    QSet<QString> origins;
    for (const TripItem& t : std::as_const(m_trips))
        origins.insert(t.origin);
    const Json trips = listItems(runTask(m_admin->api().get(QStringLiteral("/api/trips?size=1000"))));
    for (const Json& t : trips) {
        const QString origin = QString::fromStdString(t.value("origin", std::string()));
        if (!origins.contains(origin))
            continue;
        ++view.tripCount[origin];
        view.trips[origin] = t;
    }
    return view;
}

DeviceView TestE2eSyncKill::deviceView()
{
    DeviceView view;
    QSettingsPreferencesStore preferences(m_settings);
    // An unreadable queue would read as empty; tell it apart from a drained one.
    for (const QString& key : {OfflineService::kQueueKey, OfflineTripService::kQueueKey}) {
        const std::optional<QString> text = preferences.getString(key);
        if (text && !Json::accept(text->toStdString()))
            view.readable = false;
    }
    FakeClock clock;
    QtFileSystem files(m_documents, m_documents + QStringLiteral("/tmp"));
    for (const OfflineFuelRecord& r : OfflineService(&preferences, &files, &clock).loadQueue())
        view.fuel.insert(r.odometerKm());
    for (const OfflineTrip& t : OfflineTripService(&preferences, &clock).loadQueue())
        view.trips.insert(t.origin());
    return view;
}

int TestE2eSyncKill::runRunner(int delayMs, bool afterSyncing)
{
    QProcess runner;
    runner.setProgram(QStringLiteral(VELOMA_SYNC_RUNNER));
    runner.setArguments({QStringLiteral("--server"), m_server->baseUrl(), QStringLiteral("--settings"), m_settings,
                         QStringLiteral("--documents"), m_documents});
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    runner.start();
    if (!runner.waitForStarted(10000))
        return -2;

    QByteArray out;
    std::optional<QDeadlineTimer> killAt;
    if (delayMs >= 0 && !afterSyncing)
        killAt = QDeadlineTimer(delayMs);
    const QDeadlineTimer limit(180000);
    while (runner.state() == QProcess::Running && !limit.hasExpired()) {
        if (killAt && killAt->hasExpired()) {
            runner.kill();
            runner.waitForFinished(10000);
            return -1;
        }
        const int wait = killAt ? int(qBound(qint64(1), killAt->remainingTime(), qint64(50))) : 50;
        runner.waitForReadyRead(wait);
        out += runner.readAllStandardOutput();
        if (!killAt && out.contains("syncing")) {
            m_startupMs = started.elapsed();
            if (delayMs >= 0)
                killAt = QDeadlineTimer(delayMs);
        }
    }
    if (runner.state() == QProcess::Running) {
        runner.kill();
        runner.waitForFinished(10000);
        return -3;
    }
    out += runner.readAllStandardOutput();
    return runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
}

void TestE2eSyncKill::checkInvariant(const QString& when)
{
    const ServerView server = serverView();
    const DeviceView device = deviceView();
    QVERIFY2(device.readable, qPrintable(when + QStringLiteral(": a stored queue became unreadable")));
    for (const FuelItem& f : std::as_const(m_fuel)) {
        const int onServer = server.fuelCount.value(f.odometerKm);
        QVERIFY2(onServer <= 1, qPrintable(when + QStringLiteral(": fuel record %1 is on the server %2 times")
                                                      .arg(f.odometerKm).arg(onServer)));
        QVERIFY2(onServer == 1 || device.fuel.contains(f.odometerKm),
                 qPrintable(when + QStringLiteral(": fuel record %1 is lost").arg(f.odometerKm)));
    }
    for (const TripItem& t : std::as_const(m_trips)) {
        const int onServer = server.tripCount.value(t.origin);
        QVERIFY2(onServer <= 1, qPrintable(when + QStringLiteral(": trip \"%1\" is on the server %2 times")
                                                      .arg(t.origin).arg(onServer)));
        // A finished trip counts as sent only once the server has its end too.
        const bool complete = onServer == 1 &&
                              (!t.endKm || jsonInt(server.trips.value(t.origin), "endKm") == *t.endKm);
        QVERIFY2(complete || device.trips.contains(t.origin),
                 qPrintable(when + QStringLiteral(": trip \"%1\" is lost").arg(t.origin)));
    }
}

void TestE2eSyncKill::killedSynchronisationNeverLosesOrDuplicates()
{
    // A fixed default: every run kills at the same moments, so that a failure repeats. Other seeds
    // are tried on purpose (VELOMA_KILL_SEED).
    const quint32 seed = quint32(envInt("VELOMA_KILL_SEED", 20261217));
    const int rounds = envInt("VELOMA_KILL_ROUNDS", 50);
    qInfo("kill seed %u (VELOMA_KILL_SEED repeats it)", seed);
    QRandomGenerator random(seed);

    int killed = 0;
    int killedWithWork = 0; // kills that landed while something was still queued
    int refills = 0;
    for (int round = 1; round <= rounds; ++round) {
        // A drained device proves nothing more: queue a fresh batch (a few times at most).
        DeviceView before = deviceView();
        if (before.fuel.isEmpty() && before.trips.isEmpty() && refills < 3) {
            ++refills;
            queueWork();
            before = deviceView();
        }
        const bool workQueued = !before.fuel.isEmpty() || !before.trips.isEmpty();
        // Mostly during the synchronisation, sometimes anywhere from sign-in on.
        const bool afterSyncing = random.bounded(5) != 0;
        const int delay = afterSyncing ? int(random.bounded(120)) : int(random.bounded(int(m_startupMs) + 60));
        const int result = runRunner(delay, afterSyncing);
        QVERIFY2(result >= -1, qPrintable(QStringLiteral("round %1: the runner did not run (%2)").arg(round).arg(result)));
        killed += result == -1 ? 1 : 0;
        killedWithWork += result == -1 && workQueued ? 1 : 0;
        checkInvariant(QStringLiteral("after round %1 (kill %2 ms %3)")
                           .arg(round)
                           .arg(delay)
                           .arg(afterSyncing ? QStringLiteral("into the synchronisation") : QStringLiteral("after start")));
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d of %d runs were killed before finishing, %d of them with work queued (%d refills)", killed, rounds,
          killedWithWork, refills);
    QVERIFY2(killedWithWork > 0, "no kill landed while work was queued: the run proved nothing");

    const int last = runRunner(-1, false);
    checkInvariant(QStringLiteral("after the last run"));
    const ServerView server = serverView();
    const DeviceView device = deviceView();
    // Name what an uninterrupted run could not send, and whether its photos are still on the device.
    auto photosLeft = [](const QStringList& photos) {
        int left = 0;
        for (const QString& p : photos)
            left += QFileInfo::exists(p) ? 1 : 0;
        return left;
    };
    for (const FuelItem& f : std::as_const(m_fuel)) {
        QVERIFY2(!device.fuel.contains(f.odometerKm),
                 qPrintable(QStringLiteral("fuel record %1 is still queued after an uninterrupted run (on the server "
                                           "%2 times, %3 of its %4 photos left on the device)")
                                .arg(f.odometerKm)
                                .arg(server.fuelCount.value(f.odometerKm))
                                .arg(photosLeft(f.photos))
                                .arg(f.photos.size())));
    }
    for (const TripItem& t : std::as_const(m_trips)) {
        QVERIFY2(!device.trips.contains(t.origin),
                 qPrintable(QStringLiteral("trip \"%1\" is still queued after an uninterrupted run (on the server "
                                           "%2 times, %3 of its %4 photos left on the device)")
                                .arg(t.origin)
                                .arg(server.tripCount.value(t.origin))
                                .arg(photosLeft(t.photos))
                                .arg(t.photos.size())));
    }
    QCOMPARE(last, 0);
    int strayPhotos = 0;
    for (const FuelItem& f : std::as_const(m_fuel)) {
        QCOMPARE(server.fuelCount.value(f.odometerKm), 1);
        QVERIFY2(server.fuelWithPhotos.value(f.odometerKm),
                 qPrintable(QStringLiteral("fuel record %1 reached the server without its photos").arg(f.odometerKm)));
        // A kill between leaving the queue and deleting the photos leaves a stray file of a record the
        // server already holds: wasted space, never a lost or doubled record. Counted, not failed.
        strayPhotos += photosLeft(f.photos);
    }
    for (const TripItem& t : std::as_const(m_trips)) {
        QCOMPARE(server.tripCount.value(t.origin), 1);
        const Json trip = server.trips.value(t.origin);
        QVERIFY2(hasText(trip, "startOdometerPhotoUrl"), qPrintable(t.origin));
        if (t.endKm) {
            QCOMPARE(jsonInt(trip, "endKm"), *t.endKm);
            QVERIFY2(hasText(trip, "endOdometerPhotoUrl"), qPrintable(t.origin));
        }
        strayPhotos += photosLeft(t.photos);
    }
    qInfo("%d photo files of records already on the server were left by killed runs", strayPhotos);
}

QTEST_GUILESS_MAIN(TestE2eSyncKill)
#include "tst_e2e_sync_kill.moc"
