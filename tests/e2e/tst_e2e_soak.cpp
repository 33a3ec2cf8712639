// Synchronisation over a bad network: between the client and a real veloma-server, a proxy drops
// connections before and after the server handled the request, holds answers past the client's time
// limit and answers 502/503, at a seeded rate (30 % by default). A driver's queued refuellings and
// trips (with their photos) are synchronised over it until nothing is queued: every record must end on
// the server exactly once with its photos, no item may be marked as refused, and the stored queues
// stay readable throughout; a tracked drive's points arrive once each, in order. The run prints what
// it injected.
//
// VELOMA_SOAK_SEED, VELOMA_SOAK_RATE (percent) and VELOMA_SOAK_ITEMS (refuellings; trips are half)
// change the run; the defaults keep it within a minute or two.
#include "e2e_client.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "data/trip_tracking_service.h"
#include "fake_location_source.h"
#include "faulty_proxy.h"
#include "platform/qsettings_preferences_store.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QJsonDocument>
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

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

class TestE2eSoak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRecordArrivesOnceThroughABadNetwork();
    void everyTrackedPointArrivesOnceInOrder();
};

void TestE2eSoak::everyRecordArrivesOnceThroughABadNetwork()
{
    QTemporaryDir dir;
    ServerProcess server(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), dir.path());
    if (!server.binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY2(server.start(markerOdometers()), qPrintable(server.lastError()));

    const quint32 seed = quint32(envInt("VELOMA_SOAK_SEED", 20261215));
    const int fuelCount = envInt("VELOMA_SOAK_ITEMS", 10);
    const int tripCount = std::max(1, fuelCount / 2);
    constexpr int kTimeLimitMs = 2000;
    FaultyProxy proxy(server.baseUrl(), seed, envInt("VELOMA_SOAK_RATE", 30) / 100.0, kTimeLimitMs + 1500);
    QVERIFY(proxy.listen());

    const QString settings = dir.filePath(QStringLiteral("device.ini"));
    QSettingsPreferencesStore preferences(settings);
    E2eClient driver(proxy.baseUrl(), dir.filePath(QStringLiteral("documents")), &preferences);
    driver.api().setRequestTimeout(std::chrono::milliseconds(kTimeLimitMs));
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    AppStore& store = driver.store();
    const QList<Vehicle> vehicles = store.vehicles();
    QVERIFY(!vehicles.isEmpty());

    // Queued without a connection: refuellings with both photos, trips started (half finished) offline.
    driver.setOnline(false);
    QTRY_VERIFY(!driver.connectivity().isOnline());
    const int base = 700000 + int(seed % 10000) * 10;
    int photoSeed = 0;
    auto photo = [&](const char* format, const QString& name) {
        const std::optional<QString> path = store.savePhotoLocally(samplePhoto(++photoSeed, format), name);
        if (!path)
            throw std::runtime_error("could not save a photo");
        return *path;
    };
    for (int i = 0; i < fuelCount; ++i) {
        FuelRecordInput input;
        input.plate = vehicles.at(i % vehicles.size()).plate();
        input.driverId = driver.user().driverId();
        input.driverName = driver.user().name();
        input.liters = 20 + i;
        input.total = 100 + 6 * i;
        input.odometerKm = base + i;
        input.localInvoicePath = photo("JPG", QStringLiteral("nfe_%1.jpg").arg(i));
        input.localOdometerPath = photo("PNG", QStringLiteral("km_%1.png").arg(i));
        runTask(store.addFuelRecord(input, true));
    }
    QHash<QString, std::optional<int>> trips; // origin -> end km when finished offline
    for (int i = 0; i < tripCount; ++i) {
        OfflineTripStartInput start;
        start.plate = vehicles.at(i % vehicles.size()).plate();
        start.driverId = *driver.user().driverId();
        start.driverName = driver.user().name();
        start.origin = QStringLiteral("Soak %1 saida %2").arg(seed).arg(i);
        start.destination = QStringLiteral("Posto de saude");
        start.purpose = QStringLiteral("Visita");
        start.startKm = base + 100 * i;
        start.estimatedKm = 5;
        start.localOdometerPath = photo("PNG", QStringLiteral("km_ini_%1.png").arg(i));
        const QString localId = runTask(store.startTripOffline(start));
        trips.insert(start.origin, std::nullopt);
        if (i % 2 == 0) {
            OfflineTrip queued;
            for (const OfflineTrip& t : store.offlineTrips()) {
                if (t.localId() == localId)
                    queued = t;
            }
            OfflineTrip::Data d = queued.data();
            d.localEndOdometerPath = photo("JPG", QStringLiteral("km_fim_%1.jpg").arg(i));
            store.offlineTripService()->updateTrip(localId, OfflineTrip(d));
            OfflineTripFinishInput finish;
            finish.endKm = start.startKm + 25;
            runTask(store.finishTripOffline(OfflineTrip(d), finish));
            trips[start.origin] = finish.endKm;
        }
    }
    QCOMPARE(store.pendingSyncCount(), fuelCount + tripCount);

    // Back online through the bad network: synchronise until the queues are empty.
    proxy.setEnabled(true);
    driver.setOnline(true);
    int rounds = 0;
    while (store.pendingSyncCount() > 0 && rounds < 60) {
        ++rounds;
        try {
            runTask(store.syncAll(UserRole::driver));
        } catch (const std::exception&) {
            // A failed run is part of the weather; the queues must hold.
        }
        QCOMPARE(store.failedSyncCount(), 0);
        // What a restart would read: the stored queues stay whole.
        QSettingsPreferencesStore reread(settings);
        for (const QString& key : {OfflineService::kQueueKey, OfflineTripService::kQueueKey}) {
            const std::optional<QString> text = reread.getString(key);
            QVERIFY2(!text || !QJsonDocument::fromJson(text->toUtf8()).isNull(),
                     qPrintable(QStringLiteral("the stored queue %1 is unreadable").arg(key)));
        }
    }
    proxy.setEnabled(false);
    QString injected;
    for (auto it = proxy.counts().cbegin(); it != proxy.counts().cend(); ++it)
        injected += QStringLiteral(" %1: %2;").arg(FaultyProxy::name(it.key())).arg(it.value());
    qInfo("seed %u, %d requests in %d synchronisations:%s", seed, proxy.requests(), rounds, qPrintable(injected));
    QCOMPARE(store.pendingSyncCount(), 0);
    QVERIFY2(proxy.counts().value(FaultyProxy::Fault::None) < proxy.requests(), "no fault was injected");

    // Each record exactly once, with its photos.
    E2eClient admin(server.baseUrl(), dir.filePath(QStringLiteral("admin")));
    runTask(admin.signIn(QStringLiteral("ADMIN")));
    QHash<int, int> fuelSeen;
    for (const Json& r : listItems(runTask(admin.api().get(QStringLiteral("/api/fuel-records?size=1000"))))) {
        const int km = jsonInt(r, "odometerKm");
        if (km < base || km >= base + fuelCount)
            continue;
        ++fuelSeen[km];
        QVERIFY2(hasText(r, "invoiceFileUrl") && hasText(r, "odometerPhotoUrl"),
                 qPrintable(QStringLiteral("fuel record at %1 km lost a photo").arg(km)));
    }
    for (int i = 0; i < fuelCount; ++i)
        QVERIFY2(fuelSeen.value(base + i) == 1, qPrintable(QStringLiteral("fuel record at %1 km is on the server %2 times")
                                                              .arg(base + i).arg(fuelSeen.value(base + i))));
    QHash<QString, int> tripSeen;
    for (const Json& t : listItems(runTask(admin.api().get(QStringLiteral("/api/trips?size=1000"))))) {
        const QString origin = QString::fromStdString(t.value("origin", std::string()));
        if (!trips.contains(origin))
            continue;
        ++tripSeen[origin];
        QVERIFY2(hasText(t, "odometerPhotoUrl"), qPrintable(QStringLiteral("trip \"%1\" lost its photo").arg(origin)));
        if (trips.value(origin))
            QCOMPARE(jsonInt(t, "endKm"), *trips.value(origin));
    }
    for (auto it = trips.cbegin(); it != trips.cend(); ++it)
        QVERIFY2(tripSeen.value(it.key()) == 1, qPrintable(QStringLiteral("trip \"%1\" is on the server %2 times")
                                                              .arg(it.key()).arg(tripSeen.value(it.key()))));
}

