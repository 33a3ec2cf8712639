// Offline queues: stored forms, the photo folder, and synchronisation against the scripted server.

#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/connectivity_service.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "data/queue_retry.h"
#include "fake_file_system.h"
#include "fake_platform.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The last vehicle has no id, so a record for its plate finds a vehicle but cannot be sent (the
// NOIDXXX row of fuelSync).
const QByteArray kVehicles = R"([{"id":10,"plate":"ABC1D23"},{"id":11,"plate":"XYZ9K88"},{"plate":"NOID000"}])";

// Answer body for a created fuel record with the given id; the store adds what it returns to
// fuelRecords(), which is how the tests see the id.
QByteArray fuelAnswer(int id)
{
    return QStringLiteral(R"({"id":%1,"vehicle":{"id":10,"plate":"ABC1D23"},"driverName":"Ana","status":"PENDING"})")
        .arg(id)
        .toUtf8();
}

// Parses a recorded request body into the same Json type the stored forms use, reading the raw
// buffer between its two ends.
Json parse(const QByteArray& bytes)
{
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// One store over the scripted server with platform fakes.
struct Env
{
    // Members are built in declaration order and each is passed the ones above it, so moving a
    // member up would hand its users an object not yet constructed.
    ScriptedServer server;
    QNetworkAccessManager network;
    ApiService api{&network, server.baseUrl()};
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    // Online state comes from the fake interface report and resolver; emptying report.kinds and
    // running init again makes the service report offline.
    ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("probe.test")};
    FakePreferencesStore prefs;
    FakeFileSystem files;
    AppStore store{&api, &connectivity, &prefs, &files, &clock};

    Env()
    {
        api.setToken(QStringLiteral("t"));
        // Default answers for every route the store uses; a test replaces one by calling on again
        // for the same method and path.
        server.on("GET", QStringLiteral("/api/vehicles"), ScriptedAnswer::json(200, kVehicles));
        server.on("GET", QStringLiteral("/api/trips"), ScriptedAnswer::json(200, "[]"));
        server.on("GET", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(200, "[]"));
        server.on("GET", QStringLiteral("/api/notifications/unread"), ScriptedAnswer::json(200, "[]"));
        server.on("POST", QStringLiteral("/api/upload"), ScriptedAnswer::json(200, R"({"url":"/files/p.jpg"})"));
        server.on("POST", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(200, fuelAnswer(1)));
        // Trip creation always answers id 77, which is why every finish in these tests goes to
        // /api/trips/77/finish.
        server.on("POST", QStringLiteral("/api/trips"), ScriptedAnswer::json(200, R"({"id":77})"));
        server.on("POST", QStringLiteral("/api/trips/77/finish"), ScriptedAnswer::json(200, R"({"id":77,"endKm":150})"));
    }

    // Loads the vehicle list (the synchronisation finds plates there).
    void loadVehicles() { runTask(store.refreshOperations(UserRole::driver)); }

    QString photo(const QString& name, const QByteArray& bytes = "jpeg")
    {
        // Dereferenced without a check: the helper expects the save to succeed, as it does on the
        // default fake file system.
        return *store.savePhotoLocally(bytes, name);
    }

    // Queues one fuel record through the store with fixed amounts; a given invoice URL stays with
    // the record beside any local photo path, and is what gets sent when that photo file is gone.
    void queueFuel(const QString& plate, std::optional<QString> invoicePath = std::nullopt,
                   std::optional<QString> odometerPath = std::nullopt,
                   std::optional<QString> invoiceUrl = std::nullopt)
    {
        FuelRecordInput input;
        input.plate = plate;
        input.driverId = 3;
        input.driverName = QStringLiteral("Ana");
        input.liters = 40.5;
        input.total = 250.0;
        input.odometerKm = 12000;
        input.invoiceFileUrl = std::move(invoiceUrl);
        input.localInvoicePath = std::move(invoicePath);
        input.localOdometerPath = std::move(odometerPath);
        // The tests find the record in offlineQueue() right after this call.
        runTask(store.addFuelRecord(input, true));
    }

    // Starts a trip offline and returns its local id; an end photo is stored on the trip when
    // given, and the finish is queued when finish is true.
    QString queueTrip(const QString& plate, bool finish, std::optional<QString> startPhoto = std::nullopt,
                      std::optional<QString> endPhoto = std::nullopt)
    {
        OfflineTripStartInput input;
        input.plate = plate;
        input.driverId = 3;
        input.driverName = QStringLiteral("Ana");
        input.origin = QStringLiteral("Centro");
        input.destination = QStringLiteral("Porto");
        input.purpose = QStringLiteral("Entrega");
        input.startKm = 100;
        input.estimatedKm = 12.5;
        input.localOdometerPath = std::move(startPhoto);
        const QString localId = runTask(store.startTripOffline(input));
        if (endPhoto) {
            // The end photo is recorded with the trip before it is finished.
            OfflineTrip trip = store.offlineTrips().last();
            OfflineTrip::Data d = trip.data();
            d.localEndOdometerPath = endPhoto;
            store.offlineTripService()->updateTrip(localId, OfflineTrip(d));
        }
        if (finish) {
            OfflineTripFinishInput end;
            end.endKm = 150;
            end.observations = QStringLiteral("ok");
            // The finish is built from the stored trip as read back now, so an end photo set above
            // goes with it.
            runTask(store.finishTripOffline(store.offlineTrips().last(), end));
        }
        return localId;
    }
};

} // namespace

// Each slot builds its own fakes and store, so no test depends on what another left behind.
class TestOffline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fuelRecordReading_data();
    void fuelRecordReading();
    void tripReading_data();
    void tripReading();
    void storedFormsKeepEveryKeyInOrder();
    void tripCopyWithKeepsTheRest();
    void unreadableQueueIsKeptAside_data();
    void unreadableQueueIsKeptAside();
    void savePhotoLocally_data();
    void savePhotoLocally();
    void tripQueueUpdateAndRemove();
    void localIdsAreUnique();

    void fuelSync_data();
    void fuelSync();
    void fuelSyncSendsKeysAndDeletesPhotos();
    void tripSync_data();
    void tripSync();
    void failedFinishIsRetriedAsFinish();
    void tripPhotoUrlsAreAbsolute();
    void syncAllOfflineDoesNothing();
    void itemQueuedDuringSyncIsKept();
    void concurrentSyncAllSendsOnce();
    void finishingASyncedTripTellsTheUser();
    void tripFinishedWhileBeingCreated();
    void pendingSyncCount();
    void otherUsersItemsWaitForThem();

    void sendFailureOutcome_data();
    void sendFailureOutcome();
    void failureKeysOnlyWhenFailed();
    void refusedItemWaitsForTheUser_data();
    void refusedItemWaitsForTheUser();
    void retrySendsTheItemAgain();
    void retryWhileOfflineOnlyClearsTheFailure();
    void discardRemovesItemAndPhotos();
    void discardLeavesOtherUsersItems();
    void outboxListsBothQueues();
    void waitGrowsWhileSendsFail();
    void scheduledRetrySends();
};

// ---- stored forms -------------------------------------------------------------------------------

