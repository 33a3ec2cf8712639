// Trip tracking: the point payload, the one sender with its retry classes, the journal on the
// device (restart, cap, damage), start/stop/restore and the flush before finishing, through a real
// store over the scripted server and a fake location facility.

#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/location_service.h"
#include "data/store/app_store.h"
#include "data/trip_tracking_service.h"
#include "fake_file_system.h"
#include "fake_location_source.h"
#include "fake_platform.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Health = TripTrackingService::Health;

namespace {

const QString kKey = QStringLiteral("veloma_active_tracking_trip");

Json parse(const QByteArray& bytes)
{
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

QString pointPath(int trip)
{
    return QStringLiteral("/api/trips/%1/tracking/point").arg(trip);
}

QList<double> latitudes(const QList<RecordedRequest>& requests)
{
    QList<double> list;
    for (const RecordedRequest& r : requests)
        list << parse(r.body)["latitude"].get<double>();
    return list;
}

QList<QByteArray> keys(const QList<RecordedRequest>& requests)
{
    QList<QByteArray> list;
    for (const RecordedRequest& r : requests)
        list << r.header("Idempotency-Key");
    return list;
}

struct Env
{
    ScriptedServer server;
    QNetworkAccessManager network;
    ApiService api{&network, server.baseUrl()};
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("probe.test")};
    FakePreferencesStore prefs;
    FakeFileSystem files;
    FakeLocationSource source;
    LocationService location{&source};
    LocationService noLocation{nullptr};
    // The store only loads the trips a restore is given.
    std::unique_ptr<AppStore> store;
    std::unique_ptr<TripTrackingService> service;
    int pushed = 0;

    Env()
    {
        api.setToken(QStringLiteral("t"));
        // A 401 reaches the service only after the refresh failed.
        api.setOnUnauthorized([]() -> QCoro::Task<bool> { co_return false; });
        connectivity.setProbeSpacing(0ms);
        server.setFallback(ScriptedAnswer::empty(204));
        makeStore();
    }

    void makeStore(LocationService* gps = nullptr)
    {
        service.reset();
        store = std::make_unique<AppStore>(&api, &connectivity, &prefs, &files, &clock);
        service = std::make_unique<TripTrackingService>(&api, &connectivity, gps ? gps : &location, &prefs, &files,
                                                        &clock);
        tracking()->setRetryDelay(10ms);
    }

    // Another run of the application over the same device.
    void restart()
    {
        service.reset();
        store.reset();
        makeStore();
    }

    TripTrackingService* tracking() { return service.get(); }

    void start(int trip) { runTask(tracking()->start(trip)); }

    // A position 111 m north of the previous one (beyond the 25 m filter).
    void drive()
    {
        ++pushed;
        QVERIFY(source.push(pushed / 1000.0, -46.6, clock.now().addSecs(pushed)));
    }

    void goOffline()
    {
        report.kinds = {};
        runTask(connectivity.init());
        QVERIFY(!connectivity.isOnline());
    }

    void goOnline() { report.report({InterfaceKind::WiFi}); }

    QList<RecordedRequest> points(int trip) const { return server.requests("POST", pointPath(trip)); }
};

} // namespace

class TestTripTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void payload_data();
    void payload();
    void offlineStretchSentOnReconnection();
    void retryClasses_data();
    void retryClasses();
    void retryWaitsFollowTheQueuePolicy();
    void pointsWaitForTheirAuthor();
    void capDropsOldest();
    void restartSendsJournalOnceToOwnTrips();
    void damagedJournal_data();
    void damagedJournal();
    void journalHealsAfterFailedWrites();
    void stopKeepsWaitingPoints();
    void restore_data();
    void restore();
    void start_data();
    void start();
    void newPointTriesAgainDuringRetryWait();
    void noFixIsToldApartFromNoConnection();
    void flushTrip_data();
    void flushTrip();
    void flushWaitsForRunningSend();
    void disposeAndDestroyDuringSend();
};

// ---- payload ------------------------------------------------------------------------------------

