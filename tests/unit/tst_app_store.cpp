// The application store: loads by role with the cache fallback, the notification poll, and the
// server operations, against the scripted server.

#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/store/compliance_area.h"
#include "data/store/maintenance_area.h"
#include "data/connectivity_service.h"
#include "data/local_storage_service.h"
#include "fake_file_system.h"
#include "fake_platform.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

Json parse(const QByteArray& bytes)
{
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

QStringList keysOf(const QByteArray& body)
{
    QStringList keys;
    const Json json = parse(body);
    for (auto it = json.begin(); it != json.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Shared fixture for every test: a scripted server, a real network manager, the API client pointed
// at the server, the connectivity service with its reports, preferences, files and clock, and the
// store. Members are built in declaration order, so each pointer handed to a later member refers
// to one already constructed; the store comes last because it takes five of them.
struct Env
{
    ScriptedServer server;
    QNetworkAccessManager network;
    // Built after `server`, so the base URL it reads is already set; the store's requests all go
    // to the scripted server.
    ApiService api{&network, server.baseUrl()};
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    // The connectivity service reads its state from the interface report, the resolver and the
    // clock, all owned here, so a test can switch the network off or on by editing `report` and
    // advancing `clock`.
    ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("probe.test")};
    FakePreferencesStore prefs;
    FakeFileSystem files;
    // Held through a unique_ptr so a test can drop the store and build a fresh one over the same
    // services, as markNotificationsRead does.
    std::unique_ptr<AppStore> store = std::make_unique<AppStore>(&api, &connectivity, &prefs, &files, &clock);

    Env()
    {
        // The token is set before any store call, so every request in every test is sent with it.
        api.setToken(QStringLiteral("t"));
        store->setUserId(7); // whose lists are cached ("..._user_7")
    }

    // The vehicle list the operations find plates in.
    void withVehicles()
    {
        // The second vehicle has a plate but no id, so operation tests can tell "plate not listed"
        // apart from "plate listed without an id".
        server.on("GET", QStringLiteral("/api/vehicles"),
                  ScriptedAnswer::json(200, R"([{"id":10,"plate":"ABC1D23"},{"plate":"NOID000"}])"));
        // An administrator initialize loads every list, vehicles included. Clearing the log
        // afterwards leaves only the requests that the operation under test sends.
        runTask(store->initialize(UserRole::admin, std::nullopt));
        server.clearLog();
    }

    void goOffline()
    {
        // An empty set of interface kinds followed by a fresh init leaves the service offline; the
        // poll and dispose tests depend on this to check that nothing is sent.
        report.kinds = {};
        runTask(connectivity.init());
    }
};

} // namespace

// Qt Test driver: each slot ending in _data fills a table of rows, and the slot of the same name
// without it runs once per row, reading the columns with QFETCH.
class TestAppStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cachedLoad_data();
    void cachedLoad();
    void vehiclePages_data();
    void vehiclePages();
    void vehiclePageFailureKeepsList();
    void listsHoldEveryOpenRecordBeyondTheNewestPage_data();
    void listsHoldEveryOpenRecordBeyondTheNewestPage();
    void initializeLoadsByRole_data();
    void initializeLoadsByRole();
    void initializeRefusedSession_data();
    void initializeRefusedSession();
    void refreshOperationsPassesRefusal();
    void documentsSwallowRefusal();
    void poll_data();
    void poll();
    void connectionBackStartsSync();
    void markNotificationsRead_data();
    void markNotificationsRead();
    void disposeStopsEverything();

    void operationBodies_data();
    void operationBodies();
    void vehicleNotFound_data();
    void vehicleNotFound();
    void failingRequestLeavesLists();
    void markFinePaidNotListed();
    void deactivateUnknownVehicle();
    void linkDriverNull();
    void createDriverWithUserFailsAtUser();
    void createDriverWithUserRetryReusesTheDriver();
    void estimateRouteKm_data();
    void estimateRouteKm();
    void uploadPhotoNonApiFailure();
    void offlineQueueWriteFailure_data();
    void offlineQueueWriteFailure();
};

// ---- loads --------------------------------------------------------------------------------------

void TestAppStore::cachedLoad_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cacheKey");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("answer"); // array | paged | noContent | error | drop | badRecord
    QTest::addColumn<bool>("preloaded");
    QTest::addColumn<int>("expected"); // list size afterwards (1 = server's, 2 = cache's, 3 = preloaded)

    struct List
    {
        const char* name;
        const char* path;
        const char* key;
        const char* record;
    };
    // One entry per cached list: its endpoint, the preference key its cache is kept under, and one
    // record that parses into that list's type.
    const List lists[] = {
        {"vehicles", "/api/vehicles", "veloma_cache_vehicles_user_7", R"({"id":1,"plate":"A"})"},
        {"drivers", "/api/drivers", "veloma_cache_drivers_user_7", R"({"id":1,"name":"Ana"})"},
        {"fuelRecords", "/api/fuel-records", "veloma_cache_fuel_records_user_7", R"({"id":1})"},
        {"trips", "/api/trips", "veloma_cache_trips_user_7", R"({"id":1})"},
        {"fines", "/api/fines", "veloma_cache_fines_user_7", R"({"id":1})"},
        {"schedules", "/api/schedules", "veloma_cache_schedules_user_7", R"({"id":1})"},
    };
    // Each list gets a row for every server answer. The expected size says which source filled the
    // list: 1 is the server's one record, 2 is the cache's two, 3 is the earlier preloaded three
    // and 0 is an emptied list.
    for (const List& l : lists) {
        auto row = [&](const char* answer, bool preloaded, int expected) {
            QTest::addRow("%s %s%s", l.name, answer, preloaded ? " (list filled)" : "")
                << QString::fromLatin1(l.name) << QString::fromLatin1(l.path) << QString::fromLatin1(l.key)
                << QByteArray(l.record) << QString::fromLatin1(answer) << preloaded << expected;
        };
        row("array", false, 1);
        if (QByteArray(l.name) != "schedules") { // schedules are a plain array only
            row("paged", false, 1);
            // A 200 answer that is an object without a content array counts as a successful load
            // of no records, so the list ends up empty and an empty array is cached.
            row("noContent", false, 0);
        }
        row("error", false, 2);
        row("drop", false, 2);
        // badRecord answers 200 with an id given as text. The store treats the whole load as
        // failed, so the cache's two records fill the list.
        row("badRecord", false, 2);
        // A dropped connection after a successful load keeps the three records already listed
        // rather than the two in the cache. The cache is used only when the list is empty.
        row("drop", true, 3);
    }
}