void TestOffline::fuelRecordReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("fuelType");

    // A record with every required key; rows add a fuelType to it, or replace it with a version
    // missing or mistyping one key.
    const QByteArray base = R"("plate":"A","driverName":"Ana","liters":1,"total":2.5,"odometerKm":3,"savedAt":"2026-01-02T03:04:05")";
    QTest::newRow("complete") << QByteArray("{" + base + R"(,"fuelType":"DIESEL"})") << true << "DIESEL";
    // A null fuel type and an absent one both read as the default GASOLINA.
    QTest::newRow("fuel type null") << QByteArray("{" + base + R"(,"fuelType":null})") << true << "GASOLINA";
    QTest::newRow("fuel type absent") << QByteArray("{" + base + "}") << true << "GASOLINA";
    // A missing plate, liters stored as text and an unparsable savedAt each make the item
    // unreadable.
    QTest::newRow("plate missing")
        << QByteArray(R"({"driverName":"Ana","liters":1,"total":2,"odometerKm":3,"savedAt":"2026-01-02T03:04:05"})")
        << false << "";
    QTest::newRow("liters as text")
        << QByteArray(R"({"plate":"A","driverName":"Ana","liters":"1","total":2,"odometerKm":3,"savedAt":"2026-01-02T03:04:05"})")
        << false << "";
    QTest::newRow("savedAt unparsable")
        << QByteArray(R"({"plate":"A","driverName":"Ana","liters":1,"total":2,"odometerKm":3,"savedAt":"yesterday"})")
        << false << "";
}

void TestOffline::fuelRecordReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(QString, fuelType);

    FakePreferencesStore prefs;
    FakeFileSystem files;
    FakeClock clock;
    OfflineService service(&prefs, &files, &clock);
    // A good item next to the one under test: one bad item makes the whole queue unreadable.
    const QByteArray good = R"({"plate":"B","driverName":"Bia","liters":1,"total":2,"odometerKm":3,"savedAt":"2026-01-02T03:04:05"})";
    // The queue is stored as the text of a JSON array under kQueueKey.
    prefs.setString(OfflineService::kQueueKey, QString::fromUtf8("[" + good + "," + json + "]"));

    const QList<OfflineFuelRecord> queue = service.loadQueue();
    // All or nothing: one unreadable item empties the whole queue instead of returning the good
    // item alone.
    QCOMPARE(queue.size(), readable ? 2 : 0);
    if (readable) {
        QCOMPARE(queue.at(1).fuelType(), fuelType);
        QVERIFY(!queue.at(1).clientId().isEmpty());
        // An item stored without an id gets the same one on every read.
        QCOMPARE(service.loadQueue().at(1).clientId(), queue.at(1).clientId());
        // Two items stored without ids still get different ones.
        QVERIFY(queue.at(0).clientId() != queue.at(1).clientId());
    }
}

void TestOffline::tripReading_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("finishQueued");
    QTest::addColumn<bool>("hasFinishedAt");

    QTest::newRow("minimal") << QByteArray() << true << false << false;
    QTest::newRow("finished") << QByteArray(R"(,"finishQueued":true,"endKm":9,"finishedAt":"2026-01-02T05:00:00")")
                              << true << true << true;
    // An unparsable finishedAt does not make the trip unreadable, it only reads as absent; savedAt
    // in fuel records gets no such leniency.
    QTest::newRow("finishedAt unparsable gives none") << QByteArray(R"(,"finishedAt":"soon")") << true << false << false;
    QTest::newRow("finishQueued null") << QByteArray(R"(,"finishQueued":null)") << true << false << false;
    // A driverId written as text makes the item unreadable, so number fields are checked by type.
    QTest::newRow("driverId as text") << QByteArray(R"(,"driverId":"3")") << false << false << false;
}

void TestOffline::tripReading()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, readable);
    QFETCH(bool, finishQueued);
    QFETCH(bool, hasFinishedAt);

    FakePreferencesStore prefs;
    FakeClock clock;
    OfflineTripService service(&prefs, &clock);
    QByteArray item = R"({"localId":"1","plate":"A","driverName":"Ana","origin":"o","destination":"d","purpose":"p","startKm":1,"estimatedKm":2,"startedAt":"2026-01-02T03:04:05")";
    // driverId comes last so that a row can replace it (the later key wins in the reader).
    item += extra.contains("driverId") ? extra : extra + R"(,"driverId":3)";
    item += "}";
    // The trip queue has its own key, separate from the fuel queue.
    prefs.setString(OfflineTripService::kQueueKey, QString::fromUtf8("[" + item + "]"));

    const QList<OfflineTrip> queue = service.loadQueue();
    QCOMPARE(queue.size(), readable ? 1 : 0);
    if (readable) {
        QCOMPARE(queue.first().finishQueued(), finishQueued);
        QCOMPARE(queue.first().finishedAt().has_value(), hasFinishedAt);
    }
}

void TestOffline::storedFormsKeepEveryKeyInOrder()
{
    OfflineFuelRecord::Data f;
    f.plate = QStringLiteral("A");
    f.driverName = QStringLiteral("Ana");
    f.savedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    f.clientId = QStringLiteral("c1");
    f.authorUserId = 7;
    // The dump is compared byte for byte, so key order, null for every unset optional and the 0.0
    // form of doubles all belong to the stored format.
    QCOMPARE(QString::fromStdString(OfflineFuelRecord(f).toJson().dump()),
             QStringLiteral(R"({"plate":"A","driverId":null,"driverName":"Ana","liters":0.0,"total":0.0,)"
                            R"("odometerKm":0,"fuelType":"GASOLINA","savedAt":"2026-01-02T03:04:05",)"
                            R"("invoiceFileUrl":null,"odometerPhotoUrl":null,"localInvoicePath":null,)"
                            R"("localOdometerPath":null,"clientId":"c1","authorUserId":7})"));
    // Reading back the written form gives an equal record.
    QCOMPARE(OfflineFuelRecord::fromJson(OfflineFuelRecord(f).toJson()), OfflineFuelRecord(f));

    OfflineTrip::Data t;
    t.localId = QStringLiteral("5");
    t.plate = QStringLiteral("A");
    t.driverId = 3;
    t.startedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    t.clientId = QStringLiteral("c2");
    const Json tj = OfflineTrip(t).toJson();
    QStringList keys;
    for (auto it = tj.begin(); it != tj.end(); ++it)
        keys << QString::fromStdString(it.key());
    // For trips only the key order is checked here; the values are covered by the round trip that
    // follows.
    QCOMPARE(keys.join(QLatin1Char(',')),
             QStringLiteral("localId,plate,driverId,driverName,origin,destination,purpose,startKm,estimatedKm,"
                            "startedAt,startLatitude,startLongitude,localOdometerPath,finishQueued,endKm,"
                            "localEndOdometerPath,observations,endLatitude,endLongitude,gpsDistanceKm,finishedAt,"
                            "clientId,serverTripId,authorUserId"));
    QCOMPARE(OfflineTrip::fromJson(tj), OfflineTrip(t));
}

void TestOffline::tripCopyWithKeepsTheRest()
{
    OfflineTrip::Data d;
    d.localId = QStringLiteral("1");
    d.endLatitude = 1.5;
    d.observations = QStringLiteral("antes");
    d.localEndOdometerPath = QStringLiteral("/p/end.jpg");
    d.gpsDistanceKm = 8.0;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    // copyWith marks the finish as queued; an empty optional keeps the field's current value and a
    // given one replaces it, as the two coordinates below show.
    const OfflineTrip done = OfflineTrip(d).copyWith(150, std::nullopt, 2.5, at, std::nullopt);
    QVERIFY(done.finishQueued());
    QCOMPARE(done.endKm(), 150);
    QCOMPARE(done.finishedAt(), at);
    QCOMPARE(done.endLatitude(), 1.5);   // not given: kept
    QCOMPARE(done.endLongitude(), 2.5);  // given: replaced
    QCOMPARE(done.observations(), QStringLiteral("antes"));
    QCOMPARE(done.localEndOdometerPath(), QStringLiteral("/p/end.jpg"));
    QCOMPARE(done.gpsDistanceKm(), 8.0);
}