void TestTripTracking::payload_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVariant>("speed"); // m/s; null = not given
    QTest::addColumn<QVariant>("accuracy");
    QTest::addColumn<QVariant>("heading");
    QTest::addColumn<QByteArray>("expected"); // without recordedAt

    QTest::newRow("every value") << QVariant(10.0) << QVariant(5.0) << QVariant(90.0)
                                 << QByteArray(R"({"latitude":-23.5,"longitude":-46.6,"speedKmh":36.0,"accuracy":5.0,"bearing":90.0})");
    QTest::newRow("negative speed") << QVariant(-3.0) << QVariant(5.0) << QVariant(90.0)
                                    << QByteArray(R"({"latitude":-23.5,"longitude":-46.6,"speedKmh":0.0,"accuracy":5.0,"bearing":90.0})");
    QTest::newRow("400 km/h") << QVariant(400.0 / 3.6) << QVariant(5.0) << QVariant(90.0)
                              << QByteArray(R"({"latitude":-23.5,"longitude":-46.6,"speedKmh":300.0,"accuracy":5.0,"bearing":90.0})");
    QTest::newRow("NaN speed") << QVariant(nan) << QVariant(5.0) << QVariant(90.0)
                               << QByteArray(R"({"latitude":-23.5,"longitude":-46.6,"accuracy":5.0,"bearing":90.0})");
    QTest::newRow("only coordinates") << QVariant() << QVariant(nan) << QVariant()
                                      << QByteArray(R"({"latitude":-23.5,"longitude":-46.6})");
}

void TestTripTracking::payload()
{
    QFETCH(QVariant, speed);
    QFETCH(QVariant, accuracy);
    QFETCH(QVariant, heading);
    QFETCH(QByteArray, expected);

    Env env;
    env.start(5);
    GeoFix fix;
    fix.latitude = -23.5;
    fix.longitude = -46.6;
    if (speed.isValid())
        fix.speedMetresPerSecond = speed.toDouble();
    if (accuracy.isValid())
        fix.accuracyMetres = accuracy.toDouble();
    if (heading.isValid())
        fix.headingDegrees = heading.toDouble();
    fix.timestamp = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), Qt::OffsetFromUTC, -3 * 3600);
    QVERIFY(env.source.push(fix));
    QCOMPARE(env.tracking()->lastPointAt(), fix.timestamp);
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);

    const QList<RecordedRequest> sent = env.points(5);
    QCOMPARE(sent.size(), 1);
    QVERIFY(!sent.first().header("Idempotency-Key").isEmpty());
    Json body = parse(sent.first().body);
    const QString recordedAt = QString::fromStdString(body["recordedAt"].get<std::string>());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                 .match(recordedAt)
                 .hasMatch(),
             qPrintable(recordedAt));
    QCOMPARE(QDateTime::fromString(recordedAt, Qt::ISODate), fix.timestamp);
    // The key order is part of the contract: recordedAt comes last.
    QCOMPARE(QString::fromStdString(std::prev(body.end()).key()), QStringLiteral("recordedAt"));
    body.erase("recordedAt");
    QCOMPARE(QByteArray::fromStdString(body.dump()), QByteArray::fromStdString(parse(expected).dump()));
}

// ---- sending ------------------------------------------------------------------------------------

void TestTripTracking::offlineStretchSentOnReconnection()
{
    Env env;
    env.goOffline();
    env.start(5);
    for (int i = 0; i < 4; ++i)
        env.drive();
    QCOMPARE(env.tracking()->bufferedCount(), 4);
    QCOMPARE(env.tracking()->bufferedCount(5), 4);
    QCOMPARE(env.tracking()->health(), Health::Buffering);
    QCOMPARE(env.points(5).size(), 0);

    // No new position: the connection alone sends the backlog, oldest first.
    env.goOnline();
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.002, 0.003, 0.004}));
    QCOMPARE(env.tracking()->health(), Health::Live);
}

void TestTripTracking::retryClasses_data()
{
    QTest::addColumn<ScriptedAnswer>("failure");
    QTest::addColumn<QString>("outcome"); // kept | dropped | late | tripGone

    QTest::newRow("no answer") << ScriptedAnswer::empty(201).withDelay(3s) << "kept";
    // 401/403 reach the service after the refresh failed (no answer, a locked keychain): the
    // points wait for a session that can send them.
    for (int status : {401, 403, 408, 429, 500, 503})
        QTest::addRow("%d", status) << ScriptedAnswer::json(status, "{}") << "kept";
    for (int status : {400, 422})
        QTest::addRow("%d", status) << ScriptedAnswer::json(status, "{}") << "dropped";
    QTest::newRow("409") << ScriptedAnswer::json(409, "{}") << "late";
    QTest::newRow("404") << ScriptedAnswer::json(404, "{}") << "tripGone";
}