// For each list, answer one load in the chosen way, then check both the list size and what the
// preference cache holds afterwards.
void TestAppStore::cachedLoad()
{
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(QString, cacheKey);
    QFETCH(QByteArray, record);
    QFETCH(QString, answer);
    QFETCH(bool, preloaded);
    QFETCH(int, expected);

    Env env;
    // Maps the row's list name to the matching accessor. Schedules are read through the
    // maintenance area instead of from the store directly, so they are the fallthrough case.
    auto size = [&]() -> int {
        const AppStore& s = *env.store;
        if (list == QLatin1String("vehicles"))
            return int(s.vehicles().size());
        if (list == QLatin1String("drivers"))
            return int(s.drivers().size());
        if (list == QLatin1String("fuelRecords"))
            return int(s.fuelRecords().size());
        if (list == QLatin1String("trips"))
            return int(s.trips().size());
        if (list == QLatin1String("fines"))
            return int(s.fines().size());
        return int(s.maintenance()->schedules().size());
    };

    // The preloaded rows first run a successful initialize with three records. This shows that a
    // failed reload keeps what is listed instead of replacing it with the cache.
    if (preloaded) {
        const QByteArray three = "[" + record + "," + record + "," + record + "]";
        env.server.on("GET", path, ScriptedAnswer::json(200, three));
        runTask(env.store->initialize(UserRole::admin, std::nullopt));
        QCOMPARE(size(), 3);
    }
    // Two records in the cache, so that a cache fill is told apart from the server's one.
    const QString cached = QString::fromUtf8("[" + record + "," + record + "]");
    env.prefs.setString(cacheKey, cached);

    // Scripts the second initialize. The final else branch is the badRecord answer.
    if (answer == QLatin1String("array"))
        env.server.on("GET", path, ScriptedAnswer::json(200, "[" + record + "]"));
    else if (answer == QLatin1String("paged"))
        env.server.on("GET", path, ScriptedAnswer::json(200, R"({"content":[)" + record + R"(],"totalElements":1})"));
    else if (answer == QLatin1String("noContent"))
        env.server.on("GET", path, ScriptedAnswer::json(200, R"({"items":[1,2]})"));
    else if (answer == QLatin1String("error"))
        env.server.on("GET", path, ScriptedAnswer::json(500, R"({"message":"falha"})"));
    else if (answer == QLatin1String("drop"))
        env.server.on("GET", path, ScriptedAnswer::dropped());
    else
        env.server.on("GET", path, ScriptedAnswer::json(200, R"([{"id":"one"}])"));

    runTask(env.store->initialize(UserRole::admin, std::nullopt));
    QCOMPARE(size(), expected);

    // A missing key reads as an empty string. That only matters on the success path, where the key
    // is always written.
    const QString stored = env.prefs.getString(cacheKey).value_or(QString());
    // On success the cache is rewritten from the list. For the noContent row that is an empty
    // array, so the parsed size is 0 and matches expected.
    if (expected <= 1) {
        // Written on success: the list as it now is.
        QCOMPARE(int(parse(stored.toUtf8()).size()), expected);
    } else {
        QCOMPARE(stored, cached); // failures never touch the cache
    }
}

namespace {

// One page of the vehicles the server lists, plates numbered from `first`.
QByteArray vehicles(int first, int count)
{
    // Builds a JSON array of `count` vehicles. Ids are the index plus one, so none is zero. Plates
    // are "P" plus the index padded to five digits: vehicles(0, 2) gives ids 1 and 2 with plates
    // P00000 and P00001.
    QByteArray out = "[";
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            out += ',';
        out += QStringLiteral(R"({"id":%1,"plate":"P%2"})").arg(i + 1).arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    }
    return out + "]";
}

// Wraps one slice in a page object with a fixed size of 100. totalPages is rounded up: a total of
// 250 gives (250 + 99) / 100 = 3 pages, and a total of 30 gives 1.
QByteArray vehiclePage(int first, int count, int total, int number)
{
    return QStringLiteral(R"({"content":%1,"totalElements":%2,"totalPages":%3,"number":%4,"size":100})")
        .arg(QString::fromUtf8(vehicles(first, count)))
        .arg(total)
        .arg((total + 99) / 100)
        .arg(number)
        .toUtf8();
}

} // namespace

// Each row lists how many records each successive answer carries. The expected count is what the
// vehicle list should hold once paging stops.
void TestAppStore::vehiclePages_data()
{
    QTest::addColumn<QList<int>>("pageSizes"); // records on each page the server answers
    QTest::addColumn<int>("total");            // totalElements; -1: a plain array instead of pages
    QTest::addColumn<int>("expected");
    QTest::newRow("250 over three pages") << QList<int>{100, 100, 50} << 250 << 250;
    QTest::newRow("one page") << QList<int>{30} << 30 << 30;
    // The server claims 300 records, but the second page arrives empty. Paging stops there, after
    // two requests and 100 vehicles, instead of asking for a third page.
    QTest::newRow("an empty page ends early") << QList<int>{100, 0} << 300 << 100;
    // A total of -1 makes each answer a plain array with no paging fields. The store takes the 120
    // records from the one request and asks for no further page.
    QTest::newRow("plain array: one request") << QList<int>{120} << -1 << 120;
}

void TestAppStore::vehiclePages()
{
    QFETCH(QList<int>, pageSizes);
    QFETCH(int, total);
    QFETCH(int, expected);

    Env env;
    QList<ScriptedAnswer> answers;
    int first = 0;
    // Queues one answer per page in order, one answer per request. `first` carries on from where
    // the previous page ended, so plates keep counting across pages: for 100, 100, 50 the pages
    // start at 0, 100 and 200.
    for (qsizetype n = 0; n < pageSizes.size(); ++n) {
        answers.append(ScriptedAnswer::json(200, total < 0 ? vehicles(first, pageSizes[n])
                                                           : vehiclePage(first, pageSizes[n], total, int(n))));
        first += pageSizes[n];
    }
    env.server.on("GET", QStringLiteral("/api/vehicles"), answers);
    runTask(env.store->initialize(UserRole::admin, std::nullopt));

    QCOMPARE(env.store->vehicles().size(), expected);
    // The last plate proves the pages were appended in order. For 250 records it must be P00249.
    QCOMPARE(env.store->vehicles().last().plate(), QStringLiteral("P%1").arg(expected - 1, 5, 10, QLatin1Char('0')));
    QStringList queries;
    for (const RecordedRequest& r : env.server.requests("GET", QStringLiteral("/api/vehicles")))
        queries << r.query;
    QStringList asked;
    // Page n is asked as page=n&size=100, one request per scripted answer and none beyond them.
    for (qsizetype n = 0; n < pageSizes.size(); ++n)
        asked << QStringLiteral("page=%1&size=100").arg(n);
    QCOMPARE(queries, asked);
    // The cache holds every page, not just the last one.
    QCOMPARE(int(parse(env.prefs.getString(QStringLiteral("veloma_cache_vehicles_user_7")).value_or(QString()).toUtf8()).size()),
             expected);
    // Trips are not paged this way: the first trip request asks for size=1000 in a single call.
    QCOMPARE(env.server.requests("GET", QStringLiteral("/api/trips")).first().query, QStringLiteral("size=1000"));
}

// The newest page of a long history leaves out old records that are still open (a refuelling
// waiting for review, a trip under way): the store asks for those as well, only when the page was
// not the whole list.
void TestAppStore::listsHoldEveryOpenRecordBeyondTheNewestPage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("openQuery");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("refuellings, history longer than the page")
        << "/api/fuel-records" << "status=PENDING&page=0&size=100" << 5 << QList<int>{9, 8, 2};
    QTest::newRow("refuellings, the page is the whole history") << "/api/fuel-records" << "" << 2 << QList<int>{9, 8};
    QTest::newRow("trips, history longer than the page")
        << "/api/trips" << "status=OPEN,IN_PROGRESS&page=0&size=100" << 5 << QList<int>{9, 8, 2};
}