void TestOffline::unreadableQueueIsKeptAside_data()
{
    QTest::addColumn<QString>("stored");
    // Three ways to be unreadable: text that is not JSON, JSON that is not an array, and an array
    // whose item lacks required keys.
    QTest::newRow("not json") << "{oops";
    QTest::newRow("not an array") << R"({"plate":"A"})";
    QTest::newRow("an item breaking a rule") << R"([{"plate":"A"}])";
}

void TestOffline::unreadableQueueIsKeptAside()
{
    QFETCH(QString, stored);
    FakePreferencesStore prefs;
    FakeFileSystem files;
    FakeClock clock;
    OfflineService fuel(&prefs, &files, &clock);
    OfflineTripService trips(&prefs, &clock);
    prefs.setString(OfflineService::kQueueKey, stored);
    prefs.setString(OfflineTripService::kQueueKey, stored);

    QVERIFY(fuel.loadQueue().isEmpty());
    // A failed read changes nothing in storage.
    QCOMPARE(prefs.getString(OfflineService::kQueueKey), stored); // reading leaves it alone

    OfflineFuelRecord::Data f;
    f.plate = QStringLiteral("A");
    f.driverName = QStringLiteral("Ana");
    f.savedAt = clock.now();
    f.clientId = QStringLiteral("c");
    // The first write over an unreadable queue moves the old text to a corrupt key suffixed with
    // the clock's milliseconds, then stores a fresh queue holding only the new item.
    fuel.enqueue(OfflineFuelRecord(f));
    OfflineTrip::Data t;
    t.localId = QStringLiteral("1");
    t.startedAt = clock.now();
    t.clientId = QStringLiteral("t");
    trips.enqueue(OfflineTrip(t));

    // Both services read the same fake clock, so both copies carry the same suffix.
    const QString ms = QString::number(clock.now().toMSecsSinceEpoch());
    QCOMPARE(prefs.getString(QStringLiteral("veloma_offline_fuel_corrupt_") + ms), stored);
    QCOMPARE(prefs.getString(QStringLiteral("veloma_offline_trips_corrupt_") + ms), stored);
    QCOMPARE(fuel.loadQueue().size(), 1);
    QCOMPARE(trips.loadQueue().size(), 1);
}

void TestOffline::savePhotoLocally_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("failWrites");
    QTest::addColumn<QString>("expected");

    // Only the last part of a name is kept: ../../etc/km.jpg lands in the photo folder as km.jpg.
    QTest::newRow("plain name") << "nfe_1.jpg" << false << "/fake/documents/offline_photos/nfe_1.jpg";
    QTest::newRow("path in the name stays in the folder") << "../../etc/km.jpg" << false
                                                            << "/fake/documents/offline_photos/km.jpg";
    // A name that is only .. leaves no file name and is refused; a failed write is refused too,
    // both giving no path.
    QTest::newRow("dot dot alone") << ".." << false << "";
    QTest::newRow("write fails") << "nfe_2.jpg" << true << "";
}

void TestOffline::savePhotoLocally()
{
    QFETCH(QString, name);
    QFETCH(bool, failWrites);
    QFETCH(QString, expected);

    FakePreferencesStore prefs;
    FakeFileSystem files;
    FakeClock clock;
    files.failWrites = failWrites;
    OfflineService service(&prefs, &files, &clock);

    const std::optional<QString> path = service.savePhotoLocally("bytes", name);
    QCOMPARE(path.value_or(QString()), expected);
    if (path) {
        // The photo folder is created by the save.
        QVERIFY(files.folders.contains(QStringLiteral("/fake/documents/offline_photos")));
        QCOMPARE(files.files.value(*path), QByteArray("bytes"));
    }
    // Only files of the photo folder are ever deleted.
    QVERIFY(!service.removePhoto(QStringLiteral("/fake/documents/other.jpg")));
    // A path that climbs out through .. is refused even though it begins with the photo folder.
    QVERIFY(!service.removePhoto(QStringLiteral("/fake/documents/offline_photos/../other.jpg")));
}

void TestOffline::tripQueueUpdateAndRemove()
{
    FakePreferencesStore prefs;
    FakeClock clock;
    OfflineTripService service(&prefs, &clock);
    for (const char* id : {"1", "2"}) {
        OfflineTrip::Data d;
        d.localId = QString::fromLatin1(id);
        d.startedAt = clock.now();
        d.clientId = QString::fromLatin1(id);
        service.enqueue(OfflineTrip(d));
    }
    // withServerTripId returns a changed copy; the stored queue is untouched until updateTrip.
    OfflineTrip changed = service.loadQueue().at(1).withServerTripId(9);
    // updateTrip replaces the trip whose local id matches.
    service.updateTrip(QStringLiteral("2"), changed);
    service.updateTrip(QStringLiteral("nope"), changed); // nothing when no trip has the id
    QCOMPARE(service.loadQueue().size(), 2);
    QCOMPARE(service.loadQueue().at(1).serverTripId(), 9);

    // removeById drops only the matching trip and keeps the rest in order.
    service.removeById(QStringLiteral("1"));
    QCOMPARE(service.loadQueue().size(), 1);
    QCOMPARE(service.loadQueue().first().localId(), QStringLiteral("2"));
}

void TestOffline::localIdsAreUnique()
{
    // Two trips started within the same millisecond must not share a local id: removing one by
    // id would remove both.
    Env env;
    const QString a = env.queueTrip(QStringLiteral("ABC1D23"), false);
    const QString b = env.queueTrip(QStringLiteral("ABC1D23"), false);
    QVERIFY(a != b);
    // The first id is the clock's milliseconds; the fake clock gives both trips the same
    // millisecond, so the second id cannot be the plain time.
    QCOMPARE(a, QString::number(env.clock.now().toMSecsSinceEpoch()));
}

// ---- fuel synchronisation -----------------------------------------------------------------------

void TestOffline::fuelSync_data()
{
    QTest::addColumn<QString>("firstPlate");
    QTest::addColumn<QString>("photoState"); // none | ok | missing | unreadable | uploadFails | postFails
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("posts");
    QTest::addColumn<bool>("photoKept");
    QTest::addColumn<QString>("sentInvoiceUrl");

    // A record that cannot be sent does not stop the run: it stays and the record after it still
    // goes, so only one post is made.
    QTest::newRow("unknown plate first: second sent")
        << "ZZZ0000" << "none" << 1 << 1 << 1 << false << "";
    // The plate matches a vehicle without an id, and the record is kept just like one with an
    // unknown plate.
    QTest::newRow("vehicle without id stays") << "NOIDXXX" << "none" << 1 << 1 << 1 << false << "";
    // The URL in the upload answer replaces the older invoice URL in the post, and the local photo
    // is deleted.
    QTest::newRow("photo uploaded") << "ABC1D23" << "ok" << 2 << 0 << 2 << false << "/files/p.jpg";
    // With the file gone the record is sent without an upload and keeps the invoice URL it already
    // had.
    QTest::newRow("photo file gone: sent without it")
        << "ABC1D23" << "missing" << 2 << 0 << 2 << false << "https://old/nfe.jpg";
    // An unreadable photo, a failed upload or a refused post keeps the record and its photo for a
    // later run.
    QTest::newRow("photo unreadable: stays with it") << "ABC1D23" << "unreadable" << 1 << 1 << 1 << true << "";
    QTest::newRow("upload fails: stays with it") << "ABC1D23" << "uploadFails" << 1 << 1 << 1 << true << "";
    // Both records are posted here: the first is refused with 500, the second gets the 200 answer.
    QTest::newRow("record refused: stays with it") << "ABC1D23" << "postFails" << 1 << 1 << 2 << true << "";
}

