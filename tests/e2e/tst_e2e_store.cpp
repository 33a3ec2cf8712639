// The store against a real veloma-server: each role's lists load at sign-in; a driver's offline work with real photos reaches the
// server exactly once after an outage, whether the device noticed the outage or only saw its
// requests fail; and an expired access token is renewed in the middle of the store's work.

#include "e2e_client.h"
#include "data/offline_service.h"
#include "data/store/maintenance_area.h"
#include "data/offline_trip_service.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QFileInfo>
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

QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

// Everything one driver queued while the server was away, and how to recognise it on the server.
struct QueuedWork
{
    QList<int> fuelOdometers;
    QString tripOrigin;
    int tripEndKm = 0;
    QHash<QString, QByteArray> photos; // local path -> bytes
    // Server field -> the bytes expected behind it, per record key.
    QHash<int, QPair<QByteArray, QByteArray>> fuelPhotos; // odometer -> (invoice, odometer photo)
    QPair<QByteArray, QByteArray> tripPhotos;             // (start, end)
};

QString savePhoto(AppStore& store, QueuedWork& work, const QByteArray& bytes, const QString& name)
{
    const std::optional<QString> path = store.savePhotoLocally(bytes, name);
    if (!path)
        throw std::runtime_error("could not save a photo locally");
    work.photos.insert(*path, bytes);
    return *path;
}

QueuedWork queueDriverWork(E2eClient& driver, int base)
{
    AppStore& store = driver.store();
    const Vehicle vehicle = store.vehicles().first();
    QueuedWork work;
    for (int i = 0; i < 2; ++i) {
        const QByteArray invoice = samplePhoto(base + 2 * i, "JPG");
        const QByteArray odometer = samplePhoto(base + 2 * i + 1, "PNG");
        FuelRecordInput input;
        input.plate = vehicle.plate();
        input.driverId = driver.user().driverId();
        input.driverName = driver.user().name();
        input.liters = 30 + i;
        input.total = 180 + i;
        input.odometerKm = base + i;
        input.localInvoicePath = savePhoto(store, work, invoice, QStringLiteral("nfe_%1_%2.jpg").arg(base).arg(i));
        input.localOdometerPath = savePhoto(store, work, odometer, QStringLiteral("km_%1_%2.png").arg(base).arg(i));
        runTask(store.addFuelRecord(input, true));
        work.fuelOdometers << input.odometerKm;
        work.fuelPhotos.insert(input.odometerKm, {invoice, odometer});
    }

    const QByteArray startPhoto = samplePhoto(base + 10, "PNG");
    const QByteArray endPhoto = samplePhoto(base + 11, "JPG");
    OfflineTripStartInput trip;
    trip.plate = vehicle.plate();
    trip.driverId = *driver.user().driverId();
    trip.driverName = driver.user().name();
    trip.origin = QStringLiteral("Garagem central %1").arg(base);
    trip.destination = QStringLiteral("Posto de saude");
    trip.purpose = QStringLiteral("Entrega");
    trip.startKm = base;
    trip.estimatedKm = 12;
    trip.localOdometerPath = savePhoto(store, work, startPhoto, QStringLiteral("km_ini_%1.png").arg(base));
    const QString localId = runTask(store.startTripOffline(trip));

    // The finishing page saves the end photo on the queued trip before finishing it.
    const QString endPath = savePhoto(store, work, endPhoto, QStringLiteral("km_fim_%1.jpg").arg(base));
    OfflineTrip queued;
    for (const OfflineTrip& t : store.offlineTrips()) {
        if (t.localId() == localId)
            queued = t;
    }
    OfflineTrip::Data d = queued.data();
    d.localEndOdometerPath = endPath;
    store.offlineTripService()->updateTrip(localId, OfflineTrip(d));
    OfflineTripFinishInput finish;
    finish.endKm = base + 25;
    runTask(store.finishTripOffline(OfflineTrip(d), finish));

    work.tripOrigin = trip.origin;
    work.tripEndKm = finish.endKm;
    work.tripPhotos = {startPhoto, endPhoto};
    return work;
}

} // namespace

class TestE2eStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rolesInitialise_data();
    void rolesInitialise();
    void offlineWorkReachesServerOnce_data();
    void offlineWorkReachesServerOnce();
    void refusedRecordsWaitForTheUser();
    void expiredAccessTokenIsRenewed_data();
    void expiredAccessTokenIsRenewed();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    int m_nextBase = 0;
};

void TestE2eStore::initTestCase()
{
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server->start(markerOdometers()), qPrintable(m_server->lastError()));
    // Odometer values no seeded record uses, so the records of each run are recognisable.
    m_nextBase = 800000 + int(QRandomGenerator::global()->bounded(100000)) * 10;
}