void TestTripTracking::retryClasses()
{
    QFETCH(ScriptedAnswer, failure);
    QFETCH(QString, outcome);

    Env env;
    const bool missed = failure.delay > 0ms;
    if (missed) {
        // The short limit governs only the attempt the server is meant to miss; the retry waits
        // for a fresh connection, after the limit is back to normal.
        env.api.setRequestTimeout(600ms);
        env.tracking()->setRetryDelay(1h);
    }
    env.goOffline();
    env.start(5);
    env.drive();
    env.drive();
    if (outcome == QLatin1String("kept") || outcome == QLatin1String("late"))
        env.server.on("POST", pointPath(5), {failure, ScriptedAnswer::empty(201)});
    else
        env.server.on("POST", pointPath(5), failure);
    env.goOnline();
    if (missed) {
        QTRY_COMPARE_WITH_TIMEOUT(env.points(5).size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(env.tracking()->health(), Health::Buffering, 30000);
        env.api.setRequestTimeout(ApiService::kRequestTimeout);
        env.goOffline();
        env.goOnline();
    }
    QTRY_COMPARE_WITH_TIMEOUT(env.tracking()->bufferedCount(), 0, 30000);

    const QList<RecordedRequest> sent = env.points(5);
    const QList<QByteArray> k = keys(sent);
    if (outcome == QLatin1String("kept")) {
        // The first point is resent, with the same key and body, before the second goes.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(k[0], k[1]);
        QCOMPARE(sent[0].body, sent[1].body);
        QVERIFY(k[2] != k[0]);
        QCOMPARE(latitudes(sent), (QList<double>{0.001, 0.001, 0.002}));
    } else if (outcome == QLatin1String("dropped")) {
        QCOMPARE(sent.size(), 2);
        QVERIFY(k[0] != k[1]);
        QCOMPARE(env.tracking()->activeTripId(), std::optional<int>(5));
    } else if (outcome == QLatin1String("late")) {
        // Outside the finished trip's window: that point alone is refused; the next one is still
        // offered (it may lie inside), and tracking of the finished trip ends.
        QCOMPARE(latitudes(sent), (QList<double>{0.001, 0.002}));
        QCOMPARE(env.tracking()->activeTripId(), std::nullopt);
        QVERIFY(!env.source.updating);
    } else {
        // The trip was finished elsewhere: its other point goes too, and so does its tracking.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(env.tracking()->activeTripId(), std::nullopt);
        QCOMPARE(env.tracking()->health(), Health::Off);
        QVERIFY(!env.prefs.contains(kKey));
        QVERIFY(!env.source.updating);
    }
}

void TestTripTracking::retryWaitsFollowTheQueuePolicy()
{
    // The server keeps failing; each flush is one more failed attempt. The waits double from the
    // first one up to the queues' cap (20 times the first) and start over once a point goes.
    Env env;
    env.tracking()->setRetryDelay(1h);
    env.server.on("POST", pointPath(5), ScriptedAnswer::json(503, "{}"));
    env.start(5);
    env.drive();
    QTRY_COMPARE(env.tracking()->health(), Health::Buffering);
    QList<qint64> hours{std::chrono::duration_cast<std::chrono::hours>(env.tracking()->retryWait()).count()};
    for (int i = 0; i < 6; ++i) {
        QVERIFY(!runTask(env.tracking()->flushTrip(5)));
        hours << std::chrono::duration_cast<std::chrono::hours>(env.tracking()->retryWait()).count();
    }
    QCOMPARE(hours, (QList<qint64>{1, 2, 4, 8, 16, 20, 20}));

    env.server.on("POST", pointPath(5), {ScriptedAnswer::empty(201), ScriptedAnswer::json(503, "{}")});
    QVERIFY(runTask(env.tracking()->flushTrip(5)));
    env.drive();
    QTRY_COMPARE(env.points(5).size(), 9);
    QTRY_COMPARE(env.tracking()->health(), Health::Buffering);
    QCOMPARE(env.tracking()->retryWait(), std::chrono::milliseconds(1h));
}

void TestTripTracking::pointsWaitForTheirAuthor()
{
    Env env;
    env.tracking()->setUserId(1);
    env.goOffline();
    env.start(5);
    env.drive();
    env.drive();

    // Another driver signs in on the device: only that driver's own points go (oldest first, so
    // the first user's would have gone before them).
    env.restart();
    env.tracking()->setUserId(2);
    QCOMPARE(env.tracking()->bufferedCount(5), 2);
    env.start(6);
    env.drive();
    env.goOnline();
    QTRY_COMPARE(env.points(6).size(), 1);
    QTRY_COMPARE(env.tracking()->bufferedCount(6), 0);
    QCOMPARE(env.points(5).size(), 0);
    QCOMPARE(env.tracking()->pendingPointCount(5), 2);

    // The author's next session sends them.
    env.restart();
    QVERIFY(env.points(5).isEmpty());
    env.tracking()->setUserId(1);
    QTRY_COMPARE(env.tracking()->pendingPointCount(5), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.002}));
}