// The first answer is the newest page with ids 9 and 8. The second is the open records, 8 and 2.
// The expected 9, 8, 2 shows that the open records are appended after the page and that 8, already
// listed, is not added twice.
void TestAppStore::listsHoldEveryOpenRecordBeyondTheNewestPage()
{
    QFETCH(QString, path);
    QFETCH(QString, openQuery);
    QFETCH(int, total);
    QFETCH(QList<int>, expected);
    Env env;
    // Builds a paged answer with the given ids. `total` is the history size the store compares
    // with the page length to decide whether the page was the whole list.
    const auto page = [](const QList<int>& ids, int total) {
        QByteArray content;
        for (const int id : ids)
            content += (content.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id) + "}";
        return ScriptedAnswer::json(200, R"({"totalElements":)" + QByteArray::number(total) + R"(,"totalPages":1,"content":[)" +
                                             content + "]}");
    };
    // The newest page, then the open ones (8 is in both).
    env.server.on("GET", path, QList<ScriptedAnswer>{page({9, 8}, total), page({8, 2}, 2)});
    runTask(env.store->initialize(UserRole::admin, std::nullopt));

    QList<int> ids;
    if (path == QLatin1String("/api/trips")) {
        for (const Trip& t : env.store->trips())
            ids << t.id().value_or(-1);
    } else {
        for (const FuelRecord& r : env.store->fuelRecords())
            ids << r.id().value_or(-1);
    }
    QCOMPARE(ids, expected);
    QStringList queries;
    for (const RecordedRequest& r : env.server.requests("GET", path))
        queries << r.query;
    // Every list load starts with size=1000. The open-record query follows only when the total is
    // larger than the page; with a total of 2 and two records there is no second request.
    QStringList asked{QStringLiteral("size=1000")};
    if (!openQuery.isEmpty())
        asked << openQuery;
    QCOMPARE(queries, asked);
}

// Checks that a multi-page vehicle load that fails part way commits nothing: neither the list, nor
// the cache, nor a change signal.
void TestAppStore::vehiclePageFailureKeepsList()
{
    Env env;
    const QString cacheKey = QStringLiteral("veloma_cache_vehicles_user_7");
    const ScriptedAnswer failing = ScriptedAnswer::json(500, R"({"message":"falha"})");
    const auto reload = [&](QList<ScriptedAnswer> answers) {
        env.server.on("GET", QStringLiteral("/api/vehicles"), std::move(answers));
        runTask(env.store->refreshOperations(UserRole::admin));
    };

    // An empty list falls back to the cache, as for any failed load.
    env.prefs.setString(cacheKey, QString::fromUtf8(vehicles(500, 3)));
    // The first page (100 of 150) arrives and the second fails. The list was empty, so it falls
    // back to the cache's three vehicles, whose plates start at P00500.
    reload({ScriptedAnswer::json(200, vehiclePage(0, 100, 150, 0)), failing});
    QCOMPARE(env.store->vehicles().size(), 3);
    QCOMPARE(env.store->vehicles().first().plate(), QStringLiteral("P00500"));

    // A complete one-page load replaces the list with two vehicles and rewrites the cache. That
    // cache value is kept so it can be compared after the next failure.
    reload({ScriptedAnswer::json(200, vehiclePage(0, 2, 2, 0))});
    QCOMPARE(env.store->vehicles().size(), 2);
    const QString cached = env.prefs.getString(cacheKey).value_or(QString());

    // A later page failing: neither the list nor the cache takes the pages that did arrive.
    QSignalSpy changed(env.store.get(), &AppStore::vehiclesChanged);
    reload({ScriptedAnswer::json(200, vehiclePage(0, 100, 150, 0)), failing});
    // Five requests in all: two from the first reload (page 0 and the failing page 1), one from
    // the single-page reload, and two from this one.
    QCOMPARE(env.server.count("GET", QStringLiteral("/api/vehicles")), 2 + 1 + 2);
    QCOMPARE(env.store->vehicles().size(), 2);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(env.prefs.getString(cacheKey).value_or(QString()), cached);
}

// Every role loads vehicles, drivers, fuel records, trips and unread notifications. An
// administrator also loads fines, schedules, documents and users; maintenance also loads
// schedules; a driver loads nothing more.
void TestAppStore::initializeLoadsByRole_data()
{
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<QVariant>("driverId");
    QTest::addColumn<QStringList>("extraPaths");
    QTest::addColumn<QString>("notificationQuery");

    const QStringList adminPaths{QStringLiteral("/api/fines"), QStringLiteral("/api/schedules"),
                                 QStringLiteral("/api/documents"), QStringLiteral("/api/users")};
    QTest::newRow("admin") << UserRole::admin << QVariant() << adminPaths << "role=ADMIN";
    QTest::newRow("maintenance") << UserRole::maintenance << QVariant() << QStringList{QStringLiteral("/api/schedules")}
                                 << "role=MAINTENANCE";
    // The notification query names the role, and adds driverId only when initialize was given one.
    QTest::newRow("driver with id") << UserRole::driver << QVariant(7) << QStringList{} << "role=DRIVER&driverId=7";
    QTest::newRow("driver without id") << UserRole::driver << QVariant() << QStringList{} << "role=DRIVER";
}

void TestAppStore::initializeLoadsByRole()
{
    QFETCH(UserRole, role);
    QFETCH(QVariant, driverId);
    QFETCH(QStringList, extraPaths);
    QFETCH(QString, notificationQuery);

    Env env;
    int restored = 0;
    // Counts calls to the tracking-restore callback. Only a driver initialize calls it, and only
    // once.
    env.store->setTrackingRestore([&] { ++restored; });
    QSignalSpy loading(env.store.get(), &AppStore::isLoadingChanged);
    // An invalid QVariant in the table means "no driver id" and becomes std::nullopt.
    const std::optional<int> id = driverId.isValid() ? std::optional<int>(driverId.toInt()) : std::nullopt;
    runTask(env.store->initialize(role, id));

    QSet<QString> paths;
    for (const RecordedRequest& r : env.server.requests())
        paths.insert(r.path);
    QSet<QString> expected{QStringLiteral("/api/vehicles"), QStringLiteral("/api/drivers"),
                           QStringLiteral("/api/fuel-records"), QStringLiteral("/api/trips"),
                           QStringLiteral("/api/notifications/unread")};
    for (const QString& p : extraPaths)
        expected.insert(p);
    QCOMPARE(paths, expected);
    QCOMPARE(env.server.requests("GET", QStringLiteral("/api/notifications/unread")).first().query, notificationQuery);
    // isLoadingChanged fires twice: once when loading starts and once when it ends.
    QCOMPARE(loading.count(), 2);
    QVERIFY(!env.store->isLoading());
    // After a successful initialize the notification poll is running.
    QVERIFY(env.store->isPolling());
    QCOMPARE(restored, role == UserRole::driver ? 1 : 0);
    QCOMPARE(env.store->driverId(), id);
}