void TestOffline::fuelSync()
{
    QFETCH(QString, firstPlate);
    QFETCH(QString, photoState);
    QFETCH(int, sent);
    QFETCH(int, left);
    QFETCH(int, posts);
    QFETCH(bool, photoKept);
    QFETCH(QString, sentInvoiceUrl);

    Env env;
    // NOIDXXX is only the row's label; the plate used is the id-less NOID000 of the vehicle list.
    if (firstPlate == QLatin1String("NOIDXXX"))
        firstPlate = QStringLiteral("NOID000");
    // Vehicles are loaded first, since the sync looks plates up in that list.
    env.loadVehicles();
    std::optional<QString> path;
    if (photoState != QLatin1String("none"))
        path = env.photo(QStringLiteral("nfe_1.jpg"));
    if (photoState == QLatin1String("missing"))
        env.files.files.remove(*path);
    if (photoState == QLatin1String("unreadable"))
        env.files.unreadable.insert(*path);
    if (photoState == QLatin1String("uploadFails"))
        env.server.on("POST", QStringLiteral("/api/upload"), ScriptedAnswer::json(500, "{}"));
    if (photoState == QLatin1String("postFails"))
        env.server.on("POST", QStringLiteral("/api/fuel-records"),
                      {ScriptedAnswer::json(500, R"({"message":"falhou"})"), ScriptedAnswer::json(200, fuelAnswer(2))});

    // The first record carries the photo, if any, and an older invoice URL; the second carries
    // neither.
    env.queueFuel(firstPlate, path, std::nullopt, QStringLiteral("https://old/nfe.jpg"));
    env.queueFuel(QStringLiteral("XYZ9K88"));
    QCOMPARE(env.store.pendingSyncCount(), 2);

    const int count = runTask(env.store.syncOfflineQueue());
    QCOMPARE(count, sent);
    QCOMPARE(env.store.offlineQueue().size(), left);
    // Both the store's list and the stored queue are checked, so the two agree after the sync.
    QCOMPARE(env.store.offlineService()->loadQueue().size(), left);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fuel-records")), posts);
    if (path)
        QCOMPARE(env.files.files.contains(*path), photoKept);
    // A record left behind keeps its local photo path for the next run.
    if (left == 1 && path)
        QCOMPARE(env.store.offlineQueue().first().localInvoicePath(), path);

    const QList<RecordedRequest> requests = env.server.requests("POST", QStringLiteral("/api/fuel-records"));
    if (!sentInvoiceUrl.isEmpty()) {
        const Json body = parse(requests.first().body);
        QCOMPARE(QString::fromStdString(body["invoiceFileUrl"].get<std::string>()), sentInvoiceUrl);
    }
    // Each record sent is added to fuelRecords from the server's answer.
    QCOMPARE(env.store.fuelRecords().size(), sent);
}

void TestOffline::fuelSyncSendsKeysAndDeletesPhotos()
{
    Env env;
    env.loadVehicles();
    const QString invoice = env.photo(QStringLiteral("nfe.jpg"), "NF");
    const QString odometer = env.photo(QStringLiteral("km.jpg"), "KM");
    env.queueFuel(QStringLiteral("ABC1D23"), invoice, odometer);
    const QString id = env.store.offlineQueue().first().clientId();
    // The client id is a UUID, and every request for this record is keyed by it.
    QVERIFY(!QUuid::fromString(id).isNull());

    QCOMPARE(runTask(env.store.syncOfflineQueue()), 1);

    const QList<RecordedRequest> uploads = env.server.requests("POST", QStringLiteral("/api/upload"));
    QCOMPARE(uploads.size(), 2);
    // Each upload carries the record's id with a suffix naming the photo, so uploading the same
    // photo again carries the same key.
    QCOMPARE(uploads.at(0).header("Idempotency-Key"), (id + QStringLiteral("-invoice")).toUtf8());
    // The uploaded file name is the saved name's stem followed by _sync_.
    QVERIFY(uploads.at(0).body.contains("filename=\"nfe_sync_"));
    QVERIFY(uploads.at(0).body.contains("NF"));
    QCOMPARE(uploads.at(1).header("Idempotency-Key"), (id + QStringLiteral("-odometer")).toUtf8());
    QVERIFY(uploads.at(1).body.contains("filename=\"km_sync_"));

    const RecordedRequest post = env.server.requests("POST", QStringLiteral("/api/fuel-records")).first();
    QCOMPARE(post.header("Idempotency-Key"), id.toUtf8());
    // The plate becomes vehicleId 10, total goes as totalValue, and both uploaded URLs are
    // carried; the fake answers every upload with the same URL.
    QCOMPARE(post.body, QByteArray(R"({"vehicleId":10,"driverId":3,"driverName":"Ana","odometerKm":12000,)"
                                   R"("fuelType":"GASOLINA","liters":40.5,"totalValue":250.0,)"
                                   R"("invoiceFileUrl":"/files/p.jpg","odometerPhotoUrl":"/files/p.jpg"})"));
    // Both photos are deleted once the record is accepted.
    QVERIFY(!env.files.files.contains(invoice));
    QVERIFY(!env.files.files.contains(odometer));
    QCOMPARE(env.store.fuelRecords().first().id(), 1);
    QCOMPARE(env.store.pendingSyncCount(), 0);
}

// ---- trip synchronisation -----------------------------------------------------------------------

void TestOffline::tripSync_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("failure"); // none | startUpload | create | finish | plate
    QTest::addColumn<int>("creates");
    QTest::addColumn<int>("finishes");
    QTest::addColumn<int>("left");

    // A trip still under way is created and then leaves the queue; no finish is sent.
    QTest::newRow("under way: created and gone") << false << "none" << 1 << 0 << 0;
    QTest::newRow("finished: create then finish") << true << "none" << 1 << 1 << 0;
    // An unknown plate sends nothing at all.
    QTest::newRow("unknown plate stays") << true << "plate" << 0 << 0 << 1;
    // A failed start photo upload stops the trip before it is created.
    QTest::newRow("start photo upload fails: stays") << true << "startUpload" << 0 << 0 << 1;
    // The create is posted but refused with 503, so it counts as a request yet not as created.
    QTest::newRow("create fails: stays") << true << "create" << 1 << 0 << 1;
    // Creation succeeds and the finish is refused, so the trip stays.
    QTest::newRow("finish fails: stays") << true << "finish" << 1 << 1 << 1;
}