void TestE2eStore::rolesInitialise_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<UserRole>("userRole");
    QTest::newRow("admin") << "ADMIN" << UserRole::admin;
    QTest::newRow("driver") << "DRIVER" << UserRole::driver;
    QTest::newRow("maintenance") << "MAINTENANCE" << UserRole::maintenance;
}

// Each role's sign-in loads that role's lists from the demo municipality.
void TestE2eStore::rolesInitialise()
{
    QFETCH(QString, role);
    QFETCH(UserRole, userRole);

    QTemporaryDir docs;
    E2eClient client(m_server->baseUrl(), docs.path());
    runTask(client.signIn(role));
    QCOMPARE(client.user().role(), userRole);
    const AppStore& s = client.store();
    QVERIFY(!s.isLoading());
    QVERIFY(s.isPolling());
    QVERIFY(!s.vehicles().isEmpty());
    QVERIFY(!s.trips().isEmpty() || userRole == UserRole::maintenance);
    if (userRole == UserRole::admin) {
        QVERIFY(!s.drivers().isEmpty());
        QVERIFY(!s.users().isEmpty());
        QVERIFY(!s.fines().isEmpty());
        QVERIFY(!s.maintenance()->schedules().isEmpty());
        QVERIFY(!s.documents().isEmpty());
    }
    if (userRole == UserRole::maintenance)
        QVERIFY(!s.maintenance()->schedules().isEmpty());
    if (userRole == UserRole::driver) {
        QVERIFY(client.user().driverId().has_value());
        for (const Trip& t : s.trips())
            QCOMPARE(t.driverId(), client.user().driverId());
    }
}

void TestE2eStore::offlineWorkReachesServerOnce_data()
{
    QTest::addColumn<bool>("deviceNoticesOutage");
    // The network goes away: the connectivity event ends the outage and starts the synchronisation.
    QTest::newRow("device offline") << true;
    // Only the server goes away: a synchronisation meets failing requests and must keep everything.
    QTest::newRow("requests failing") << false;
}

void TestE2eStore::offlineWorkReachesServerOnce()
{
    QFETCH(bool, deviceNoticesOutage);
    const int base = (m_nextBase += 1000);

    QTemporaryDir docs;
    E2eClient driver(m_server->baseUrl(), docs.path());
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    QVERIFY(!driver.store().vehicles().isEmpty());
    QVERIFY(driver.user().driverId().has_value());

    m_server->stop();
    if (deviceNoticesOutage) {
        driver.setOnline(false);
        QTRY_VERIFY(!driver.connectivity().isOnline());
    }
    const QueuedWork work = queueDriverWork(driver, base);
    QCOMPARE(driver.store().pendingSyncCount(), 3);

    if (!deviceNoticesOutage) {
        QVERIFY(driver.connectivity().isOnline());
        try {
            runTask(driver.store().syncAll(UserRole::driver));
        } catch (const std::exception&) {
            // Whether it reports the failure or not, what matters is what stays queued.
        }
        QCOMPARE(driver.store().pendingSyncCount(), 3);
        QCOMPARE(driver.store().offlineService()->loadQueue().size(), 2);
        QCOMPARE(driver.store().offlineTripService()->loadQueue().size(), 1);
        for (auto it = work.photos.cbegin(); it != work.photos.cend(); ++it)
            QVERIFY2(QFileInfo::exists(it.key()), qPrintable(it.key()));
    }

    QVERIFY2(m_server->restart(), qPrintable(m_server->lastError()));
    if (deviceNoticesOutage) {
        driver.setOnline(true);
        QTRY_VERIFY(driver.connectivity().isOnline());
        QTRY_VERIFY_WITH_TIMEOUT(driver.store().pendingSyncCount() == 0 && !driver.store().isSyncing(), 60000);
    } else {
        runTask(driver.store().syncAll(UserRole::driver));
    }
    QCOMPARE(driver.store().pendingSyncCount(), 0);
    QVERIFY(driver.store().offlineService()->loadQueue().isEmpty());
    QVERIFY(driver.store().offlineTripService()->loadQueue().isEmpty());
    for (auto it = work.photos.cbegin(); it != work.photos.cend(); ++it)
        QVERIFY2(!QFileInfo::exists(it.key()), qPrintable(it.key()));
    // A later synchronisation has nothing left to send.
    runTask(driver.store().syncAll(UserRole::driver));

    QTemporaryDir adminDocs;
    E2eClient admin(m_server->baseUrl(), adminDocs.path());
    runTask(admin.signIn(QStringLiteral("ADMIN")));
    const QString baseUrl = m_server->baseUrl();
    auto photoBehind = [&](const Json& record, const char* field) {
        if (!record.contains(field) || !record[field].is_string())
            return QByteArray();
        const QString url = QString::fromStdString(record[field].get<std::string>());
        return fetchBytes(ApiService::resolveFileUrl(url, baseUrl));
    };

    const Json fuel = listItems(runTask(admin.api().get(QStringLiteral("/api/fuel-records?size=1000"))));
    QHash<int, int> fuelSeen;
    for (const Json& record : fuel) {
        const int km = jsonInt(record, "odometerKm");
        if (!work.fuelOdometers.contains(km))
            continue;
        ++fuelSeen[km];
        QCOMPARE(jsonInt(record, "driverId"), *driver.user().driverId());
        QCOMPARE(photoBehind(record, "invoiceFileUrl"), work.fuelPhotos[km].first);
        QCOMPARE(photoBehind(record, "odometerPhotoUrl"), work.fuelPhotos[km].second);
    }
    for (const int km : work.fuelOdometers)
        QCOMPARE(fuelSeen.value(km), 1);

    const Json trips = listItems(runTask(admin.api().get(QStringLiteral("/api/trips?size=1000"))));
    int tripsSeen = 0;
    for (const Json& trip : trips) {
        if (QString::fromStdString(trip.value("origin", std::string())) != work.tripOrigin)
            continue;
        ++tripsSeen;
        QCOMPARE(jsonInt(trip, "endKm"), work.tripEndKm);
        QCOMPARE(QString::fromStdString(trip.value("status", std::string())), QStringLiteral("COMPLETED"));
        QCOMPARE(photoBehind(trip, "startOdometerPhotoUrl"), work.tripPhotos.first);
        QCOMPARE(photoBehind(trip, "endOdometerPhotoUrl"), work.tripPhotos.second);
    }
    QCOMPARE(tripsSeen, 1);
}