// A tracked drive whose points are sent over the same bad network: each point reaches the server
// once, in the order driven.
void TestE2eSoak::everyTrackedPointArrivesOnceInOrder()
{
    QTemporaryDir dir;
    ServerProcess server(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), dir.path());
    if (!server.binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY2(server.start(markerOdometers()), qPrintable(server.lastError()));
    const quint32 seed = quint32(envInt("VELOMA_SOAK_SEED", 20261215));
    constexpr int kTimeLimitMs = 2000;
    FaultyProxy proxy(server.baseUrl(), seed, envInt("VELOMA_SOAK_RATE", 30) / 100.0, kTimeLimitMs + 1500);
    QVERIFY(proxy.listen());

    FakeLocationSource gps;
    E2eClient driver(proxy.baseUrl(), dir.filePath(QStringLiteral("documents")));
    driver.api().setRequestTimeout(std::chrono::milliseconds(kTimeLimitMs));
    driver.setLocation(&gps);
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    AppStore& store = driver.store();
    for (const Trip& trip : store.trips()) {
        if (trip.isActive() && trip.driverId() == driver.user().driverId()) {
            TripFinishInput done;
            done.endKm = trip.startKm() + 1;
            runTask(store.finishTrip(trip, done));
        }
    }
    const Vehicle vehicle = store.vehicles().first();
    TripStartInput input;
    input.plate = vehicle.plate();
    input.driverId = driver.user().driverId();
    input.origin = QStringLiteral("Garagem central");
    input.destination = QStringLiteral("Escola municipal");
    input.purpose = QStringLiteral("Entrega");
    input.startKm = vehicle.currentKm();
    input.odometerPhotoUrl = runTask(store.uploadPhoto(samplePhoto(1, "JPG"), QStringLiteral("km_ini_1.jpg")));
    const std::optional<int> tripId = runTask(store.startTrip(input));
    QVERIFY(tripId);
    TripTrackingService* tracking = driver.tracking();
    tracking->setRetryDelay(std::chrono::milliseconds(300));
    runTask(tracking->start(*tripId));

    // About 55 m apart, so that every fix is a point of the route.
    const int fixes = envInt("VELOMA_SOAK_POINTS", 40);
    proxy.setEnabled(true);
    QDateTime at = QDateTime::currentDateTime();
    for (int i = 0; i < fixes; ++i) {
        gps.push(-23.55 + 0.0005 * i, -46.63, at = at.addSecs(2));
        QTest::qWait(30);
    }
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() == 0, 120000);
    proxy.setEnabled(false);
    QVERIFY(runTask(tracking->flushTrip(*tripId)));
    qInfo("seed %u, %d requests, %d of them not passed", seed, proxy.requests(),
          proxy.requests() - proxy.counts().value(FaultyProxy::Fault::None));

    const Json points = runTask(driver.api().get(QStringLiteral("/api/trips/%1/tracking/points").arg(*tripId)));
    QCOMPARE(int(points.size()), fixes);
    for (int i = 0; i < fixes; ++i)
        QVERIFY2(std::abs(points[size_t(i)]["latitude"].get<double>() - (-23.55 + 0.0005 * i)) < 1e-9,
                 qPrintable(QStringLiteral("point %1 is not the one driven there").arg(i)));
    runTask(tracking->stop());
}

QTEST_GUILESS_MAIN(TestE2eSoak)
#include "tst_e2e_soak.moc"