void TestOffline::tripSync()
{
    QFETCH(bool, finished);
    QFETCH(QString, failure);
    QFETCH(int, creates);
    QFETCH(int, finishes);
    QFETCH(int, left);

    Env env;
    env.loadVehicles();
    const QString photo = env.photo(QStringLiteral("km_ini.jpg"));
    if (failure == QLatin1String("startUpload"))
        env.server.on("POST", QStringLiteral("/api/upload"), ScriptedAnswer::json(500, "{}"));
    if (failure == QLatin1String("create"))
        env.server.on("POST", QStringLiteral("/api/trips"), ScriptedAnswer::json(503, "{}"));
    if (failure == QLatin1String("finish"))
        env.server.on("POST", QStringLiteral("/api/trips/77/finish"), ScriptedAnswer::json(500, "{}"));
    const QString plate = failure == QLatin1String("plate") ? QStringLiteral("ZZZ0000") : QStringLiteral("ABC1D23");
    // Every trip in these rows has a start photo.
    env.queueTrip(plate, finished, photo);
    const QString key = env.store.offlineTrips().first().clientId();

    const int count = runTask(env.store.syncOfflineTrips());
    // The count is the number of trips fully handled, here 1 or 0.
    QCOMPARE(count, 1 - left);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips")), creates);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips/77/finish")), finishes);
    QCOMPARE(env.store.offlineTrips().size(), left);
    QCOMPARE(env.store.offlineTripService()->loadQueue().size(), left);
    // The start photo is kept until the trip exists on the server.
    const bool created = creates == 1 && failure != QLatin1String("create");
    QCOMPARE(env.files.files.contains(photo), !created);

    if (creates == 1) {
        const RecordedRequest create = env.server.requests("POST", QStringLiteral("/api/trips")).first();
        // The create is keyed by the trip's client id.
        QCOMPARE(create.header("Idempotency-Key"), key.toUtf8());
        const Json body = parse(create.body);
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        // Exact key order of the create body; estimatedKm goes out as estimatedDistanceKm.
        QCOMPARE(keys.join(QLatin1Char(',')),
                 QStringLiteral("vehicleId,driverId,origin,destination,purpose,startKm,estimatedDistanceKm,"
                                "odometerPhotoUrl,startedAt,startLatitude,startLongitude"));
        QCOMPARE(body["estimatedDistanceKm"].get<double>(), 12.5);
        // startedAt is written from the fake clock's time without a zone suffix.
        QCOMPARE(QString::fromStdString(body["startedAt"].get<std::string>()), QStringLiteral("2026-12-15T10:00:00"));
    }
    if (finishes == 1 && failure == QLatin1String("none")) {
        const Json body = parse(env.server.requests("POST", QStringLiteral("/api/trips/77/finish")).first().body);
        // Unset end values go out as null rather than being left out.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"endKm":150,"odometerPhotoUrl":null,"observations":"ok",)"
                                R"("finishedAt":"2026-12-15T10:00:00","endLatitude":null,"endLongitude":null,)"
                                R"("gpsDistanceKm":null})"));
    }
}

void TestOffline::failedFinishIsRetriedAsFinish()
{
    Env env;
    env.loadVehicles();
    env.server.on("POST", QStringLiteral("/api/trips/77/finish"),
                  {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, R"({"id":77,"endKm":150})")});
    env.queueTrip(QStringLiteral("ABC1D23"), true);
    const QString key = env.store.offlineTrips().first().clientId();

    // First run: the trip is created and its server id 77 saved, but the finish is refused, so
    // nothing counts as done.
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 0);
    QCOMPARE(env.store.offlineTrips().first().serverTripId(), 77);

    // The second run goes straight to the finish because the trip already has a server id.
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 1);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips")), 1); // never a second trip
    const QList<RecordedRequest> finishes = env.server.requests("POST", QStringLiteral("/api/trips/77/finish"));
    QCOMPARE(finishes.size(), 2);
    // The finish key is the client id plus -finish, so it differs from the create key.
    QCOMPARE(finishes.at(1).header("Idempotency-Key"), (key + QStringLiteral("-finish")).toUtf8());
    QVERIFY(env.store.offlineTrips().isEmpty());
}

void TestOffline::tripPhotoUrlsAreAbsolute()
{
    Env env;
    env.loadVehicles();
    const QString start = env.photo(QStringLiteral("a.jpg"));
    const QString end = env.photo(QStringLiteral("b.jpg"));
    env.queueTrip(QStringLiteral("ABC1D23"), true, start, end);

    QCOMPARE(runTask(env.store.syncOfflineTrips()), 1);
    // Upload answers are relative; trip bodies carry them joined to the server's base URL, while
    // the fuel body in fuelSyncSendsKeysAndDeletesPhotos keeps them relative.
    const QString absolute = env.server.baseUrl() + QStringLiteral("/files/p.jpg");
    const Json create = parse(env.server.requests("POST", QStringLiteral("/api/trips")).first().body);
    QCOMPARE(QString::fromStdString(create["odometerPhotoUrl"].get<std::string>()), absolute);
    const Json finish = parse(env.server.requests("POST", QStringLiteral("/api/trips/77/finish")).first().body);
    QCOMPARE(QString::fromStdString(finish["odometerPhotoUrl"].get<std::string>()), absolute);
    const QList<RecordedRequest> uploads = env.server.requests("POST", QStringLiteral("/api/upload"));
    QCOMPARE(uploads.size(), 2);
    // Upload names use the km_ini and km_fim stems whatever the saved files were called.
    QVERIFY(uploads.at(0).body.contains("filename=\"km_ini_sync_"));
    QVERIFY(uploads.at(1).body.contains("filename=\"km_fim_sync_"));
    QVERIFY(!env.files.files.contains(start));
    QVERIFY(!env.files.files.contains(end));
}

// ---- syncAll ------------------------------------------------------------------------------------

void TestOffline::syncAllOfflineDoesNothing()
{
    Env env;
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    // An empty interface list and a fresh init make the connectivity service report offline.
    env.report.kinds = {};
    runTask(env.connectivity.init());
    QVERIFY(!env.connectivity.isOnline());
    // Clearing the log drops the requests made while setting up, so the check below sees only the
    // sync.
    env.server.clearLog();

    runTask(env.store.syncAll(UserRole::driver));
    // Offline, syncAll sends no request at all and the record stays pending.
    QCOMPARE(env.server.requests().size(), 0);
    QCOMPARE(env.store.pendingSyncCount(), 1);
}

void TestOffline::itemQueuedDuringSyncIsKept()
{
    Env env;
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    // A 50 ms delay keeps the post in flight long enough for the handler below to queue a second
    // record.
    env.server.setDelay("POST", QStringLiteral("/api/fuel-records"), 50ms);
    // While the first record is on its way, the driver queues another one.
    bool queued = false;
    // The handler runs while the first post's answer is still pending.
    connect(&env.server, &ScriptedServer::requestReceived, &env.server, [&](const RecordedRequest& r) {
        if (!queued && r.path == QLatin1String("/api/fuel-records")) {
            queued = true;
            env.queueFuel(QStringLiteral("XYZ9K88"));
        }
    });

    // Only the record read at the start is sent; removing it afterwards must not drop the one
    // added meanwhile.
    QCOMPARE(runTask(env.store.syncOfflineQueue()), 1);
    QVERIFY(queued);
    QCOMPARE(env.store.offlineQueue().size(), 1);
    QCOMPARE(env.store.offlineQueue().first().plate(), QStringLiteral("XYZ9K88"));

    // The next run sends the record queued during the first.
    QCOMPARE(runTask(env.store.syncOfflineQueue()), 1);
    QCOMPARE(env.store.pendingSyncCount(), 0);
}