// 401 and 403 answers on lists that the role actually loads. Each must end initialize with the
// server's refusal.
void TestAppStore::initializeRefusedSession_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<UserRole>("role");
    QTest::newRow("vehicles 401") << "/api/vehicles" << 401 << UserRole::driver;
    QTest::newRow("trips 403") << "/api/trips" << 403 << UserRole::driver;
    QTest::newRow("notifications 401") << "/api/notifications/unread" << 401 << UserRole::driver;
    QTest::newRow("users 403 (admin)") << "/api/users" << 403 << UserRole::admin;
    QTest::newRow("schedules 401 (maintenance)") << "/api/schedules" << 401 << UserRole::maintenance;
}

void TestAppStore::initializeRefusedSession()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(UserRole, role);

    Env env;
    // Fills the vehicle cache so the test can check that a refused vehicle load does not show it
    // and does not change it.
    env.prefs.setString(QStringLiteral("veloma_cache_vehicles_user_7"), QStringLiteral(R"([{"id":5,"plate":"C"}])"));
    env.server.on("GET", path, ScriptedAnswer::json(status, R"({"message":"Sessao expirada"})"));
    int restored = 0;
    env.store->setTrackingRestore([&] { ++restored; });
    QSignalSpy changed(env.store.get(), &AppStore::changed);

    // initialize must rethrow the refusal as an ApiException that carries the server's status code
    // and message.
    try {
        runTask(env.store->initialize(role, 1));
        QFAIL("initialize must fail with the refusal");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), status);
        QCOMPARE(e.message(), QStringLiteral("Sessao expirada"));
    }
    QVERIFY(!env.store->isLoading());
    // Loading started and ended (and, for an administrator, the schedules filled from the cache).
    QCOMPARE(changed.count(), role == UserRole::admin ? 3 : 2);
    // A refused session starts no poll and does not restore tracking, even for a driver.
    QVERIFY(!env.store->isPolling());
    QCOMPARE(restored, 0);
    if (path == QLatin1String("/api/vehicles")) {
        QVERIFY(env.store->vehicles().isEmpty()); // a refusal never shows the cache
        QCOMPARE(env.prefs.getString(QStringLiteral("veloma_cache_vehicles_user_7")),
                 QStringLiteral(R"([{"id":5,"plate":"C"}])"));
    }
}

// A 401 on fuel records makes refreshOperations throw. The trip load, answered with one record,
// still fills its list, so the refusal is raised only after every load has finished.
void TestAppStore::refreshOperationsPassesRefusal()
{
    Env env;
    env.server.on("GET", QStringLiteral("/api/fuel-records"), ScriptedAnswer::json(401, "{}"));
    env.server.on("GET", QStringLiteral("/api/trips"), ScriptedAnswer::json(200, R"([{"id":1}])"));
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.store->refreshOperations(UserRole::admin)));
    // The other loads still ran to their end.
    QCOMPARE(env.store->trips().size(), 1);
}

// A 403 on documents is not rethrown: the load finishes and leaves the document list empty.
void TestAppStore::documentsSwallowRefusal()
{
    Env env;
    env.server.on("GET", QStringLiteral("/api/documents"), ScriptedAnswer::json(403, "{}"));
    runTask(env.store->loadDocuments());
    QVERIFY(env.store->documents().isEmpty());
}

// ---- poll ---------------------------------------------------------------------------------------

void TestAppStore::poll_data()
{
    // `before` is the unread list at initialize and `after` is what later polls see. Only a
    // growing unread count reloads the operation lists. The text "401" selects a refused answer
    // instead of a body.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("reloads");

    const QByteArray one = R"([{"id":1,"title":"a"}])";
    const QByteArray two = R"([{"id":1,"title":"a"},{"id":2,"title":"b"}])";
    QTest::newRow("more unread reloads") << one << two << false << true;
    QTest::newRow("same unread reloads nothing") << one << one << false << false;
    QTest::newRow("fewer unread reloads nothing") << two << one << false << false;
    QTest::newRow("refused poll is swallowed") << one << QByteArray("401") << false << false;
    QTest::newRow("offline sends nothing") << one << two << true << false;
}

void TestAppStore::poll()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, offline);
    QFETCH(bool, reloads);

    Env env;
    // A 20 ms interval lets several poll ticks happen within the short waits below.
    env.store->setPollInterval(20ms);
    env.server.on("GET", QStringLiteral("/api/notifications/unread"), ScriptedAnswer::json(200, before));
    runTask(env.store->initialize(UserRole::admin, std::nullopt));
    if (after == "401")
        env.server.on("GET", QStringLiteral("/api/notifications/unread"), ScriptedAnswer::json(401, "{}"));
    else
        env.server.on("GET", QStringLiteral("/api/notifications/unread"), ScriptedAnswer::json(200, after));
    // Going offline after initialize means every later tick finds no connection and sends nothing.
    if (offline)
        env.goOffline();
    // Clears the log so the counts below include only requests made by poll ticks.
    env.server.clearLog();
    QSignalSpy changed(env.store.get(), &AppStore::changed);

    if (offline) {
        QTest::qWait(150); // several periods
        QCOMPARE(env.server.requests().size(), 0);
        return;
    }
    // Waits for a tick to raise a change signal. A refused poll is swallowed without one, so that
    // row skips this wait.
    QTRY_VERIFY(changed.count() >= 1 || after == "401");
    QTRY_VERIFY(env.server.count("GET", QStringLiteral("/api/notifications/unread")) >= 1);
    // Stops the poll before counting so no further tick adds requests. The short wait lets a
    // reload already started by the last tick finish.
    env.store->dispose();
    QTest::qWait(50); // let a reload started by the last tick finish
    // A reload shows up as fuel-record requests together with trips and vehicles. Drivers are
    // never asked for, so a poll reload does not cover the driver list.
    const bool reloaded = env.server.count("GET", QStringLiteral("/api/fuel-records")) > 0;
    QCOMPARE(reloaded, reloads);
    if (reloads) {
        QVERIFY(env.server.count("GET", QStringLiteral("/api/trips")) > 0);
        QVERIFY(env.server.count("GET", QStringLiteral("/api/vehicles")) > 0);
    }
    QCOMPARE(env.server.count("GET", QStringLiteral("/api/drivers")), 0);
}

void TestAppStore::connectionBackStartsSync()
{
    Env env;
    env.goOffline();
    // Initialize runs while offline, as a driver with id 1, so the store starts without a
    // connection.
    runTask(env.store->initialize(UserRole::driver, 1));
    env.server.clearLog();
    QSignalSpy changed(env.store.get(), &AppStore::changed);

    env.clock.advance(60000); // past the probe spacing
    // Reporting a Wi-Fi interface after the clock has moved on lets connectivity go back online.
    // That transition starts the store's sync.
    env.report.report({InterfaceKind::WiFi});
    QTRY_VERIFY(env.connectivity.isOnline());
    // The refresh at the end of syncAll.
    QTRY_VERIFY(env.server.count("GET", QStringLiteral("/api/notifications/unread")) >= 1);
    QVERIFY(changed.count() >= 1);
}

