// A typed collection of one server path against the scripted server: load, create, update, remove,
// failures as ApiException, and a load overtaken by a later one.

#include "data/api_service.h"
#include "data/store/remote_collection.h"
#include "models/fuel_station.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// update and remove address this path followed by "/" and the record's id, as the PUT and DELETE
// scripts below show.
const QString kPath = QStringLiteral("/api/fuel-stations");

// Members are built in declaration order: the server first, so its baseUrl exists when api is
// built, and api before stations, which keeps its address. They are destroyed in reverse.
struct Env
{
    ScriptedServer server;
    QNetworkAccessManager network;
    ApiService api{&network, server.baseUrl()};
    RemoteCollection<FuelStation> stations{kPath, &api};

    Env() { api.setToken(QStringLiteral("t")); }

    // Scripts a three-row GET, loads it to completion, then clears the server log so later counts
    // and request lists see only the test's own requests.
    void loadThree()
    {
        server.on("GET", kPath, ScriptedAnswer::json(200, R"([{"id":1,"name":"A"},{"id":2,"name":"B"},{"id":3,"name":"C"}])"));
        QVERIFY(runTask(stations.load()));
        server.clearLog();
    }
    QStringList names() const
    {
        QStringList out;
        for (const FuelStation& s : stations.list())
            out << s.name();
        return out;
    }
};

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Only id, name and cnpj are set. The other fields keep their defaults, which the POST body check
// shows as null.
FuelStation station(std::optional<int> id, const QString& name)
{
    FuelStation::Data d;
    d.id = id;
    d.name = name;
    d.cnpj = QStringLiteral("12");
    return FuelStation(d);
}

} // namespace

class TestRemoteCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadReplacesRowByRow()
    {
        Env env;
        env.loadThree();
        QCOMPARE(env.names(), (texts({"A", "B", "C"})));
        env.server.on("GET", kPath, ScriptedAnswer::json(200, R"([{"id":1,"name":"A"},{"id":3,"name":"C2"}])"));
        QSignalSpy removed(&env.stations.list(), &RecordListBase::rowsAboutToBeRemoved);
        QSignalSpy changed(&env.stations.list(), &RecordListBase::rowsChanged);
        // Row 2 is gone and row 3 is renamed, so the list emits one removal and one change instead
        // of rebuilding.
        QVERIFY(runTask(env.stations.load()));
        QCOMPARE(env.names(), (texts({"A", "C2"})));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(changed.size(), 1);
    }

    void loadFailureKeepsListAndIsApiException_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("errorStatus");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"Falha interna"})") << 500;
        // A 200 answer of the wrong shape still fails as an ApiException, with status code 0.
        QTest::newRow("a page, not a list") << 200 << QByteArray(R"({"content":[]})") << 0;
        QTest::newRow("a row of the wrong shape") << 200 << QByteArray(R"([{"id":7},{"id":8,"active":"sim"}])") << 0;
    }
    void loadFailureKeepsListAndIsApiException()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, errorStatus);
        Env env;
        env.loadThree();
        env.server.on("GET", kPath, ScriptedAnswer::json(status, answer));
        QSignalSpy changed(&env.stations.list(), &RecordListBase::changed);
        try {
            runTask(env.stations.load());
            QFAIL("the load did not fail");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode(), errorStatus);
            QVERIFY(!e.message().isEmpty());
        }
        // A failed load emits no changed and leaves the three loaded rows in place.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(env.names(), (texts({"A", "B", "C"})));
    }

    void laterLoadWins()
    {
        Env env;
        // The first GET answer is delayed 300 ms, and the second is answered at once.
        env.server.on("GET", kPath,
                      {ScriptedAnswer::json(200, R"([{"id":1,"name":"Antigo"}])").withDelay(300ms),
                       ScriptedAnswer::json(200, R"([{"id":1,"name":"Novo"},{"id":2,"name":"B"}])")});
        QCoro::Task<bool> first = env.stations.load();
        // The first request must reach the server before the second load starts, so the two
        // overlap.
        QVERIFY(QTest::qWaitFor([&] { return env.server.count("GET", kPath) == 1; }, 5000));
        QVERIFY(runTask(env.stations.load()));
        QCOMPARE(env.names(), (texts({"Novo", "B"})));
        // The earlier load finishes last and returns false without overwriting the newer rows.
        QVERIFY(!runTask(std::move(first))); // answered last, started first: dropped
        QCOMPARE(env.names(), (texts({"Novo", "B"})));
    }

    void createAddsTheServersRecord_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("returned");
        QTest::newRow("the record") << QByteArray(R"({"id":9,"name":"Novo do servidor"})")
                                    << texts({"A", "B", "C", "Novo do servidor"}) << true;
        // The record was made; a later load brings it. Never a failure that invites a second send.
        QTest::newRow("an empty object") << QByteArray("{}") << texts({"A", "B", "C"}) << false;
        // A wrong-shape answer gives no record and leaves the list unchanged, but it does not
        // throw.
        QTest::newRow("a record of the wrong shape") << QByteArray(R"({"id":"nove"})") << texts({"A", "B", "C"}) << false;
    }
    void createAddsTheServersRecord()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        QFETCH(bool, returned);
        Env env;
        env.loadThree();
        env.server.on("POST", kPath, ScriptedAnswer::json(201, answer));
        const std::optional<FuelStation> created = runTask(env.stations.create(station(std::nullopt, QStringLiteral("Novo"))));
        QCOMPARE(created.has_value(), returned);
        QCOMPARE(env.names(), names);
        const auto posts = env.server.requests("POST", kPath);
        QCOMPARE(posts.size(), 1);
        // The record is serialized in full: unset fields are sent as null, and the id, which has
        // no value, is not sent.
        QCOMPARE(posts.first().body,
                 QByteArray(R"({"cnpj":"12","name":"Novo","brand":null,"address":null,"phone":null,)"
                            R"("referenceGasolinePrice":null,"referenceDieselPrice":null,"referenceEthanolPrice":null})"));
        // Each create carries a non-empty Idempotency-Key header.
        QVERIFY(!posts.first().header("Idempotency-Key").isEmpty());
    }

    void updateReplacesTheRow_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the server's record") << QByteArray(R"({"id":2,"name":"B do servidor"})") << QStringLiteral("B do servidor");
        // A 204 with no body leaves the sent record, B2, in the row.
        QTest::newRow("no body") << QByteArray() << QStringLiteral("B2");
        // An answer for another id is ignored, so the sent record is shown.
        QTest::newRow("another record's id") << QByteArray(R"({"id":3,"name":"C?"})") << QStringLiteral("B2");
    }
    void updateReplacesTheRow()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        Env env;
        env.loadThree();
        env.server.on("PUT", QStringLiteral("/api/fuel-stations/2"),
                      answer.isEmpty() ? ScriptedAnswer::empty(204) : ScriptedAnswer::json(200, answer));
        runTask(env.stations.update(station(2, QStringLiteral("B2"))));
        QCOMPARE(env.names(), (QStringList{QStringLiteral("A"), shown, QStringLiteral("C")}));
        QCOMPARE(env.server.count("PUT", QStringLiteral("/api/fuel-stations/2")), 1);
    }

    void updateSendsTheGivenBody()
    {
        Env env;
        env.loadThree();
        env.server.on("PUT", QStringLiteral("/api/fuel-stations/1"), ScriptedAnswer::json(200, "{}"));
        Json body = Json::object();
        body["name"] = "A2";
        // The given body is sent as it is, in place of the serialized record.
        runTask(env.stations.update(station(1, QStringLiteral("A2")), body));
        QCOMPARE(env.server.requests("PUT", QStringLiteral("/api/fuel-stations/1")).first().body, QByteArray(R"({"name":"A2"})"));
    }

    void updateWithoutIdSendsNothing()
    {
        Env env;
        env.loadThree();
        // A record without an id throws before any request is sent.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(env.stations.update(station(std::nullopt, QStringLiteral("X")))));
        QCOMPARE(env.server.requests().size(), 0);
    }

    void removeDropsTheRow()
    {
        Env env;
        env.loadThree();
        env.server.on("DELETE", QStringLiteral("/api/fuel-stations/2"), ScriptedAnswer::empty(204));
        runTask(env.stations.remove(2));
        QCOMPARE(env.names(), (texts({"A", "C"})));

        env.server.on("DELETE", QStringLiteral("/api/fuel-stations/3"),
                      ScriptedAnswer::json(409, R"({"message":"Posto em uso"})"));
        try {
            runTask(env.stations.remove(3));
            QFAIL("the removal did not fail");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode(), 409);
            // The exception carries the answer's status and the message field from its body. The
            // list keeps its rows.
            QCOMPARE(e.message(), QStringLiteral("Posto em uso"));
        }
        QCOMPARE(env.names(), (texts({"A", "C"})));
    }

    void destroyedWhileALoadWaits()
    {
        ScriptedServer server;
        QNetworkAccessManager network;
        ApiService api(&network, server.baseUrl());
        server.on("GET", kPath, ScriptedAnswer::json(200, R"([{"id":1}])").withDelay(100ms));
        auto stations = std::make_unique<RemoteCollection<FuelStation>>(kPath, &api);
        QCoro::Task<bool> load = stations->load();
        QVERIFY(QTest::qWaitFor([&] { return server.count("GET", kPath) == 1; }, 5000));
        // The collection is destroyed while its GET is still delayed. The pending task then
        // completes with false instead of writing to it.
        stations.reset();
        QVERIFY(!runTask(std::move(load)));
    }

    void withoutClientFails()
    {
        // Built without an ApiService, so load throws an ApiException.
        RemoteCollection<FuelStation> stations(kPath);
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(stations.load()));
    }
};

QTEST_MAIN(TestRemoteCollection)
#include "tst_remote_collection.moc"