void TestOffline::concurrentSyncAllSendsOnce()
{
    Env env;
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.queueFuel(QStringLiteral("XYZ9K88"));
    env.queueTrip(QStringLiteral("ABC1D23"), true);
    env.server.setDelay("POST", QStringLiteral("/api/fuel-records"), 20ms);
    QSignalSpy syncing(&env.store, &AppStore::isSyncingChanged);

    // Three requests at once (connection back, the banner's button, the fuel form).
    auto a = env.store.syncAll(UserRole::driver);
    auto b = env.store.syncAll(UserRole::driver);
    auto c = env.store.syncAll(UserRole::driver);
    // All three calls are started before any is awaited; the counts below show each item posted
    // once, so the later calls do not send again what the first one sends.
    runTask(std::move(a));
    runTask(std::move(b));
    runTask(std::move(c));

    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fuel-records")), 2);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips")), 1);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips/77/finish")), 1);
    QCOMPARE(env.store.pendingSyncCount(), 0);
    QVERIFY(!env.store.isSyncing());
    // At least one change into syncing and one back out.
    QVERIFY(syncing.count() >= 2);
}

void TestOffline::finishingASyncedTripTellsTheUser()
{
    Env env;
    env.loadVehicles();
    env.queueTrip(QStringLiteral("ABC1D23"), false);
    const OfflineTrip trip = env.store.offlineTrips().first();
    // The sync sends the trip and removes it from the queue.
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 1);

    OfflineTripFinishInput end;
    end.endKm = 150;
    try {
        // Finishing through the copy taken before the sync must throw an ApiException with status
        // 0, as no server answer is involved, and a message containing sincronizada.
        runTask(env.store.finishTripOffline(trip, end));
        QFAIL("finishing a trip that already left the queue must fail");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 0);
        QVERIFY(e.message().contains(QStringLiteral("sincronizada")));
    }
}

void TestOffline::tripFinishedWhileBeingCreated()
{
    Env env;
    env.loadVehicles();
    env.queueTrip(QStringLiteral("ABC1D23"), false);
    // A 200 ms delay on the create gives the event loop time to run the finish below while the
    // create answer is pending.
    env.server.setDelay("POST", QStringLiteral("/api/trips"), 200ms);
    bool finished = false;
    connect(&env.server, &ScriptedServer::requestReceived, &env.server, [&](const RecordedRequest& r) {
        if (!finished && r.path == QLatin1String("/api/trips")) {
            finished = true;
            // The driver acts from the event loop while the answer is on its way.
            QTimer::singleShot(0, &env.store, [&env] {
                OfflineTripFinishInput end;
                end.endKm = 150;
                runTask(env.store.finishTripOffline(env.store.offlineTrips().first(), end));
            });
        }
    });

    // The run created the trip but returns 0: the finish queued meanwhile is kept with the server
    // id rather than lost when the create's result is stored.
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 0);
    QVERIFY(finished);
    QCOMPARE(env.store.offlineTrips().size(), 1);
    QVERIFY(env.store.offlineTrips().first().finishQueued());
    QCOMPARE(env.store.offlineTrips().first().serverTripId(), 77);

    // The next run sends only the finish, never a second create.
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 1);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips")), 1);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips/77/finish")), 1);
    QVERIFY(env.store.offlineTrips().isEmpty());
}

void TestOffline::pendingSyncCount()
{
    Env env;
    QSignalSpy spy(&env.store, &AppStore::pendingSyncCountChanged);
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.queueFuel(QStringLiteral("XYZ9K88"));
    env.queueTrip(QStringLiteral("ABC1D23"), false);
    QCOMPARE(env.store.pendingSyncCount(), 3);
    // One change signal for each item queued.
    QCOMPARE(spy.count(), 3);
}

// A shared device: what another user queued is neither sent by this user (the server would refuse
// it from them) nor counted as this user's; items stored before authors were kept are anyone's.
void TestOffline::otherUsersItemsWaitForThem()
{
    Env env;
    env.loadVehicles();
    // Items queued now carry author 9.
    env.store.setUserId(9);
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.queueTrip(QStringLiteral("ABC1D23"), true);
    // An item from before authors were kept.
    env.store.setUserId(std::nullopt);
    env.queueFuel(QStringLiteral("XYZ9K88"));
    // The record queued with no user signed in has no author.
    QVERIFY(!env.store.offlineQueue().last().authorUserId());
    env.store.setUserId(4);
    env.queueFuel(QStringLiteral("XYZ9K88"));

    // Pending counts user 4's record and the author-less one; user 9's record and trip count as
    // another user's.
    QCOMPARE(env.store.pendingSyncCount(), 2);
    QCOMPARE(env.store.otherUsersPendingCount(), 2);
    // Both the author-less record and user 4's record are sent; user 9's record and trip stay in
    // storage.
    QCOMPARE(runTask(env.store.syncOfflineQueue()), 2);
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 0);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fuel-records")), 2);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/trips")), 0);
    const QList<OfflineFuelRecord> left = env.store.offlineService()->loadQueue();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().authorUserId(), std::optional<int>(9));
    QCOMPARE(env.store.offlineTripService()->loadQueue().size(), 1);
    QCOMPARE(env.store.pendingSyncCount(), 0);
    QCOMPARE(env.store.otherUsersPendingCount(), 2);

    // The author signs in again: their items go.
    env.store.setUserId(9);
    QCOMPARE(env.store.pendingSyncCount(), 2);
    QCOMPARE(runTask(env.store.syncOfflineQueue()), 1);
    QCOMPARE(runTask(env.store.syncOfflineTrips()), 1);
    QCOMPARE(env.store.pendingSyncCount(), 0);
    QCOMPARE(env.store.otherUsersPendingCount(), 0);
}

// ---- refused items, retries, the outbox ---------------------------------------------------------

void TestOffline::sendFailureOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("retry");
    // Retry for no answer, 401, 408, 429 and the 5xx statuses listed; the other 4xx statuses
    // listed are final refusals.
    QTest::newRow("no answer") << 0 << true;
    QTest::newRow("bad request") << 400 << false;
    QTest::newRow("session expired") << 401 << true;
    QTest::newRow("forbidden") << 403 << false;
    QTest::newRow("vehicle gone") << 404 << false;
    QTest::newRow("timeout") << 408 << true;
    QTest::newRow("duplicate") << 409 << false;
    QTest::newRow("too large") << 413 << false;
    QTest::newRow("not an image") << 415 << false;
    QTest::newRow("invalid") << 422 << false;
    QTest::newRow("too many requests") << 429 << true;
    QTest::newRow("server error") << 500 << true;
    QTest::newRow("bad gateway") << 502 << true;
    QTest::newRow("unavailable") << 503 << true;
}

void TestOffline::sendFailureOutcome()
{
    QFETCH(int, status);
    QFETCH(bool, retry);
    QCOMPARE(QueueRetry::classify(status) == QueueRetry::Outcome::Retry, retry);
}