void TestAppStore::markNotificationsRead_data()
{
    QTest::addColumn<QByteArray>("notifications");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QStringList>("posted");

    // Ids 4 and 9 are unread. Id 2 has readAt and is skipped, and the record without an id is
    // skipped too. The posts follow list order.
    QTest::newRow("unread ones, in order")
        << QByteArray(R"([{"id":4},{"id":2,"readAt":"2026-01-01T00:00:00"},{"id":9},{"title":"no id"}])") << false
        << QStringList{QStringLiteral("/api/notifications/4/read"), QStringLiteral("/api/notifications/9/read")};
    // The first post answers 500, yet the second is still sent. The failure is not rethrown.
    QTest::newRow("a failure does not stop the next")
        << QByteArray(R"([{"id":4},{"id":9}])") << true
        << QStringList{QStringLiteral("/api/notifications/4/read"), QStringLiteral("/api/notifications/9/read")};
    QTest::newRow("all read: no request")
        << QByteArray(R"([{"id":4,"readAt":"2026-01-01T00:00:00"}])") << false << QStringList{};
}

void TestAppStore::markNotificationsRead()
{
    QFETCH(QByteArray, notifications);
    QFETCH(bool, firstFails);
    QFETCH(QStringList, posted);

    Env env;
    env.server.on("GET", QStringLiteral("/api/notifications/unread"), ScriptedAnswer::json(200, notifications));
    // The first store loads the notifications and is then disposed. A fresh store filled only by
    // refreshOperations replaces it, so no poll timer runs while the read posts are counted.
    runTask(env.store->initialize(UserRole::admin, std::nullopt));
    env.store->dispose(); // no poll in the way
    env.store = std::make_unique<AppStore>(&env.api, &env.connectivity, &env.prefs, &env.files, &env.clock);
    runTask(env.store->refreshOperations(UserRole::admin));
    if (firstFails)
        env.server.on("POST", QStringLiteral("/api/notifications/4/read"), ScriptedAnswer::json(500, "{}"));
    env.server.clearLog();
    QSignalSpy changed(env.store.get(), &AppStore::changed);

    runTask(env.store->markNotificationsRead());
    QStringList paths;
    for (const RecordedRequest& r : env.server.requests()) {
        paths << r.path;
        // Each read mark is posted with an empty JSON object as its body.
        QCOMPARE(r.body, QByteArray("{}"));
    }
    QCOMPARE(paths, posted);
    // The unread count drops to zero even when one post failed, and a single change signal covers
    // the whole batch.
    QCOMPARE(env.store->unreadCount(), 0);
    QCOMPARE(changed.count(), 1);
}

// Checks that dispose stops the poll and that a disposed store raises no change signal, even when
// a load runs afterwards with the connection gone.
void TestAppStore::disposeStopsEverything()
{
    Env env;
    env.store->setPollInterval(10ms);
    runTask(env.store->initialize(UserRole::admin, std::nullopt));
    QVERIFY(env.store->isPolling());
    env.store->dispose();
    QVERIFY(!env.store->isPolling());
    QSignalSpy changed(env.store.get(), &AppStore::changed);
    env.goOffline();
    runTask(env.store->maintenance()->loadSchedules());
    QCOMPARE(changed.count(), 0);
}

// ---- operations ---------------------------------------------------------------------------------

void TestAppStore::operationBodies_data()
{
    // Each row names an operation, the method and path it must use, and the exact body. Bodies are
    // compared byte for byte, so key order, null fields and number forms such as 20.0 or 300.0 are
    // all part of what is checked.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    // The plate given to startTrip is turned into vehicleId 10 by looking it up in the list that
    // withVehicles loaded.
    QTest::newRow("startTrip") << "startTrip" << QByteArray("POST") << "/api/trips"
                               << QByteArray(R"({"vehicleId":10,"driverId":3,"origin":"A","destination":"B",)"
                                             R"("purpose":"P","startKm":100,"estimatedDistanceKm":12.5,)"
                                             R"("odometerPhotoUrl":null,"startedAt":"2026-12-15T10:00:00",)"
                                             R"("startLatitude":-23.5,"startLongitude":null,"gpsDistanceKm":null})");
    QTest::newRow("finishTrip") << "finishTrip" << QByteArray("POST") << "/api/trips/5/finish"
                                << QByteArray(R"({"endKm":150,"odometerPhotoUrl":"u","observations":null,)"
                                              R"("finishedAt":"2026-12-15T10:00:00","endLatitude":null,)"
                                              R"("endLongitude":null,"gpsDistanceKm":4.5})");
    QTest::newRow("addFuelRecord") << "addFuelRecord" << QByteArray("POST") << "/api/fuel-records"
                                   << QByteArray(R"({"vehicleId":10,"driverId":null,"driverName":"Ana",)"
                                                 R"("odometerKm":900,"fuelType":"DIESEL","liters":20.0,)"
                                                 R"("totalValue":120.5,"invoiceFileUrl":"n","odometerPhotoUrl":null})");
    QTest::newRow("rejectFuelRecord") << "rejectFuelRecord" << QByteArray("POST") << "/api/fuel-records/8/reject"
                                      << QByteArray("{}");
    QTest::newRow("setFuelStatus") << "setFuelStatus" << QByteArray("POST") << "/api/fuel-records/8/mark-registered"
                                   << QByteArray("{}");
    // The fine was given a date and a time, but only the date is sent as fineDate.
    QTest::newRow("addFine") << "addFine" << QByteArray("POST") << "/api/fines"
                             << QByteArray(R"({"vehicleId":10,"driverId":3,"fineDate":"2026-03-04","amount":195.23,)"
                                           R"("infraction":"Velocidade","location":null})");
    QTest::newRow("addSchedule") << "addSchedule" << QByteArray("POST") << "/api/schedules"
                                 << QByteArray(R"({"vehicleId":10,"scheduledDate":"2026-04-01","workshopName":"Oficina",)"
                                               R"("serviceType":"Troca de oleo","description":null,"estimatedCost":300.0,)"
                                               R"("isRecurring":true,"recurringIntervalKm":10000})");
    QTest::newRow("completeSchedule") << "completeSchedule" << QByteArray("POST") << "/api/schedules/6/complete"
                                      << QByteArray(R"({"actualCost":280.0,"invoicePhotoUrl":null,"workshopRating":4,)"
                                                    R"("checklistJson":"[]","mechanicNotes":null,"completedKm":20000})");
    QTest::newRow("cancelSchedule") << "cancelSchedule" << QByteArray("DELETE") << "/api/schedules/6" << QByteArray();
    QTest::newRow("addDocument") << "addDocument" << QByteArray("POST") << "/api/documents"
                                 << QByteArray(R"({"vehicleId":10,"documentType":"CRLV","expiryDate":"2027-01-31",)"
                                               R"("description":null,"fileUrl":null})");
    // A driver without an id is created with POST and its cnhPhotoUrl. One with id 3 is updated
    // with PUT, and neither active nor status is sent.
    QTest::newRow("saveDriver new") << "saveDriverNew" << QByteArray("POST") << "/api/drivers"
                                    << QByteArray(R"({"name":"Ana","document":"123","phone":"9","department":"Saude",)"
                                                  R"("cnhPhotoUrl":"c"})");
    QTest::newRow("saveDriver existing") << "saveDriverOld" << QByteArray("PUT") << "/api/drivers/3"
                                         << QByteArray(R"({"name":"Ana","document":"123","phone":"9","department":"Saude"})");
    QTest::newRow("deactivateVehicle") << "deactivateVehicle" << QByteArray("POST") << "/api/vehicles/10/deactivate"
                                       << QByteArray("{}");
    QTest::newRow("activateUser") << "activateUser" << QByteArray("POST") << "/api/users/2/activate" << QByteArray("{}");
    QTest::newRow("setUserPassword") << "setUserPassword" << QByteArray("POST") << "/api/users/2/password"
                                     << QByteArray(R"({"password":"nova-senha"})");
    // Same path as setUserPassword. Changing one's own password adds currentPassword after the new
    // one.
    QTest::newRow("changeOwnPassword") << "changeOwnPassword" << QByteArray("POST") << "/api/users/2/password"
                                       << QByteArray(R"({"password":"nova-senha","currentPassword":"velha 1"})");
    QTest::newRow("linkDriver") << "linkDriver" << QByteArray("PUT") << "/api/users/2/link-driver"
                                << QByteArray(R"({"driverId":3})");
    QTest::newRow("deactivateUser") << "deactivateUser" << QByteArray("POST") << "/api/users/2/deactivate"
                                    << QByteArray("{}");
    // The new vehicle was given currentKm 1200 and nextMaintenanceKm 11200. The body sends
    // lastMaintenanceKm 1200 and maintenanceIntervalKm 11200 - 1200 = 10000.
    QTest::newRow("saveVehicle new") << "saveVehicleNew" << QByteArray("POST") << "/api/vehicles"
                                     << QByteArray(R"({"plate":"XYZ9A87","brand":"Fiat","model":"Uno","year":2026,)"
                                                   R"("department":"Obras","currentKm":1200,"lastMaintenanceKm":1200,)"
                                                   R"("maintenanceIntervalKm":10000,"status":"ACTIVE","color":"Branco"})");
    // An edit sends the server's maintenance plan back as it came, an overdue one included.
    QTest::newRow("saveVehicle edit") << "saveVehicleOld" << QByteArray("PUT") << "/api/vehicles/10"
                                      << QByteArray(R"({"id":10,"plate":"ABC1D23","brand":"VW","model":"Gol",)"
                                                    R"("year":2019,"department":"Saude","currentKm":50000,)"
                                                    R"("lastMaintenanceKm":39000,"maintenanceIntervalKm":10000,)"
                                                    R"("status":"MAINTENANCE"})");
}