void TestTripTracking::capDropsOldest()
{
    Env env;
    env.tracking()->setBufferCap(3);
    env.goOffline();
    env.start(5);
    for (int i = 0; i < 5; ++i)
        env.drive();
    QCOMPARE(env.tracking()->bufferedCount(), 3);

    env.restart();
    env.tracking()->setBufferCap(3);
    QCOMPARE(env.tracking()->bufferedCount(), 3);
    env.goOnline();
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.003, 0.004, 0.005}));
}

void TestTripTracking::restartSendsJournalOnceToOwnTrips()
{
    Env env;
    env.goOffline();
    env.start(5);
    for (int i = 0; i < 3; ++i)
        env.drive();
    env.start(6);
    env.drive();
    env.drive();

    env.restart();
    QCOMPARE(env.tracking()->bufferedCount(5), 3);
    QCOMPARE(env.tracking()->bufferedCount(6), 2);
    env.goOnline();
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.002, 0.003}));
    QCOMPARE(latitudes(env.points(6)), (QList<double>{0.004, 0.005}));

    // Nothing of it is left for a later run.
    env.restart();
    QCOMPARE(env.tracking()->bufferedCount(), 0);
    QTest::qWait(50);
    QCOMPARE(env.points(5).size() + env.points(6).size(), 5);
}

void TestTripTracking::damagedJournal_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("readable"); // points read back
    QTest::addColumn<bool>("keptAside");

    QTest::newRow("torn last line") << "torn" << 2 << false;
    QTest::newRow("damaged line") << "garbage" << 2 << true;
    QTest::newRow("unreadable file") << "unreadable" << 0 << true;
}

void TestTripTracking::damagedJournal()
{
    QFETCH(QString, damage);
    QFETCH(int, readable);
    QFETCH(bool, keptAside);

    Env env;
    env.goOffline();
    env.start(5);
    env.drive();
    env.drive();
    const QString path = env.tracking()->journalPath();
    env.service.reset();

    const QByteArray original = env.files.files.value(path);
    if (damage == QLatin1String("torn"))
        env.files.files[path] += R"({"key":"cut","tripId":5,"po)";
    else if (damage == QLatin1String("garbage"))
        env.files.files[path] = "not a line\n" + original;
    else
        env.files.unreadable.insert(path);
    const QByteArray damaged = env.files.files.value(path);

    env.makeStore();
    QCOMPARE(env.tracking()->bufferedCount(), readable);
    QStringList aside;
    for (auto it = env.files.files.cbegin(); it != env.files.files.cend(); ++it) {
        if (it.key().startsWith(path) && it.key().endsWith(QLatin1String(".bad"))) {
            aside << it.key();
            QCOMPARE(it.value(), damaged);
        }
    }
    QCOMPARE(aside.size(), keptAside ? 1 : 0);

    // The journal goes on cleanly: a new point and a restart read back every point.
    env.start(5);
    env.drive();
    env.restart();
    QCOMPARE(env.tracking()->bufferedCount(), readable + 1);
}

void TestTripTracking::journalHealsAfterFailedWrites()
{
    Env env;
    env.goOffline();
    env.start(5);
    env.files.failWrites = true; // a full disk
    env.drive();
    env.drive();
    QCOMPARE(env.tracking()->bufferedCount(), 2);
    env.files.failWrites = false;
    env.drive();
    env.restart();
    QCOMPARE(env.tracking()->bufferedCount(), 3);
}

// ---- start, stop, restore -----------------------------------------------------------------------