// Items that were never refused keep their stored form; a refused one round-trips its failure.
void TestOffline::failureKeysOnlyWhenFailed()
{
    Env env;
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.queueTrip(QStringLiteral("ABC1D23"), false);
    const OfflineFuelRecord fuel = env.store.offlineQueue().first();
    const OfflineTrip trip = env.store.offlineTrips().first();
    // An item never refused has no failure or failedAt key at all.
    QVERIFY(!fuel.toJson().contains("failure") && !fuel.toJson().contains("failedAt"));
    QVERIFY(!trip.toJson().contains("failure") && !trip.toJson().contains("failedAt"));

    const QDateTime at(QDate(2026, 12, 15), QTime(10, 20));
    const OfflineFuelRecord failed = fuel.withFailure(at, QStringLiteral("Esta nota fiscal ja foi registrada"));
    const Json stored = failed.toJson();
    // failedAt and then failure are appended at the end of the stored form.
    QCOMPARE(QString::fromStdString(stored.dump()).endsWith(
                 QStringLiteral(R"("failedAt":"2026-12-15T10:20:00","failure":"Esta nota fiscal ja foi registrada"})")),
             true);
    QCOMPARE(OfflineFuelRecord::fromJson(stored), failed);
    // withoutFailure gives back the item as it was before it was refused.
    QCOMPARE(OfflineFuelRecord::fromJson(stored).withoutFailure(), fuel);
    const OfflineTrip failedTrip = trip.withFailure(at, QStringLiteral("Veiculo nao encontrado"));
    QCOMPARE(OfflineTrip::fromJson(failedTrip.toJson()), failedTrip);
    QVERIFY(OfflineTrip::fromJson(failedTrip.toJson()).isFailed());
}

void TestOffline::refusedItemWaitsForTheUser_data()
{
    QTest::addColumn<QString>("what");  // fuel | fuelPhoto | trip | tripFinish
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("failed");   // false: a passing trouble, the item waits for a retry

    // Final refusals (409, 415, 404, 422) mark the item failed; 503 and 429 leave it waiting for a
    // retry.
    QTest::newRow("duplicate receipt") << "fuel" << 409 << true;
    QTest::newRow("photo not an image") << "fuelPhoto" << 415 << true;
    QTest::newRow("trip vehicle gone") << "trip" << 404 << true;
    QTest::newRow("trip finish invalid") << "tripFinish" << 422 << true;
    QTest::newRow("server trouble") << "fuel" << 503 << false;
    QTest::newRow("too many requests") << "trip" << 429 << false;
}

// A refused item is marked with the server's message, keeps its photos and no longer goes out,
// while the good items next to it still arrive.
void TestOffline::refusedItemWaitsForTheUser()
{
    QFETCH(QString, what);
    QFETCH(int, status);
    QFETCH(bool, failed);

    Env env;
    env.loadVehicles();
    const QByteArray refusal = QByteArray(R"({"message":"Recusado pelo servidor"})");
    const ScriptedAnswer refused = ScriptedAnswer::json(status, refusal);
    const QString photo = env.photo(QStringLiteral("nfe.jpg"));
    QString path;
    // For fuel rows the refused record is the first of three items, followed by a plain record and
    // a finished trip.
    if (what.startsWith(QLatin1String("fuel"))) {
        env.queueFuel(QStringLiteral("ABC1D23"), photo);
        env.queueFuel(QStringLiteral("XYZ9K88"));
        env.queueTrip(QStringLiteral("ABC1D23"), true);
        path = what == QLatin1String("fuel") ? QStringLiteral("/api/fuel-records") : QStringLiteral("/api/upload");
        // Only the first record's requests are refused.
        env.server.on("POST", path, {refused, ScriptedAnswer::json(200, path == QLatin1String("/api/upload")
                                                                            ? QByteArray(R"({"url":"/files/p.jpg"})")
                                                                            : fuelAnswer(2))});
    } else {
        // For trip rows the trip with the photo comes first, and its route answers every request
        // with the refusal.
        env.queueTrip(QStringLiteral("ABC1D23"), true, photo);
        env.queueFuel(QStringLiteral("XYZ9K88"));
        path = what == QLatin1String("trip") ? QStringLiteral("/api/trips") : QStringLiteral("/api/trips/77/finish");
        env.server.on("POST", path, refused);
    }
    // Id of the refused item, to find it in the outbox.
    const QString refusedId = what.startsWith(QLatin1String("fuel")) ? env.store.offlineQueue().first().clientId()
                                                                    : env.store.offlineTrips().first().clientId();

    runTask(env.store.syncAll(UserRole::driver));

    // The other items arrived.
    QCOMPARE(env.store.pendingSyncCount(), failed ? 0 : 1);
    QCOMPARE(env.store.failedSyncCount(), failed ? 1 : 0);
    const QList<OutboxItem> outbox = env.store.outboxItems();
    // Only the refused item is left in the outbox, whatever its state.
    QCOMPARE(outbox.size(), 1);
    QCOMPARE(outbox.first().clientId, refusedId);
    QCOMPARE(outbox.first().state, failed ? OutboxItem::State::Failed : OutboxItem::State::Waiting);
    QCOMPARE(outbox.first().failure, failed ? std::optional<QString>(QStringLiteral("Recusado pelo servidor"))
                                            : std::optional<QString>());
    QCOMPARE(outbox.first().failedAt.has_value(), failed);
    // Its photo stays with it (a trip already created on the server no longer needs its start photo).
    QCOMPARE(env.files.files.contains(photo), what != QLatin1String("tripFinish"));
    // A retry is scheduled only for a passing trouble; a final refusal waits for the user.
    QCOMPARE(env.store.scheduledRetry().has_value(), !failed);

    // Later runs leave a refused item alone.
    const int before = env.server.count("POST", path);
    runTask(env.store.syncAll(UserRole::driver));
    // The waiting item is sent once more; the failed one is not sent at all.
    QCOMPARE(env.server.count("POST", path) - before, failed ? 0 : 1);

    // It is kept as stored, so a restarted store still knows why.
    if (failed) {
        // A second store over the same preferences and files reads the failure back from storage.
        AppStore restarted{&env.api, &env.connectivity, &env.prefs, &env.files, &env.clock};
        runTask(restarted.syncAll(UserRole::driver)); // reads the stored queues
        QCOMPARE(restarted.failedSyncCount(), 1);
        QCOMPARE(restarted.outboxItems().first().failure, std::optional<QString>(QStringLiteral("Recusado pelo servidor")));
    }
}

void TestOffline::retrySendsTheItemAgain()
{
    Env env;
    env.loadVehicles();
    // The first post is refused with 422, the next is accepted.
    env.server.on("POST", QStringLiteral("/api/fuel-records"),
                  {ScriptedAnswer::json(422, R"({"message":"Litros invalidos"})"), ScriptedAnswer::json(200, fuelAnswer(5))});
    env.queueFuel(QStringLiteral("ABC1D23"));
    const QString id = env.store.offlineQueue().first().clientId();
    runTask(env.store.syncAll(UserRole::driver));
    QCOMPARE(env.store.failedSyncCount(), 1);

    // retryQueued sends the failed item at once, with the same key as before.
    runTask(env.store.retryQueued(id));
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fuel-records")), 2);
    // The same record: the same key.
    const QList<RecordedRequest> posts = env.server.requests("POST", QStringLiteral("/api/fuel-records"));
    QCOMPARE(posts.at(1).header("Idempotency-Key"), id.toUtf8());
    QVERIFY(env.store.outboxItems().isEmpty());
    QVERIFY(env.store.offlineService()->loadQueue().isEmpty());

    // Retrying an id that is no longer queued throws.
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.store.retryQueued(id)));
}

