#include "test_server.h"

#include "json_writer.h"
#include "records.h"
#include "seed.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace veloma::server;
using namespace veloma::server::test;

Q_DECLARE_METATYPE(veloma::server::Json)

// The long lists are written straight from the rows; their answers must be exactly what the
// record shapes give through the JSON tree for the same rows.
class TstServerLists : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server;
    QString m_adminToken;
    QString m_driverToken;
    qint64 m_driverId = 0;
    qint64 m_trackedTrip = 0;

    Db& db() { return m_server->server().db(); }

    static QByteArray treeAnswer(const Json& value) { return Response::json(value).body; }

    // The answer of a paged list as the tree builds it.
    QByteArray pageAnswer(const QString& countSql, const QString& select, const QString& where, const QString& order,
                          const QVariantList& binds, Json (*shape)(const Row&), int size, int page)
    {
        const qint64 total = db().scalarInt(countSql + where, binds);
        QVariantList pageBinds = binds;
        pageBinds << size << qint64(page) * size;
        Json list = Json::array();
        for (const Row& row : db().rows(select + where + order + QStringLiteral(" LIMIT ? OFFSET ?"), pageBinds))
            list.push_back(shape(row));
        PageRequest p;
        p.size = size;
        p.page = page;
        return treeAnswer(pageJson(std::move(list), total, p));
    }

    QByteArray listAnswer(const QString& sql, const QVariantList& binds, Json (*shape)(const Row&))
    {
        Json list = Json::array();
        for (const Row& row : db().rows(sql, binds))
            list.push_back(shape(row));
        return treeAnswer(list);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QString error;
        const auto accounts = readDemoAccounts(QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini"), &error);
        SeedOptions options;
        options.images = false;
        QVERIFY2(seedDemo(m_server->server(), accounts, options, &error), qPrintable(error));
        QVERIFY2(seedBulk(m_server->server(), 40, &error), qPrintable(error));
        for (const DemoAccount& a : accounts) {
            if (a.role == QLatin1String("ADMIN"))
                m_adminToken = m_server->login(a.email, a.password);
            if (a.role == QLatin1String("DRIVER")) {
                m_driverToken = m_server->login(a.email, a.password);
                m_driverId = db().scalarInt(QStringLiteral("SELECT driver_id FROM users WHERE email = ?"), {a.email});
            }
        }
        QVERIFY(!m_adminToken.isEmpty() && !m_driverToken.isEmpty() && m_driverId > 0);

        // Texts that need escaping or are not ASCII, and numbers at the edges of their printed form.
        const QString awkward = QStringLiteral("Rua \"A\" \\ B\n\t\r\b\f\u0001\u001f\u007f Sao Joao – ção 😀");
        const qint64 vehicle = db().insert(
            QStringLiteral("INSERT INTO vehicles (plate, brand, model, department, tank_capacity_l, purchase_value,"
                           " created_at, updated_at) VALUES ('ZZZ9Z99', ?, ?, ?, 0.1, 1e21, '2026-01-01', '2026-01-01')"),
            {awkward, QStringLiteral("Modelo \"X\""), QStringLiteral("Obras\\Vias")});
        const qint64 driver = db().insert(
            QStringLiteral("INSERT INTO drivers (name, document, department, photo_url, created_at)"
                           " VALUES (?, '', ?, ?, '2026-01-01')"),
            {awkward, QStringLiteral("Saude\t"), QStringLiteral("/files/a\"b.png")});
        m_trackedTrip = db().insert(
            QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                           " estimated_distance_km, started_at, start_latitude, start_longitude, gps_distance_km,"
                           " observations, start_photo_url, status, tracking_active, created_at)"
                           " VALUES (?, ?, ?, '', ?, 0, 12.5, '2026-01-01T08:00:00', -22.123456789012345, 1e-7, 3,"
                           " ?, '/files/x.png', 'IN_PROGRESS', 1, '2026-01-01')"),
            {vehicle, driver, awkward, QStringLiteral("\u00e9\u00e8"), awkward});
        for (const double speed : {0.30000000000000004, 0.0, 120.0})
            db().insert(QStringLiteral("INSERT INTO tracking_points (trip_id, latitude, longitude, speed_kmh, recorded_at)"
                                       " VALUES (?, -22.9, -47.06, ?, '2026-01-01T08:00:01')"),
                        {m_trackedTrip, speed});
        db().insert(QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type,"
                                   " liters, total_value, nfce_key, status, created_at)"
                                   " VALUES (?, ?, ?, 10, 'GASOLINA', 33.333, 0.1, ?, 'PENDING', '2026-01-01')"),
                    {vehicle, m_driverId, awkward, QStringLiteral("1234")});
        db().insert(QStringLiteral("INSERT INTO notifications (title, message, target_role, target_driver_id, created_at)"
                                   " VALUES (?, ?, 'DRIVER', ?, '2026-01-01')"),
                    {awkward, awkward, m_driverId});
    }

    void cleanupTestCase() { m_server.reset(); }

    void listAnswersAreTheRecordShapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asDriver");
        QTest::addColumn<QByteArray>("expected");

        const QString tripCount = QStringLiteral("SELECT COUNT(*) FROM trips t");
        const QString fuelCount = QStringLiteral("SELECT COUNT(*) FROM fuel_records f");
        const QString all = QStringLiteral(" WHERE 1 = 1");
        const QString tripOrder = QStringLiteral(" ORDER BY t.id DESC");
        const QString fuelOrder = QStringLiteral(" ORDER BY f.id DESC");
        const QString ownTrips = all + QStringLiteral(" AND t.driver_id = ?");
        const QString ownFuel = all + QStringLiteral(" AND f.driver_id = ?");

        QTest::newRow("trips, all") << QStringLiteral("/api/trips?size=5000") << false
            << pageAnswer(tripCount, kTripSelect, all, tripOrder, {}, tripJson, 5000, 0);
        QTest::newRow("trips, a middle page") << QStringLiteral("/api/trips?size=7&page=3") << false
            << pageAnswer(tripCount, kTripSelect, all, tripOrder, {}, tripJson, 7, 3);
        QTest::newRow("trips, past the end") << QStringLiteral("/api/trips?size=50&page=99") << false
            << pageAnswer(tripCount, kTripSelect, all, tripOrder, {}, tripJson, 50, 99);
        QTest::newRow("trips under way") << QStringLiteral("/api/trips?status=in_progress") << false
            << pageAnswer(tripCount, kTripSelect, all + QStringLiteral(" AND t.status = ?"), tripOrder,
                          {QStringLiteral("IN_PROGRESS")}, tripJson, 20, 0);
        QTest::newRow("trips, a driver's own") << QStringLiteral("/api/trips?size=5000") << true
            << pageAnswer(tripCount, kTripSelect, ownTrips, tripOrder, {m_driverId}, tripJson, 5000, 0);
        QTest::newRow("fuel records, all") << QStringLiteral("/api/fuel-records?size=5000") << false
            << pageAnswer(fuelCount, kFuelSelect, all, fuelOrder, {}, fuelJson, 5000, 0);
        QTest::newRow("fuel records pending") << QStringLiteral("/api/fuel-records?status=pending&size=10&page=1")
            << false
            << pageAnswer(fuelCount, kFuelSelect, all + QStringLiteral(" AND f.status = ?"), fuelOrder,
                          {QStringLiteral("PENDING")}, fuelJson, 10, 1);
        QTest::newRow("fuel records, a driver's own") << QStringLiteral("/api/fuel-records?size=5000") << true
            << pageAnswer(fuelCount, kFuelSelect, ownFuel, fuelOrder, {m_driverId}, fuelJson, 5000, 0);
        QTest::newRow("vehicles") << QStringLiteral("/api/vehicles?size=5000") << false
            << pageAnswer(QStringLiteral("SELECT COUNT(*) FROM vehicles"), kVehicleSelect, all,
                          QStringLiteral(" ORDER BY plate"), {}, vehicleJson, 5000, 0);
        QTest::newRow("vehicles a driver may take") << QStringLiteral("/api/vehicles?size=5000") << true
            << pageAnswer(QStringLiteral("SELECT COUNT(*) FROM vehicles"), kVehicleSelect,
                          all + QStringLiteral(" AND status <> 'INACTIVE'"), QStringLiteral(" ORDER BY plate"), {},
                          vehicleJson, 5000, 0);
        QTest::newRow("drivers") << QStringLiteral("/api/drivers?size=5000") << false
            << pageAnswer(QStringLiteral("SELECT COUNT(*) FROM drivers d"), kDriverSelect, all,
                          QStringLiteral(" ORDER BY d.name, d.id"), {}, driverJson, 5000, 0);
        QTest::newRow("unread notifications, administrator") << QStringLiteral("/api/notifications/unread") << false
            << listAnswer(QStringLiteral("SELECT * FROM notifications WHERE read_at IS NULL AND target_role = 'ADMIN'"
                                         " ORDER BY id DESC LIMIT 100"), {}, notificationJson);
        QTest::newRow("unread notifications, driver") << QStringLiteral("/api/notifications/unread") << true
            << listAnswer(QStringLiteral("SELECT * FROM notifications WHERE read_at IS NULL AND target_role = 'DRIVER'"
                                         " AND (target_driver_id IS NULL OR target_driver_id = ?) ORDER BY id DESC LIMIT 100"),
                          {m_driverId}, notificationJson);
        QTest::newRow("tracking points") << QStringLiteral("/api/trips/%1/tracking/points").arg(m_trackedTrip) << false
            << listAnswer(QStringLiteral("SELECT * FROM tracking_points WHERE trip_id = ? ORDER BY recorded_at, id"),
                          {m_trackedTrip}, trackingPointJson);
    }

    void listAnswersAreTheRecordShapes()
    {
        QFETCH(QString, path);
        QFETCH(bool, asDriver);
        QFETCH(QByteArray, expected);
        QVERIFY(expected.size() > 2);
        // Twice: the second answer runs on the statement kept prepared by the first.
        for (int round = 0; round < 2; ++round) {
            const Reply r = m_server->get(path, asDriver ? m_driverToken : m_adminToken);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.body, expected);
        }
    }

    // Other databases read through the Qt driver; a bind the native path leaves to it (a date)
    // shows that path gives the same values, column by column.
    void cursorReadsAlikeOnEitherPath()
    {
        if (!db().isSqlite())
            QSKIP("Only SQLite has a native reading path beside the Qt driver's.");
        const QString sql = kTripSelect + QStringLiteral(" WHERE t.started_at > ? ORDER BY t.id");
        Cursor viaQt = db().cursor(sql, {QVariant(QDate(2000, 1, 1))});
        Cursor native = db().cursor(sql, {QStringLiteral("2000-01-01")});
        int rows = 0;
        while (native.next()) {
            QVERIFY(viaQt.next());
            ++rows;
            auto columnOf = [&](const char* name) {
                const int k = native.column(name);
                return k >= 0 && k == viaQt.column(name) ? k : -1;
            };
            for (const char* name : {"origin", "purpose", "observations", "finished_at", "status", "v_plate", "d_name"}) {
                const int k = columnOf(name);
                QVERIFY2(k >= 0, name);
                QCOMPARE(viaQt.isNull(k), native.isNull(k));
                QCOMPARE(viaQt.text(k).toByteArray(), native.text(k).toByteArray());
            }
            for (const char* name : {"id", "start_km", "end_km", "tracking_active"}) {
                const int k = columnOf(name);
                QVERIFY2(k >= 0, name);
                QCOMPARE(viaQt.isNull(k), native.isNull(k));
                QCOMPARE(viaQt.i(k), native.i(k));
            }
            for (const char* name : {"estimated_distance_km", "start_latitude", "start_longitude", "gps_distance_km"}) {
                const int k = columnOf(name);
                QVERIFY2(k >= 0, name);
                QCOMPARE(viaQt.isNull(k), native.isNull(k));
                QCOMPARE(viaQt.d(k), native.d(k));
            }
        }
        QVERIFY(!viaQt.next());
        QCOMPARE(qint64(rows), db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips")));
    }

    // The rows written above reach the lists with their texts intact.
    void awkwardTextsTravelIntact()
    {
        const Reply r = m_server->get(QStringLiteral("/api/trips?status=IN_PROGRESS&size=5000"), m_adminToken);
        QCOMPARE(r.status, 200);
        const Json* found = nullptr;
        for (const Json& t : r.json["content"])
            if (t["id"] == m_trackedTrip)
                found = &t;
        QVERIFY(found);
        QCOMPARE(qstr((*found)["origin"].get<std::string>()),
                 QStringLiteral("Rua \"A\" \\ B\n\t\r\b\f\u0001\u001f\u007f Sao Joao – ção 😀"));
        QCOMPARE((*found)["startLongitude"].get<double>(), 1e-7);
    }

    void writerPrintsAsTheTree_data()
    {
        QTest::addColumn<Json>("value");
        QTest::newRow("plain text") << Json("Garagem Municipal");
        QTest::newRow("empty text") << Json("");
        QTest::newRow("quote and backslash") << Json("a \"b\" \\c\\");
        QTest::newRow("short escapes") << Json("\b\f\n\r\t");
        QTest::newRow("other controls") << Json(std::string("\x01\x1f\x7f\0z", 5));
        QTest::newRow("accents and emoji") << Json("S\xc3\xa3o Jo\xc3\xa3o \xe2\x80\x93 \xf0\x9f\x98\x80");
        QTest::newRow("broken lead byte") << Json("a\xc3(b");
        QTest::newRow("lone surrogate") << Json("x\xed\xa0\x80y");
        QTest::newRow("cut short at the end") << Json("fim\xe2\x82");
        QTest::newRow("overlong slash") << Json("\xc0\xaf \"q\"");
        QTest::newRow("zero") << Json(0.0);
        QTest::newRow("negative zero") << Json(-0.0);
        QTest::newRow("whole") << Json(5.0);
        QTest::newRow("tenth") << Json(0.1);
        QTest::newRow("sum of tenths") << Json(0.1 + 0.2);
        QTest::newRow("large") << Json(1e21);
        QTest::newRow("small") << Json(1e-7);
        QTest::newRow("largest") << Json(std::numeric_limits<double>::max());
        QTest::newRow("not a number") << Json(std::nan(""));
        QTest::newRow("infinite") << Json(-std::numeric_limits<double>::infinity());
        QTest::newRow("smallest integer") << Json(std::numeric_limits<qint64>::min());
        QTest::newRow("largest integer") << Json(std::numeric_limits<qint64>::max());
        QTest::newRow("true") << Json(true);
        QTest::newRow("false") << Json(false);
        QTest::newRow("null") << Json();
    }

    void writerPrintsAsTheTree()
    {
        QFETCH(Json, value);
        // Inside an object and an array, so separators and nesting are compared too.
        JsonWriter w;
        w.beginObject();
        w.key("a").beginArray();
        for (int k = 0; k < 2; ++k) {
            if (value.is_string()) {
                const std::string& s = value.get_ref<const std::string&>();
                w.text(QByteArrayView(s.data(), qsizetype(s.size())));
            } else if (value.is_number_float()) {
                w.value(value.get<double>());
            } else if (value.is_number_integer()) {
                w.value(value.get<qint64>());
            } else if (value.is_boolean()) {
                w.value(value.get<bool>());
            } else {
                w.null();
            }
        }
        w.endArray();
        w.key("b").value(qint64(1));
        w.endObject();
        const Json tree = Json{{"a", Json::array({value, value})}, {"b", 1}};
        QCOMPARE(w.take(), treeAnswer(tree));
    }
};

QTEST_GUILESS_MAIN(TstServerLists)
#include "tst_server_lists.moc"