// Runs the row's operation against the vehicle list from withVehicles, then checks that exactly
// one request reached the row's method and path with the expected body.
void TestAppStore::operationBodies()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    Env env;
    env.withVehicles();
    // Trip creation answers id 5 in every row. The row's own route is scripted after it, so for
    // startTrip the second scripting applies.
    env.server.on("POST", QStringLiteral("/api/trips"), ScriptedAnswer::json(200, R"({"id":5})"));
    env.server.on(method, path, ScriptedAnswer::json(200, R"({"id":5})"));
    // The driver operations need an answer that parses as a driver, so their route is scripted
    // again with a driver record.
    if (op == QLatin1String("saveDriverNew") || op == QLatin1String("saveDriverOld"))
        env.server.on(method, path, ScriptedAnswer::json(200, R"({"id":3,"name":"Ana"})"));

    AppStore& s = *env.store;
    if (op == QLatin1String("startTrip")) {
        TripStartInput in{QStringLiteral("ABC1D23"), 3, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("P"),
                          100, 12.5, std::nullopt, -23.5, std::nullopt};
        // startTrip returns the id that the server's answer carries.
        QCOMPARE(runTask(s.startTrip(in)), 5);
    } else if (op == QLatin1String("finishTrip")) {
        TripFinishInput in{150, std::nullopt, std::nullopt, 4.5, std::nullopt, QStringLiteral("u")};
        runTask(s.finishTrip(Trip(Trip::Data{.id = 5}), in));
    } else if (op == QLatin1String("addFuelRecord")) {
        FuelRecordInput in;
        in.plate = QStringLiteral("ABC1D23");
        in.driverName = QStringLiteral("Ana");
        in.fuelType = QStringLiteral("DIESEL");
        in.liters = 20;
        in.total = 120.5;
        in.odometerKm = 900;
        in.invoiceFileUrl = QStringLiteral("n");
        // The second argument false sends the record to the server. offlineQueueWriteFailure
        // passes true to queue it on the device instead.
        runTask(s.addFuelRecord(in, false));
    } else if (op == QLatin1String("rejectFuelRecord")) {
        runTask(s.rejectFuelRecord(FuelRecord(FuelRecord::Data{.id = 8})));
    } else if (op == QLatin1String("setFuelStatus")) {
        runTask(s.setFuelStatus(FuelRecord(FuelRecord::Data{.id = 8})));
    } else if (op == QLatin1String("addFine")) {
        FineInput in{QStringLiteral("ABC1D23"), 3, QDateTime(QDate(2026, 3, 4), QTime(15, 0)),
                     QStringLiteral("Velocidade"), std::nullopt, 195.23};
        runTask(s.compliance()->addFine(in));
    } else if (op == QLatin1String("addSchedule")) {
        // The schedule is given a date and a time, but scheduledDate in the body carries only the
        // date.
        ScheduleInput in{10, QDateTime(QDate(2026, 4, 1), QTime(9, 0)), QStringLiteral("Troca de oleo"),
                         QStringLiteral("Oficina"), std::nullopt, 300.0, true, 10000};
        runTask(s.maintenance()->addSchedule(in));
    } else if (op == QLatin1String("completeSchedule")) {
        ScheduleCompletionInput in{280.0, std::nullopt, QStringLiteral("[]"), std::nullopt, 20000, 4};
        runTask(s.maintenance()->completeSchedule(MaintenanceSchedule(MaintenanceSchedule::Data{.id = 6}), in));
    } else if (op == QLatin1String("cancelSchedule")) {
        runTask(s.maintenance()->cancelSchedule(MaintenanceSchedule(MaintenanceSchedule::Data{.id = 6})));
    } else if (op == QLatin1String("addDocument")) {
        DocumentInput in{10, QStringLiteral("CRLV"), QDateTime(QDate(2027, 1, 31), QTime(23, 0)), std::nullopt};
        runTask(s.compliance()->addDocument(in));
    } else if (op == QLatin1String("saveDriverNew") || op == QLatin1String("saveDriverOld")) {
        Driver::Data d;
        if (op == QLatin1String("saveDriverOld"))
            d.id = 3;
        else
            d.cnhPhotoUrl = QStringLiteral("c");
        d.name = QStringLiteral("Ana");
        d.document = QStringLiteral("123");
        d.phone = QStringLiteral("9");
        d.department = QStringLiteral("Saude");
        // Set only to show that an update leaves active and status out of the body.
        d.active = false;
        d.status = QStringLiteral("OFF");
        runTask(s.saveDriver(Driver(d)));
    } else if (op == QLatin1String("deactivateVehicle")) {
        runTask(s.deactivateVehicle(QStringLiteral("ABC1D23")));
        // Deactivating also updates the listed vehicle: its status reads "Inativo" without a
        // reload.
        QCOMPARE(s.vehicles().first().status(), QStringLiteral("Inativo"));
    } else if (op == QLatin1String("activateUser")) {
        runTask(s.activateUser(2));
    } else if (op == QLatin1String("setUserPassword")) {
        runTask(s.setUserPassword(2, QStringLiteral("nova-senha")));
    } else if (op == QLatin1String("changeOwnPassword")) {
        runTask(s.changeOwnPassword(2, QStringLiteral("velha 1"), QStringLiteral("nova-senha")));
    } else if (op == QLatin1String("linkDriver")) {
        runTask(s.linkDriver(2, 3));
    } else if (op == QLatin1String("deactivateUser")) {
        runTask(s.deactivateUser(2));
    } else if (op == QLatin1String("saveVehicleNew")) {
        runTask(s.saveVehicle(Vehicle({.plate = QStringLiteral("XYZ9A87"), .brand = QStringLiteral("Fiat"),
                                       .model = QStringLiteral("Uno"), .department = QStringLiteral("Obras"),
                                       .currentKm = 1200, .nextMaintenanceKm = 11200,
                                       .color = QStringLiteral("Branco")})));
        // The created vehicle is appended to the list with the id from the server's answer.
        QCOMPARE(s.vehicles().last().id(), 5);
    } else if (op == QLatin1String("saveVehicleOld")) {
        const Vehicle edited = Vehicle::fromJson(parse(
            R"({"id":10,"plate":"ABC1D23","brand":"VW","model":"Gol","year":2019,"department":"Saude",)"
            R"("currentKm":50000,"lastMaintenanceKm":39000,"maintenanceIntervalKm":10000,"status":"MAINTENANCE"})"));
        // An empty answer to the edit. The store keeps the edited vehicle exactly as it was sent,
        // in the place of the first listed vehicle.
        env.server.on(method, path, ScriptedAnswer::empty());
        runTask(s.saveVehicle(edited));
        QCOMPARE(s.vehicles().first(), edited);
    }

    const QList<RecordedRequest> sent = env.server.requests(method, path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, body);
}