void TestOffline::retryWhileOfflineOnlyClearsTheFailure()
{
    Env env;
    env.loadVehicles();
    env.server.on("POST", QStringLiteral("/api/trips"), ScriptedAnswer::json(404, R"({"message":"Veiculo nao encontrado"})"));
    env.queueTrip(QStringLiteral("ABC1D23"), false);
    runTask(env.store.syncAll(UserRole::driver));
    QCOMPARE(env.store.failedSyncCount(), 1);
    env.report.kinds = {};
    runTask(env.connectivity.init());
    env.server.clearLog();

    // Offline, retry makes no request but clears the failure, so the item is pending again for the
    // next online run.
    runTask(env.store.retryQueued(env.store.offlineTrips().first().clientId()));
    QCOMPARE(env.server.requests().size(), 0);
    QCOMPARE(env.store.failedSyncCount(), 0);
    QCOMPARE(env.store.pendingSyncCount(), 1);
    QVERIFY(!env.store.offlineTripService()->loadQueue().first().isFailed());
}

void TestOffline::discardRemovesItemAndPhotos()
{
    Env env;
    env.loadVehicles();
    const QString invoice = env.photo(QStringLiteral("nfe.jpg"));
    const QString odometer = env.photo(QStringLiteral("km.jpg"));
    const QString start = env.photo(QStringLiteral("km_ini.jpg"));
    env.queueFuel(QStringLiteral("ABC1D23"), invoice, odometer);
    env.queueTrip(QStringLiteral("ABC1D23"), false, start);
    // Every upload is refused with 413, which fails both items, since the trip begins with its
    // start photo upload.
    env.server.on("POST", QStringLiteral("/api/upload"), ScriptedAnswer::json(413, R"({"message":"Arquivo muito grande"})"));
    runTask(env.store.syncAll(UserRole::driver));
    QCOMPARE(env.store.failedSyncCount(), 2);

    // Discarding removes the record from storage along with both its photos.
    runTask(env.store.discardQueued(env.store.offlineQueue().first().clientId()));
    QVERIFY(env.store.offlineService()->loadQueue().isEmpty());
    QVERIFY(!env.files.files.contains(invoice));
    QVERIFY(!env.files.files.contains(odometer));
    // The other item and its photo stay.
    QVERIFY(env.files.files.contains(start));
    QCOMPARE(env.store.outboxItems().size(), 1);

    runTask(env.store.discardQueued(env.store.offlineTrips().first().clientId()));
    QVERIFY(env.store.offlineTripService()->loadQueue().isEmpty());
    QVERIFY(!env.files.files.contains(start));
    QCOMPARE(env.store.failedSyncCount(), 0);
    // Discarding an unknown id throws.
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.store.discardQueued(QStringLiteral("gone"))));
}

void TestOffline::discardLeavesOtherUsersItems()
{
    Env env;
    env.store.setUserId(9);
    env.queueFuel(QStringLiteral("ABC1D23"));
    const QString theirs = env.store.offlineQueue().first().clientId();
    env.store.setUserId(4);
    // The outbox lists only the signed-in user's items.
    QVERIFY(env.store.outboxItems().isEmpty());
    // Another user's item cannot be discarded and stays stored.
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.store.discardQueued(theirs)));
    QCOMPARE(env.store.offlineService()->loadQueue().size(), 1);
}

void TestOffline::outboxListsBothQueues()
{
    Env env;
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.queueTrip(QStringLiteral("XYZ9K88"), false);
    const QList<OutboxItem> items = env.store.outboxItems();
    QCOMPARE(items.size(), 2);
    // Descriptions show the plate and liters for fuel, and the plate with origin and destination
    // for trips.
    QCOMPARE(items.at(0).description, QStringLiteral("Abastecimento ABC1D23 - 40.5 L"));
    QCOMPARE(items.at(0).kind, OutboxItem::Kind::FuelRecord);
    // madeAt is the fake clock's time when the item was queued.
    QCOMPARE(items.at(0).madeAt, env.clock.now());
    QCOMPARE(items.at(1).description, QStringLiteral("Viagem XYZ9K88: Centro -> Porto"));
    QCOMPARE(items.at(1).state, OutboxItem::State::Waiting);
    QCOMPARE(OutboxItem::stateLabel(OutboxItem::State::Waiting), QStringLiteral("aguardando"));

    // While an item is on its way it shows as being sent, and cannot be discarded.
    env.server.setDelay("POST", QStringLiteral("/api/fuel-records"), 50ms);
    QList<OutboxItem::State> seen;
    bool discardRefused = false;
    connect(&env.server, &ScriptedServer::requestReceived, &env.server, [&](const RecordedRequest& r) {
        if (r.path != QLatin1String("/api/fuel-records"))
            return;
        seen.append(env.store.outboxItems().first().state);
        try {
            // The discard runs while the post is in flight and must throw.
            runTask(env.store.discardQueued(env.store.outboxItems().first().clientId));
        } catch (const ApiException&) {
            discardRefused = true;
        }
    });
    runTask(env.store.syncOfflineQueue());
    // The fuel record was seen once, as Sending.
    QCOMPARE(seen, QList<OutboxItem::State>{OutboxItem::State::Sending});
    QVERIFY(discardRefused);
    QCOMPARE(env.store.fuelRecords().size(), 1);
    // The unfinished trip was not part of this fuel-only sync and stays in the outbox.
    QCOMPARE(env.store.outboxItems().size(), 1);
}

// A passing trouble is retried after a wait that doubles up to its ceiling; a run that gets
// everything through forgets the waits.
void TestOffline::waitGrowsWhileSendsFail()
{
    Env env;
    // The first wait is 60 s and the ceiling 200 s.
    env.store.setRetryWaits(60s, 200s);
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.server.on("POST", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(503, "{}"));

    QList<std::chrono::milliseconds> waits;
    for (int i = 0; i < 4; ++i) {
        runTask(env.store.syncAll(UserRole::driver));
        QVERIFY(env.store.scheduledRetry());
        waits.append(*env.store.scheduledRetry());
    }
    // 60 s, doubled to 120 s, then 240 s capped at 200 s, where it stays.
    QCOMPARE(waits, (QList<std::chrono::milliseconds>{60s, 120s, 200s, 200s}));
    QCOMPARE(env.store.pendingSyncCount(), 1);

    env.server.on("POST", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(200, fuelAnswer(1)));
    runTask(env.store.syncAll(UserRole::driver));
    // A run that sends everything leaves no retry scheduled.
    QVERIFY(!env.store.scheduledRetry());
    QCOMPARE(env.store.pendingSyncCount(), 0);

    // The next trouble starts again from the first wait.
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.server.on("POST", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(500, "{}"));
    runTask(env.store.syncAll(UserRole::driver));
    QCOMPARE(env.store.scheduledRetry(), std::optional<std::chrono::milliseconds>(60s));
}

void TestOffline::scheduledRetrySends()
{
    Env env;
    // 1 ms waits let the scheduled run come almost at once.
    env.store.setRetryWaits(1ms, 1ms);
    env.loadVehicles();
    env.queueFuel(QStringLiteral("ABC1D23"));
    env.server.on("POST", QStringLiteral("/api/fuel-records"),
                  {ScriptedAnswer::json(429, "{}"), ScriptedAnswer::json(200, fuelAnswer(1))});
    // Nobody asks again: the scheduled retry sends it.
    runTask(env.store.syncAll(UserRole::driver));
    // QTRY_COMPARE keeps the event loop turning until the scheduled run has emptied the queue or
    // the macro's timeout passes.
    QTRY_COMPARE(env.store.pendingSyncCount(), 0);
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fuel-records")), 2);
    // isSyncing also settles back to false after the scheduled run.
    QTRY_VERIFY(!env.store.isSyncing());
}

// A core application without a GUI is enough for these tests.
QTEST_GUILESS_MAIN(TestOffline)
#include "tst_offline.moc"