// Records the server refuses for good (a receipt registered before, a photo that is not a picture)
// are kept with the server's message, across a restart of the store, while the good ones next to
// them arrive; discarding one takes its photo with it.
void TestE2eStore::refusedRecordsWaitForTheUser()
{
    const int base = (m_nextBase += 1000);
    QTemporaryDir docs;
    FakePreferencesStore device;
    auto driver = std::make_unique<E2eClient>(m_server->baseUrl(), docs.path(), &device);
    runTask(driver->signIn(QStringLiteral("DRIVER")));
    AppStore* store = &driver->store();
    const Vehicle vehicle = store->vehicles().first();
    // 44 digits no seeded receipt has.
    const QString receipt = QStringLiteral("3526129876543200019965001%1").arg(base, 19, 10, QLatin1Char('0'));

    auto input = [&](int km) {
        FuelRecordInput in;
        in.plate = vehicle.plate();
        in.driverId = driver->user().driverId();
        in.driverName = driver->user().name();
        in.liters = 35.5;
        in.total = 210;
        in.odometerKm = km;
        return in;
    };
    FuelRecordInput registered = input(base);
    registered.nfceKey = receipt;
    runTask(store->addFuelRecord(registered, false));

    driver->setOnline(false);
    QTRY_VERIFY(!driver->connectivity().isOnline());
    FuelRecordInput duplicate = input(base + 1);
    duplicate.nfceKey = receipt;
    runTask(store->addFuelRecord(duplicate, true));
    FuelRecordInput notAPicture = input(base + 2);
    const QString textFile = *store->savePhotoLocally("este arquivo nao e uma foto", QStringLiteral("nfe_%1.jpg").arg(base));
    notAPicture.localInvoicePath = textFile;
    runTask(store->addFuelRecord(notAPicture, true));
    const QString goodPhoto = *store->savePhotoLocally(samplePhoto(base, "JPG"), QStringLiteral("km_%1.jpg").arg(base));
    FuelRecordInput good = input(base + 3);
    good.localOdometerPath = goodPhoto;
    runTask(store->addFuelRecord(good, true));
    OfflineTripStartInput trip;
    trip.plate = vehicle.plate();
    trip.driverId = *driver->user().driverId();
    trip.driverName = driver->user().name();
    trip.origin = QStringLiteral("Garagem %1").arg(base);
    trip.destination = QStringLiteral("Escola");
    trip.purpose = QStringLiteral("Transporte");
    trip.startKm = base;
    trip.estimatedKm = 8;
    runTask(store->startTripOffline(trip));
    QCOMPARE(store->pendingSyncCount(), 4);

    driver->setOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(store->pendingSyncCount() == 0 && !store->isSyncing(), 60000);

    const auto failures = [](const AppStore& s) {
        QStringList texts;
        for (const OutboxItem& item : s.outboxItems()) {
            if (item.state == OutboxItem::State::Failed)
                texts << item.description + QStringLiteral(": ") + item.failure.value_or(QString());
        }
        return texts;
    };
    const QString plate = vehicle.plate();
    const QStringList expected{
        QStringLiteral("Abastecimento %1 - 35.5 L: Esta nota fiscal ja foi registrada").arg(plate),
        QStringLiteral("Abastecimento %1 - 35.5 L: Envie uma imagem JPEG ou PNG").arg(plate),
    };
    QCOMPARE(failures(*store), expected);
    QVERIFY(QFileInfo::exists(textFile));
    QVERIFY(!QFileInfo::exists(goodPhoto));

    // The store starts again on the same device: the refusals are still there and are not resent.
    driver.reset();
    driver = std::make_unique<E2eClient>(m_server->baseUrl(), docs.path(), &device);
    runTask(driver->signIn(QStringLiteral("DRIVER")));
    store = &driver->store();
    QCOMPARE(store->failedSyncCount(), 2);
    QCOMPARE(failures(*store), expected);
    runTask(store->syncAll(UserRole::driver));
    QCOMPARE(store->failedSyncCount(), 2);

    QTemporaryDir adminDocs;
    E2eClient admin(m_server->baseUrl(), adminDocs.path());
    runTask(admin.signIn(QStringLiteral("ADMIN")));
    QHash<int, int> onServer;
    for (const Json& record : listItems(runTask(admin.api().get(QStringLiteral("/api/fuel-records?size=1000")))))
        ++onServer[jsonInt(record, "odometerKm")];
    QCOMPARE(onServer.value(base), 1);
    QCOMPARE(onServer.value(base + 1), 0);
    QCOMPARE(onServer.value(base + 2), 0);
    QCOMPARE(onServer.value(base + 3), 1);
    int trips = 0;
    for (const Json& t : listItems(runTask(admin.api().get(QStringLiteral("/api/trips?size=1000")))))
        trips += QString::fromStdString(t.value("origin", std::string())) == trip.origin ? 1 : 0;
    QCOMPARE(trips, 1);

    // Discarded: gone from the device with its photo, never sent.
    runTask(store->discardQueued(store->outboxItems().at(1).clientId));
    QVERIFY(!QFileInfo::exists(textFile));
    QCOMPARE(store->failedSyncCount(), 1);
    QCOMPARE(store->offlineService()->loadQueue().size(), 1);
}