// An unknown plate and a listed plate without an id fail the same way. Each operation has its own
// message.
void TestAppStore::vehicleNotFound_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("message");
    QTest::newRow("startTrip") << "startTrip" << "ZZZ0000" << "Veiculo ZZZ0000 nao encontrado. Recarregue a lista.";
    QTest::newRow("startTrip vehicle without id") << "startTrip" << "NOID000"
                                                  << "Veiculo NOID000 nao encontrado. Recarregue a lista.";
    QTest::newRow("addFuelRecord") << "addFuelRecord" << "ZZZ0000" << "Veiculo com placa ZZZ0000 nao encontrado.";
    QTest::newRow("addFine") << "addFine" << "ZZZ0000" << "Veiculo ZZZ0000 nao encontrado.";
}

void TestAppStore::vehicleNotFound()
{
    QFETCH(QString, op);
    QFETCH(QString, plate);
    QFETCH(QString, message);

    Env env;
    env.withVehicles();
    try {
        if (op == QLatin1String("startTrip")) {
            TripStartInput in;
            in.plate = plate;
            runTask(env.store->startTrip(in));
        } else if (op == QLatin1String("addFuelRecord")) {
            FuelRecordInput in;
            in.plate = plate;
            runTask(env.store->addFuelRecord(in, false));
        } else {
            FineInput in;
            in.plate = plate;
            runTask(env.store->compliance()->addFine(in));
        }
        QFAIL("expected a failure");
    } catch (const ApiException& e) {
        // Status 0 marks a failure raised by the store itself, before any request. The server log
        // stays empty.
        QCOMPARE(e.statusCode(), 0);
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(env.server.requests().size(), 0);
}

void TestAppStore::failingRequestLeavesLists()
{
    Env env;
    env.withVehicles();
    // The server refuses the new trip with 422. The exception carries its status and message, and
    // the trip list and its signal are left untouched.
    env.server.on("POST", QStringLiteral("/api/trips"), ScriptedAnswer::json(422, R"({"message":"Odometro invalido"})"));
    QSignalSpy trips(env.store.get(), &AppStore::tripsChanged);
    TripStartInput in;
    in.plate = QStringLiteral("ABC1D23");
    try {
        runTask(env.store->startTrip(in));
        QFAIL("expected a failure");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 422);
        QCOMPARE(e.message(), QStringLiteral("Odometro invalido"));
    }
    QCOMPARE(trips.count(), 0);
    QVERIFY(env.store->trips().isEmpty());
}

void TestAppStore::markFinePaidNotListed()
{
    Env env;
    // The listed fine has id 1. Id 99 is paid on the server but is not listed.
    env.server.on("GET", QStringLiteral("/api/fines"), ScriptedAnswer::json(200, R"([{"id":1,"amount":10}])"));
    env.server.on("POST", QStringLiteral("/api/fines/99/pay"), ScriptedAnswer::empty());
    env.server.on("POST", QStringLiteral("/api/fines/1/pay"), ScriptedAnswer::json(200, R"({"id":1})"));
    runTask(env.store->loadFines());
    QSignalSpy changed(env.store.get(), &AppStore::changed);

    // A fine that is not listed is still posted and raises one change signal, but no listed fine
    // is marked paid.
    runTask(env.store->compliance()->markFinePaid(FineRecord(FineRecord::Data{.id = 99})));
    QCOMPARE(env.server.count("POST", QStringLiteral("/api/fines/99/pay")), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!env.store->fines().first().paid());

    // Paying the listed fine marks it paid in the list once the server answers.
    runTask(env.store->compliance()->markFinePaid(env.store->fines().first()));
    QVERIFY(env.store->fines().first().paid());
}