void TestTripTracking::stopKeepsWaitingPoints()
{
    Env env;
    env.goOffline();
    env.start(5);
    env.drive();
    env.drive();
    QSignalSpy changed(env.tracking(), &TripTrackingService::changed);

    runTask(env.tracking()->stop());
    QCOMPARE(env.tracking()->activeTripId(), std::nullopt);
    QVERIFY(!env.prefs.contains(kKey));
    QVERIFY(!env.source.updating);
    QVERIFY(changed.count() >= 1);
    const QList<RecordedRequest> stops = env.server.requests("POST", "/api/trips/5/tracking/stop");
    QCOMPARE(stops.size(), 1);
    QCOMPARE(stops.first().body, QByteArray(R"({"reason":"TRIP_FINISHED"})"));
    QCOMPARE(env.tracking()->bufferedCount(5), 2);

    env.goOnline();
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.002}));
}

void TestTripTracking::restore_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("trips");
    QTest::addColumn<bool>("tracked");

    QTest::newRow("trip in progress") << QVariant(7) << QByteArray(R"([{"id":7,"status":"IN_PROGRESS"}])") << true;
    QTest::newRow("trip finished") << QVariant(7) << QByteArray(R"([{"id":7,"status":"FINISHED","endKm":120}])")
                                   << false;
    QTest::newRow("trip not listed") << QVariant(7) << QByteArray(R"([{"id":8,"status":"IN_PROGRESS"}])") << false;
    QTest::newRow("trips not loaded") << QVariant(7) << QByteArray("[]") << true;
    QTest::newRow("no stored trip") << QVariant() << QByteArray(R"([{"id":7,"status":"IN_PROGRESS"}])") << false;
}

void TestTripTracking::restore()
{
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, trips);
    QFETCH(bool, tracked);

    Env env;
    if (stored.isValid())
        env.prefs.setInt(kKey, stored.toInt());
    env.server.on("GET", "/api/trips", ScriptedAnswer::json(200, trips));
    env.store->setTrackingRestore([] {});
    runTask(env.store->initialize(UserRole::driver, 3));

    runTask(env.tracking()->restore(env.store->trips()));
    QCOMPARE(env.tracking()->activeTripId(), tracked ? std::optional<int>(7) : std::nullopt);
    QCOMPARE(env.source.updating, tracked);
    QCOMPARE(env.prefs.contains(kKey), tracked);
    QCOMPARE(env.tracking()->health(), tracked ? Health::Live : Health::Off);
    QCOMPARE(env.server.count("POST", "/api/trips/7/tracking/start"), 0);
}

void TestTripTracking::start_data()
{
    QTest::addColumn<QString>("gps"); // granted | off | none
    QTest::addColumn<int>("startStatus");
    QTest::addColumn<Health>("health");
    QTest::addColumn<bool>("tracked");

    QTest::newRow("positions flow") << "granted" << 204 << Health::Live << true;
    QTest::newRow("start notice fails") << "granted" << 500 << Health::Live << true;
    QTest::newRow("location switched off") << "off" << 204 << Health::NoPermission << true;
    QTest::newRow("no location facility") << "none" << 204 << Health::NoLocation << true;
    QTest::newRow("trip not in progress") << "granted" << 409 << Health::Off << false;
}

void TestTripTracking::start()
{
    QFETCH(QString, gps);
    QFETCH(int, startStatus);
    QFETCH(Health, health);
    QFETCH(bool, tracked);

    Env env;
    if (gps == QLatin1String("none"))
        env.makeStore(&env.noLocation);
    env.source.serviceEnabled = gps != QLatin1String("off");
    env.server.on("POST", "/api/trips/5/tracking/start", ScriptedAnswer::json(startStatus, "{}"));

    env.start(5);
    const QList<RecordedRequest> starts = env.server.requests("POST", "/api/trips/5/tracking/start");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().body, QByteArray(R"({"reason":"TRIP_STARTED"})"));
    QCOMPARE(env.tracking()->health(), health);
    QCOMPARE(env.tracking()->activeTripId(), tracked ? std::optional<int>(5) : std::nullopt);
    QCOMPARE(env.prefs.getInt(kKey), tracked ? std::optional<qint64>(5) : std::nullopt);
    QCOMPARE(env.source.updating, health == Health::Live);
    env.source.push(-23.5, -46.6);
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(env.points(5).size(), health == Health::Live ? 1 : 0);
}