void TestE2eStore::expiredAccessTokenIsRenewed_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("reading a list") << false;
    QTest::newRow("creating a record") << true;
}

void TestE2eStore::expiredAccessTokenIsRenewed()
{
    QFETCH(bool, write);
    QTemporaryDir dir;
    ServerProcess server(builtServer(), dir.path());
    ServerOptions options = markerOdometers();
    // Long enough that sign-in and the first loads finish with the first token on a loaded machine
    // (the server counts whole seconds).
    options.accessTtlSeconds = 5;
    QVERIFY2(server.start(options), qPrintable(server.lastError()));

    QTemporaryDir docs;
    E2eClient driver(server.baseUrl(), docs.path());
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    const QString firstToken = driver.credentials().values.value(AuthService::kTokenKey);
    QVERIFY(!firstToken.isEmpty());

    // Not a timing check: only makes sure the access token has expired before the next request.
    QTest::qWait(6200);

    if (write) {
        FuelRecordInput input;
        input.plate = driver.store().vehicles().first().plate();
        input.driverId = driver.user().driverId();
        input.liters = 20;
        input.total = 120;
        input.odometerKm = 777001;
        runTask(driver.store().addFuelRecord(input, false));
        const Json fuel = listItems(runTask(driver.api().get(QStringLiteral("/api/fuel-records?size=1000"))));
        int found = 0;
        for (const Json& record : fuel)
            found += jsonInt(record, "odometerKm") == input.odometerKm ? 1 : 0;
        QCOMPARE(found, 1);
    } else {
        const Json trips = runTask(driver.api().get(QStringLiteral("/api/trips?size=5")));
        QVERIFY(!listItems(trips).empty());
    }
    const QString renewed = driver.credentials().values.value(AuthService::kTokenKey);
    QVERIFY(!renewed.isEmpty());
    QVERIFY(renewed != firstToken);
}

QTEST_MAIN(TestE2eStore)
#include "tst_e2e_store.moc"