// Unlike startTrip, deactivating an unknown plate or a plate without an id ends quietly: no
// request, no signal and no exception.
void TestAppStore::deactivateUnknownVehicle()
{
    Env env;
    env.withVehicles();
    QSignalSpy changed(env.store.get(), &AppStore::changed);
    runTask(env.store->deactivateVehicle(QStringLiteral("ZZZ0000")));
    runTask(env.store->deactivateVehicle(QStringLiteral("NOID000")));
    QCOMPARE(env.server.requests().size(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestAppStore::linkDriverNull()
{
    Env env;
    env.server.on("GET", QStringLiteral("/api/users"),
                  ScriptedAnswer::json(200, R"([{"id":2,"name":"Ana","email":"a@x","role":"DRIVER","driverId":3}])"));
    env.server.on("PUT", QStringLiteral("/api/users/2/link-driver"), ScriptedAnswer::empty());
    runTask(env.store->initialize(UserRole::admin, std::nullopt));
    env.server.clearLog();

    // With no driver id, the body carries driverId as JSON null. The user's link is cleared in the
    // list even though the answer is empty.
    runTask(env.store->linkDriver(2, std::nullopt));
    QCOMPARE(env.server.requests().first().body, QByteArray(R"({"driverId":null})"));
    QCOMPARE(env.store->users().first().driverId(), std::nullopt);
}

// The driver is created first (id 31) and added to the list. The 409 from user creation is then
// rethrown, and no link request follows.
void TestAppStore::createDriverWithUserFailsAtUser()
{
    Env env;
    env.server.on("POST", QStringLiteral("/api/drivers"), ScriptedAnswer::json(200, R"({"id":31,"name":"Ana"})"));
    env.server.on("POST", QStringLiteral("/api/users"), ScriptedAnswer::json(409, R"({"message":"E-mail ja cadastrado"})"));
    NewDriverAccountInput in{QStringLiteral("Ana"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Saude"),
                             QStringLiteral("ana@x"), QStringLiteral("segredo")};
    try {
        runTask(env.store->createDriverWithUser(in));
        QFAIL("expected a failure");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 409);
        QCOMPARE(e.message(), QStringLiteral("E-mail ja cadastrado"));
    }
    QCOMPARE(env.store->drivers().size(), 1);
    QCOMPARE(env.store->drivers().first().id(), 31);
    QCOMPARE(env.server.requests("POST", QStringLiteral("/api/users")).first().body,
             QByteArray(R"({"name":"Ana","email":"ana@x","password":"segredo","role":"DRIVER"})"));
    QCOMPARE(env.server.count("PUT", QStringLiteral("/api/users/31/link-driver")), 0);
}

// A retry after the user step failed does not create the driver again. Over both calls there is
// one driver POST, and the new user 7 is linked to driver 31.
void TestAppStore::createDriverWithUserRetryReusesTheDriver()
{
    Env env;
    env.server.on("POST", QStringLiteral("/api/drivers"),
                  ScriptedAnswer::json(201, R"({"id":31,"name":"Ana","document":"1","phone":"2","department":"Saude"})"));
    env.server.on("POST", QStringLiteral("/api/users"), ScriptedAnswer::json(409, R"({"message":"Email ja cadastrado"})"));
    NewDriverAccountInput in{QStringLiteral("Ana"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Saude"),
                             QStringLiteral("ana@x.com"), QStringLiteral("segredo")};
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.store->createDriverWithUser(in)));

    env.server.on("POST", QStringLiteral("/api/users"), ScriptedAnswer::json(201, R"({"id":7,"name":"Ana","email":"ana@x.com","role":"DRIVER"})"));
    env.server.on("PUT", QStringLiteral("/api/users/7/link-driver"), ScriptedAnswer::json(200, R"({"id":7})"));
    // A different e-mail on the retry lets user creation succeed this time.
    in.email = QStringLiteral("ana2@x.com");
    runTask(env.store->createDriverWithUser(in));

    QCOMPARE(env.server.count("POST", QStringLiteral("/api/drivers")), 1);
    QCOMPARE(env.server.requests("PUT", QStringLiteral("/api/users/7/link-driver")).first().body,
             QByteArray(R"({"driverId":31})"));
}

void TestAppStore::estimateRouteKm_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariant>("expected");
    // A number in estimatedDistanceKm is returned, and an integer is read as a double.
    QTest::newRow("server estimate") << R"({"estimatedDistanceKm":42.7})" << QVariant(42.7);
    QTest::newRow("integer estimate") << R"({"estimatedDistanceKm":8})" << QVariant(8.0);
    // A missing field, a field given as text, a 500 and a dropped connection all give std::nullopt
    // instead of an exception.
    QTest::newRow("no estimate in the answer") << R"({})" << QVariant();
    QTest::newRow("estimate as text") << R"({"estimatedDistanceKm":"8"})" << QVariant();
    QTest::newRow("server error") << "500" << QVariant();
    QTest::newRow("no connection") << "drop" << QVariant();
}

void TestAppStore::estimateRouteKm()
{
    QFETCH(QString, answer);
    QFETCH(QVariant, expected);

    Env env;
    if (answer == QLatin1String("500"))
        env.server.on("POST", QStringLiteral("/api/routes/estimate"), ScriptedAnswer::json(500, "{}"));
    else if (answer == QLatin1String("drop"))
        env.server.on("POST", QStringLiteral("/api/routes/estimate"), ScriptedAnswer::dropped());
    else
        env.server.on("POST", QStringLiteral("/api/routes/estimate"), ScriptedAnswer::json(200, answer.toUtf8()));

    const std::optional<double> km = runTask(env.store->estimateRouteKm(QStringLiteral("ab"), QStringLiteral("c")));
    QCOMPARE(km.has_value(), expected.isValid());
    if (km)
        QCOMPARE(*km, expected.toDouble());
    // The request body carries origin and destination as given.
    QCOMPARE(env.server.requests().first().body, QByteArray(R"({"origin":"ab","destination":"c"})"));
}

// The upload answers 200 but with url as a number. The store reports this as its own failure, with
// status 0 and the prefixed message.
void TestAppStore::uploadPhotoNonApiFailure()
{
    Env env;
    env.server.on("POST", QStringLiteral("/api/upload"), ScriptedAnswer::json(200, R"({"url":5})"));
    try {
        runTask(env.store->uploadPhoto("x", QStringLiteral("a.jpg")));
        QFAIL("expected a failure");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 0);
        QVERIFY(e.message().startsWith(QStringLiteral("Erro ao enviar imagem: ")));
    }
}

// Each row is an offline operation whose queue write fails, together with the message the store
// raises for it.
void TestAppStore::offlineQueueWriteFailure_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("message");
    QTest::newRow("fuel record") << "fuel" << "Nao foi possivel salvar o abastecimento no aparelho.";
    QTest::newRow("trip start") << "startTrip" << "Nao foi possivel salvar a viagem no aparelho.";
    QTest::newRow("trip finish") << "finishTrip" << "Nao foi possivel salvar a viagem no aparelho.";
}

void TestAppStore::offlineQueueWriteFailure()
{
    QFETCH(QString, op);
    QFETCH(QString, message);

    Env env;
    AppStore& s = *env.store;
    // Only the fields that the offline paths need are set on the inputs.
    FuelRecordInput fuel;
    fuel.plate = QStringLiteral("ABC1D23");
    fuel.liters = 20;
    OfflineTripStartInput trip;
    trip.plate = QStringLiteral("ABC1D23");
    trip.startKm = 100;
    OfflineTripFinishInput finish;
    finish.endKm = 150;
    // One of each already queued.
    runTask(s.addFuelRecord(fuel, true));
    runTask(s.startTripOffline(trip));
    const QList<OfflineFuelRecord> fuelBefore = s.offlineQueue();
    const QList<OfflineTrip> tripsBefore = s.offlineTrips();
    // A snapshot of every stored preference, so the test can show that the failed write left
    // nothing behind, not even partly.
    const auto storedBefore = env.prefs.values;
    QSignalSpy pending(env.store.get(), &AppStore::pendingSyncCountChanged);

    // From here on every preference write fails, so the next queue change cannot be saved.
    env.prefs.failWrites = true;
    try {
        if (op == QLatin1String("fuel"))
            runTask(s.addFuelRecord(fuel, true));
        else if (op == QLatin1String("startTrip"))
            runTask(s.startTripOffline(trip));
        else
            runTask(s.finishTripOffline(tripsBefore.first(), finish));
        QFAIL("expected a failure");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 0);
        QCOMPARE(e.message(), message);
    }
    // Both queues, the pending count and the stored values are as before, and no signal or request
    // was made. A failed save leaves the in-memory queue unchanged as well.
    QCOMPARE(s.offlineQueue(), fuelBefore);
    QCOMPARE(s.offlineTrips(), tripsBefore);
    QCOMPARE(s.pendingSyncCount(), 2);
    QCOMPARE(pending.count(), 0);
    QCOMPARE(env.prefs.values, storedBefore);
    QCOMPARE(env.server.requests().size(), 0);
}

// Runs the tests under a core application without a GUI. Its event loop is what the network
// replies, timers and QTRY waits run on.
QTEST_GUILESS_MAIN(TestAppStore)
#include "tst_app_store.moc"