void TestTripTracking::noFixIsToldApartFromNoConnection()
{
    Env env;
    env.tracking()->setNoFixAfter(200ms);
    env.start(5);
    env.drive();
    QVERIFY(!env.tracking()->noRecentFix());
    // A tunnel: no fix at all for a while; the connection is fine.
    QTRY_VERIFY_WITH_TIMEOUT(env.tracking()->noRecentFix(), 30000);
    QCOMPARE(env.tracking()->health(), Health::Live);
    QVERIFY(!TripTrackingService::noRecentFixText().isEmpty());

    // A fix while standing still (inside the 25 m filter: no new point) is a fix all the same.
    QSignalSpy changed(env.tracking(), &TripTrackingService::changed);
    QVERIFY(env.source.push(env.pushed / 1000.0 + 0.00005, -46.6, env.clock.now()));
    QVERIFY(!env.tracking()->noRecentFix());
    QCOMPARE(changed.count(), 1);
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(env.points(5).size(), 1);

    // Without a connection and without a fix, both are said.
    env.goOffline();
    QCOMPARE(env.tracking()->health(), Health::Buffering);
    QTRY_VERIFY_WITH_TIMEOUT(env.tracking()->noRecentFix(), 30000);
    QCOMPARE(env.tracking()->health(), Health::Buffering);

    runTask(env.tracking()->stop());
    QVERIFY(!env.tracking()->noRecentFix());
}

// ---- flush before finishing ---------------------------------------------------------------------

void TestTripTracking::newPointTriesAgainDuringRetryWait()
{
    Env env;
    env.tracking()->setRetryDelay(1h);
    env.server.on("POST", pointPath(5), {ScriptedAnswer::json(503, "{}"), ScriptedAnswer::empty(201)});
    env.start(5);
    env.drive();
    QTRY_COMPARE(env.tracking()->health(), Health::Buffering);
    // The vehicle moves on: its next point does not wait out the hour.
    env.drive();
    QTRY_COMPARE(env.tracking()->bufferedCount(), 0);
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.001, 0.002}));
    QCOMPARE(env.tracking()->health(), Health::Live);
}

void TestTripTracking::flushTrip_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("requests");

    QTest::newRow("accepted") << 201 << true << 0 << 4;
    QTest::newRow("server still failing") << 500 << false << 3 << 2;
    // Each waiting point is offered and refused on its own (it may have lain inside the window).
    QTest::newRow("trip finished elsewhere") << 409 << true << 0 << 4;
}

void TestTripTracking::flushTrip()
{
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(int, left);
    QFETCH(int, requests);

    // The first point fails and holds the sender back for a long while; two more, recorded while it
    // was on its way, wait behind it (the vehicle then stands still: no new point tries again).
    Env env;
    env.tracking()->setRetryDelay(1h);
    env.server.on("POST", pointPath(5), {ScriptedAnswer::json(503, "{}"), ScriptedAnswer::json(status, "{}")});
    env.start(5);
    env.drive();
    env.drive();
    env.drive();
    QTRY_COMPARE(env.tracking()->health(), Health::Buffering);
    QCOMPARE(env.points(5).size(), 1);

    QCOMPARE(runTask(env.tracking()->flushTrip(5)), result);
    QCOMPARE(env.tracking()->pendingPointCount(5), left);
    const QList<RecordedRequest> sent = env.points(5);
    QCOMPARE(sent.size(), requests);
    QCOMPARE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    if (status == 201)
        QCOMPARE(latitudes(sent), (QList<double>{0.001, 0.001, 0.002, 0.003}));
}

void TestTripTracking::flushWaitsForRunningSend()
{
    Env env;
    env.server.setDelay("POST", pointPath(5), 200ms);
    env.start(5);
    env.drive(); // on its way
    env.drive();
    QVERIFY(runTask(env.tracking()->flushTrip(5)));
    QCOMPARE(env.tracking()->bufferedCount(5), 0);
    // The point in flight was not sent a second time beside it.
    QCOMPARE(latitudes(env.points(5)), (QList<double>{0.001, 0.002}));
}

void TestTripTracking::disposeAndDestroyDuringSend()
{
    Env env;
    env.server.setDelay("POST", pointPath(5), 100ms);
    env.start(5);
    env.drive();
    QTRY_COMPARE(env.points(5).size(), 1);
    env.tracking()->dispose();
    QCOMPARE(env.tracking()->activeTripId(), std::optional<int>(5));
    QVERIFY(env.prefs.contains(kKey));
    QVERIFY(!env.source.updating);
    env.service.reset();
    QTest::qWait(300);
    // The answer arrived for a service that is gone; the journal still holds the point.
    env.makeStore();
    QCOMPARE(env.tracking()->bufferedCount(5), 1);
}

QTEST_MAIN(TestTripTracking)
#include "tst_trip_tracking.moc"
