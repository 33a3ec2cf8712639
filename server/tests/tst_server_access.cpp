/*
 * Checks the server's role rules over HTTP. init gives every test function, and every data row, a
 * fresh TestServer with the seeded fixture, and cleanup destroys it, so no state carries over
 * between rows. tokenFor turns a short role word into one of the fixture's tokens and expand fills
 * placeholders in paths with fixture ids, which keeps the data tables literal. The data-driven
 * slots pair a caller and a path with the expected status; the remaining slots each walk one
 * scenario, such as a driver's view of trips, drivers, vehicles and notifications, or maintenance
 * working on schedules. Refusals are checked by status and also by showing that the audit log,
 * listings or row counts stay unchanged.
 */
#include "test_server.h"

#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// Who may do what: each role's sign-in lists answer 200, everything outside a role answers 403.
class TstServerAccess : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before each test function and each data row, since Qt Test runs init and
    // cleanup around every row.
    std::unique_ptr<TestServer> s;

    // Any word not matched below, "maintenance" included, falls through to the maintenance token.
    QString tokenFor(const QString& who) const
    {
        const Fixture& f = s->fixture();
        if (who == QLatin1String("admin"))
            return f.adminToken;
        if (who == QLatin1String("driver"))
            return f.driverTokenA;
        if (who == QLatin1String("driverB"))
            return f.driverTokenB;
        if (who == QLatin1String("unlinked"))
            return f.unlinkedToken;
        return f.maintToken;
    }

    // Only these placeholders are filled here; {fuelB} and {station} are replaced earlier in
    // refusedOutsideTheRole, because their records must be created first.
    QString expand(QString path) const
    {
        const Fixture& f = s->fixture();
        path.replace(QLatin1String("{vehicle}"), QString::number(f.vehicle1));
        path.replace(QLatin1String("{admin}"), QString::number(f.adminUser));
        path.replace(QLatin1String("{driverA}"), QString::number(f.driverA));
        path.replace(QLatin1String("{driverB}"), QString::number(f.driverB));
        path.replace(QLatin1String("{userB}"), QString::number(f.driverUserB));
        return path;
    }

private Q_SLOTS:
    // Every row pays for a full server start and seeding, but then starts from the same fixture
    // ids, with no trips, refuellings or notifications.
    void init()
    {
        s = std::make_unique<TestServer>();
        s->seedFixture();
    }
    void cleanup() { s.reset(); }

    void signInListsAnswerEveryRole_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        // Listings every role may read, the unlinked driver account included.
        const QStringList common = {"/api/vehicles?size=100", "/api/drivers?size=1000", "/api/fuel-records?size=1000",
                                    "/api/trips?size=1000"};
        // Four roles times four paths gives sixteen rows, named like "driver
        // /api/trips?size=1000".
        for (const QString& who : {QStringLiteral("admin"), QStringLiteral("driver"), QStringLiteral("maintenance"),
                                   QStringLiteral("unlinked")}) {
            for (const QString& p : common)
                QTest::newRow(qPrintable(who + QLatin1Char(' ') + p)) << who << p;
        }
        // Each role reads its own notifications; the linked driver asks with his own driver id,
        // filled in by expand.
        QTest::newRow("admin notifications") << "admin" << "/api/notifications/unread?role=ADMIN";
        QTest::newRow("driver notifications") << "driver" << "/api/notifications/unread?role=DRIVER&driverId={driverA}";
        // The unlinked account asks for driver notifications without a driverId and must still get
        // 200.
        QTest::newRow("unlinked driver notifications") << "unlinked" << "/api/notifications/unread?role=DRIVER";
        QTest::newRow("maintenance notifications") << "maintenance" << "/api/notifications/unread?role=MAINTENANCE";
        // Reads that only the administrator is expected to get through this table.
        for (const char* p : {"/api/fines", "/api/schedules", "/api/documents", "/api/users", "/api/dashboard",
                              "/api/dashboard/cost-per-km", "/api/dashboard/consumption",
                              "/api/dashboard/utilization?year=2026"})
            QTest::newRow(qPrintable(QStringLiteral("admin ") + QLatin1String(p))) << "admin" << p;
        QTest::newRow("maintenance schedules") << "maintenance" << "/api/schedules";
        QTest::newRow("driver own record") << "driver" << "/api/drivers/me";
        // The driver lists reservations filtered to his own driver id; the same query with driver
        // B's id is refused in the next table.
        QTest::newRow("driver reservations") << "driver" << "/api/v1/reservations?size=50&driverId={driverA}";
    }
    void signInListsAnswerEveryRole()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        const Reply r = s->get(expand(path), tokenFor(who));
        // The body is printed on failure, so the server's refusal message shows in the test log.
        QVERIFY2(r.status == 200, r.body.constData());
        // Either a paged object or a bare array passes; the notification rows answer with an
        // array.
        QVERIFY(r.json.is_object() || r.json.is_array());
    }

    void refusedOutsideTheRole_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        struct Row { const char* who; const char* method; const char* path; };
        // Each row pairs a role with an action outside it; rows naming {fuelB} or {station} need
        // records that the test function creates before the call.
        const Row rows[] = {
            {"driver", "POST", "/api/vehicles"},
            {"driver", "PUT", "/api/vehicles/{vehicle}"},
            {"driver", "POST", "/api/vehicles/{vehicle}/deactivate"},
            {"driver", "POST", "/api/drivers"},
            {"driver", "PUT", "/api/drivers/{driverA}"},
            {"driver", "GET", "/api/drivers/{driverB}"},
            {"driver", "GET", "/api/users"},
            {"driver", "POST", "/api/users"},
            {"driver", "PUT", "/api/users/{userB}/link-driver"},
            {"driver", "POST", "/api/users/{userB}/deactivate"},
            {"driver", "GET", "/api/dashboard"},
            {"driver", "GET", "/api/v1/executive-dashboard/kpi"},
            {"driver", "GET", "/api/fines"},
            {"driver", "GET", "/api/schedules"},
            {"driver", "GET", "/api/documents"},
            {"driver", "GET", "/api/accidents"},
            {"driver", "GET", "/api/audit"},
            {"driver", "PUT", "/api/config"},
            {"driver", "GET", "/api/trips/active-locations"},
            {"driver", "GET", "/api/v1/scoring/leaderboard"},
            {"driver", "POST", "/api/budgets"},
            {"driver", "GET", "/api/notifications/unread?role=ADMIN"},
            {"driver", "GET", "/api/notifications/unread?role=DRIVER&driverId={driverB}"},
            {"driver", "GET", "/api/v1/reservations?driverId={driverB}"},
            {"driver", "GET", "/api/fuel-records/{fuelB}"},
            {"driver", "POST", "/api/fuel-records/{fuelB}/mark-registered"},
            {"driver", "POST", "/api/fuel-records/{fuelB}/reject"},
            {"driver", "POST", "/api/fuel-stations"},
            {"driver", "PUT", "/api/fuel-stations/{station}"},
            {"maintenance", "POST", "/api/vehicles"},
            {"maintenance", "POST", "/api/trips"},
            {"maintenance", "POST", "/api/fuel-records"},
            {"maintenance", "GET", "/api/users"},
            {"maintenance", "GET", "/api/dashboard"},
            {"maintenance", "POST", "/api/fines"},
            {"maintenance", "GET", "/api/v1/reservations"},
            {"maintenance", "GET", "/api/notifications/unread?role=ADMIN"},
            {"maintenance", "POST", "/api/fuel-records/{fuelB}/mark-registered"},
            {"maintenance", "POST", "/api/fuel-records/{fuelB}/reject"},
            {"maintenance", "POST", "/api/fuel-stations"},
            {"maintenance", "PUT", "/api/fuel-stations/{station}"},
        };
        // The row name joins role, method and path, so every row stays distinct even when the same
        // path appears for two roles.
        for (const Row& r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(r.who), QLatin1String(r.method), QLatin1String(r.path))))
                << QString::fromLatin1(r.who) << QByteArray(r.method) << QString::fromLatin1(r.path);
    }
    void refusedOutsideTheRole()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Fixture& f = s->fixture();
        // A refuelling of driver B waiting for review, and a station, for the rows that name them.
        if (path.contains(QLatin1String("{fuelB}"))) {
            // Driver B files it on vehicle2, and it must be accepted with 201, otherwise the row
            // would be checking a record that does not exist.
            const Reply fuel = s->post(QStringLiteral("/api/fuel-records"), f.driverTokenB,
                                       Json{{"vehicleId", f.vehicle2}, {"driverId", f.driverB}, {"odometerKm", 1500},
                                            {"fuelType", "DIESEL"}, {"liters", 20}, {"totalValue", 120}});
            QCOMPARE(fuel.status, 201);
            path.replace(QLatin1String("{fuelB}"), QString::number(fuel.json["id"].get<qint64>()));
        }
        if (path.contains(QLatin1String("{station}"))) {
            // The administrator creates the station that the PUT rows then try to change.
            const Reply station = s->post(QStringLiteral("/api/fuel-stations"), f.adminToken,
                                          Json{{"cnpj", "11.222.333/0001-81"}, {"name", "Posto A"},
                                               {"referenceGasolinePrice", 5.89}});
            QCOMPARE(station.status, 201);
            path.replace(QLatin1String("{station}"), QString::number(station.json["id"].get<qint64>()));
        }
        // Baselines are taken after the setup posts, so the audit entries and records those posts
        // made count as the starting state.
        const qint64 audits = s->count(QStringLiteral("audit_log"));
        const QByteArray fuelRecords = s->get(QStringLiteral("/api/fuel-records?size=100"), f.adminToken).body;
        const QByteArray stations = s->get(QStringLiteral("/api/fuel-stations"), f.adminToken).body;
        // A body that would be valid for an allowed caller, so only the role decides.
        Json body{{"vehicleId", f.vehicle1}, {"driverId", f.driverB}, {"plate", "NEW1A23"}, {"name", "X"},
                  {"email", "x@test.local"}, {"password", "abcdef12"}, {"odometerKm", 10}, {"fuelType", "DIESEL"},
                  {"liters", 10}, {"totalValue", 60}, {"department", "Saude"}, {"year", 2026}, {"monthlyBudget", 10},
                  {"fineDate", "2026-01-01"}, {"amount", 10}, {"infraction", "x"}, {"maintenance.warning_km", "600"}};
        // GET rows send no body; every other verb carries the shared body built above.
        const Reply r = s->request(method, expand(path), tokenFor(who), method == "GET" ? std::nullopt : std::optional<Json>(body));
        QCOMPARE(r.status, 403);
        // The 403 must carry a message, and the audit log count must stay the same, so a refused
        // call leaves no audit row behind.
        QVERIFY(!r.message().isEmpty());
        QCOMPARE(s->count(QStringLiteral("audit_log")), audits);
        // Nothing was reviewed or priced.
        QCOMPARE(s->get(QStringLiteral("/api/fuel-records?size=100"), f.adminToken).body, fuelRecords);
        QCOMPARE(s->get(QStringLiteral("/api/fuel-stations"), f.adminToken).body, stations);
    }

    // A trail in progress is live tracking: only administrators and the trip's own driver follow it.
    void trailOnlyForAdministratorsAndItsDriver_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::newRow("administrator") << "admin" << 200;
        QTest::newRow("its driver") << "driver" << 200;
        QTest::newRow("another driver") << "driverB" << 403;
        QTest::newRow("maintenance") << "maintenance" << 403;
        QTest::newRow("driver account without a driver") << "unlinked" << 403;
    }
    // A trip of driver A gets one tracking point, then each caller reads the trail.
    void trailOnlyForAdministratorsAndItsDriver()
    {
        QFETCH(QString, who);
        QFETCH(int, status);
        const Fixture& f = s->fixture();
        const qint64 trip = s->startTrip(f.driverTokenA, f.vehicle1, std::nullopt);
        QVERIFY(trip);
        // The point is accepted with 204, so the trail has exactly one entry before anyone reads
        // it.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/tracking/point").arg(trip), f.driverTokenA,
                         Json{{"latitude", -22.75}, {"longitude", -47.33}}).status, 204);
        // Both the full read and the incremental form with ?after=0 must apply the same rule.
        for (const QString& query : {QString(), QStringLiteral("?after=0")}) {
            const Reply r = s->get(QStringLiteral("/api/trips/%1/tracking/points").arg(trip) + query, tokenFor(who));
            QCOMPARE(r.status, status);
            // An allowed caller sees exactly the one point; a refused one gets no array.
            QCOMPARE(r.json.is_array() && r.json.size() == 1, status == 200);
        }
    }

    // Driver A lists only his own trip while the administrator sees both, and every action on B's
    // trip is refused. The last checks show nothing took effect: B's trip stays IN_PROGRESS and no
    // tracking point was stored.
    void driverWorksOnlyOnHisOwnTrips()
    {
        const Fixture& f = s->fixture();
        const qint64 tripA = s->startTrip(f.driverTokenA, f.vehicle1, std::nullopt);
        // B takes vehicle2, the one under maintenance, and the QVERIFY below requires that trip to
        // start as well.
        const qint64 tripB = s->startTrip(f.driverTokenB, f.vehicle2, std::nullopt);
        QVERIFY(tripA && tripB);

        const Reply list = s->get(QStringLiteral("/api/trips?size=100"), f.driverTokenA);
        QCOMPARE(list.json["totalElements"].get<qint64>(), 1);
        QCOMPARE(list.json["content"][0]["id"].get<qint64>(), tripA);
        QCOMPARE(s->get(QStringLiteral("/api/trips?size=100"), f.adminToken).json["totalElements"].get<qint64>(), 2);

        const QString b = QString::number(tripB);
        QCOMPARE(s->get(QStringLiteral("/api/trips/") + b, f.driverTokenA).status, 403);
        QCOMPARE(s->get(QStringLiteral("/api/trips/%1/tracking/points").arg(b), f.driverTokenA).status, 403);
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/tracking/start").arg(b), f.driverTokenA).status, 403);
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/tracking/point").arg(b), f.driverTokenA,
                         Json{{"latitude", -22.75}, {"longitude", -47.33}}).status, 403);
        // Even a finish with a plausible endKm is refused, because the trip is not his.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(b), f.driverTokenA, Json{{"endKm", 2000}}).status, 403);
        QVERIFY(s->get(QStringLiteral("/api/trips/") + b, f.adminToken).json["status"] == "IN_PROGRESS");
        QCOMPARE(s->count(QStringLiteral("tracking_points")), 0);
    }

    // What a signed-in driver asks is refused for its content or his account's state: never 401/403,
    // which the client takes for a refused session (it renews the token and repeats the request).
    void businessRefusalsAreNotSessionErrors_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");   // {driverB} and {vehicle} are replaced
        QTest::addColumn<int>("status");
        // Acting in another driver's name is a fault in the request's content: 422.
        QTest::newRow("trip in another driver's name") << "driver" << "/api/trips"
            << R"({"vehicleId":{vehicle},"driverId":{driverB},"startKm":1})" << 422;
        QTest::newRow("refuelling in another driver's name") << "driver" << "/api/fuel-records"
            << R"({"vehicleId":{vehicle},"driverId":{driverB},"odometerKm":1,"fuelType":"DIESEL","liters":5,"totalValue":30})" << 422;
        QTest::newRow("reservation in another driver's name") << "driver" << "/api/v1/reservations"
            << R"({"title":"Visita","driverId":{driverB},"startDatetime":"2026-12-20T08:00:00","endDatetime":"2026-12-20T10:00:00"})" << 422;
        // An account with no driver record conflicts with its own state: 409.
        QTest::newRow("trip by an unlinked driver account") << "unlinked" << "/api/trips"
            << R"({"vehicleId":{vehicle},"startKm":1})" << 409;
        QTest::newRow("refuelling by an unlinked driver account") << "unlinked" << "/api/fuel-records"
            << R"({"vehicleId":{vehicle},"odometerKm":1,"fuelType":"DIESEL","liters":5,"totalValue":30})" << 409;
    }
    void businessRefusalsAreNotSessionErrors()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        const Fixture& f = s->fixture();
        // Placeholders are replaced in the raw JSON text, so the ids end up as unquoted numbers.
        body.replace(QLatin1String("{driverB}"), QString::number(f.driverB))
            .replace(QLatin1String("{vehicle}"), QString::number(f.vehicle1));
        const qint64 trips = s->count(QStringLiteral("trips"));
        const qint64 fuel = s->count(QStringLiteral("fuel_records"));
        // requestRaw because the body is already JSON text; request() would need a Json value.
        const Reply r = s->requestRaw("POST", path, tokenFor(who), body.toUtf8(), "application/json");
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        // Neither table grows, so a refused request creates no trip and no refuelling.
        QCOMPARE(s->count(QStringLiteral("trips")), trips);
        QCOMPARE(s->count(QStringLiteral("fuel_records")), fuel);
    }

    // The driver list is cut down to his own record; the unlinked account gets 404 on /me and an
    // empty list, not a refusal.
    void driverSeesHisOwnRecordAndTheVehiclesHeMayTake()
    {
        const Fixture& f = s->fixture();
        const Reply drivers = s->get(QStringLiteral("/api/drivers?size=1000"), f.driverTokenA);
        QCOMPARE(drivers.json["content"].size(), size_t(1));
        QCOMPARE(drivers.json["content"][0]["id"].get<qint64>(), f.driverA);
        QCOMPARE(s->get(QStringLiteral("/api/drivers/me"), f.driverTokenA).json["id"].get<qint64>(), f.driverA);
        QCOMPARE(s->get(QStringLiteral("/api/drivers/me"), f.unlinkedToken).status, 404);
        QCOMPARE(s->get(QStringLiteral("/api/drivers?size=1000"), f.unlinkedToken).json["content"].size(), size_t(0));

        // Collects the plates of the first page of vehicles the given token may see.
        auto plates = [this](const QString& token) {
            QStringList out;
            const Reply r = s->get(QStringLiteral("/api/vehicles?size=100"), token);
            for (const Json& v : r.json["content"])
                out << qstr(v["plate"].get<std::string>());
            return out;
        };
        // The inactive vehicle is hidden from the driver, while the administrator still sees it.
        QVERIFY(!plates(f.driverTokenA).contains(QStringLiteral("OLD1A11")));
        QVERIFY(plates(f.driverTokenA).contains(QStringLiteral("XYZ9K88")));   // under maintenance still offered
        QVERIFY(plates(f.adminToken).contains(QStringLiteral("OLD1A11")));
        // Asked for by id, the inactive vehicle answers 404 to a driver.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles/%1").arg(f.inactiveVehicle), f.driverTokenA).status, 404);
    }

    void driverReadsOnlyHisNotifications()
    {
        const Fixture& f = s->fixture();
        // Reviewing B's refuelling tells B, not A.
        const Reply rec = s->post(QStringLiteral("/api/fuel-records"), f.driverTokenB,
                                  Json{{"vehicleId", f.vehicle1}, {"odometerKm", 1200}, {"fuelType", "GASOLINA"},
                                       {"liters", 20.5}, {"totalValue", 120.0}});
        // B files the refuelling without a driverId, so it is attributed through his own account.
        QCOMPARE(rec.status, 201);
        // The administrator marking it registered is what creates B's notification.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records/%1/mark-registered").arg(rec.json["id"].get<qint64>()),
                         f.adminToken).status, 200);
        const Reply forB = s->get(QStringLiteral("/api/notifications/unread?role=DRIVER&driverId=%1").arg(f.driverB), f.driverTokenB);
        QCOMPARE(forB.json.size(), size_t(1));
        const Reply forA = s->get(QStringLiteral("/api/notifications/unread?role=DRIVER&driverId=%1").arg(f.driverA), f.driverTokenA);
        QCOMPARE(forA.json.size(), size_t(0));
        const qint64 id = forB.json[0]["id"].get<qint64>();
        // A marking B's notification as read gets 404, while B gets 204.
        QCOMPARE(s->post(QStringLiteral("/api/notifications/%1/read").arg(id), f.driverTokenA).status, 404);
        QCOMPARE(s->post(QStringLiteral("/api/notifications/%1/read").arg(id), f.driverTokenB).status, 204);
        // Asked without a driverId, B's unread list comes back empty once the notification is
        // read.
        QCOMPARE(s->get(QStringLiteral("/api/notifications/unread?role=DRIVER"), f.driverTokenB).json.size(), size_t(0));
    }

    void maintenanceReadsTheFleetAndWorksOnSchedules()
    {
        const Fixture& f = s->fixture();
        // Maintenance sees all three fixture vehicles, the inactive one included.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles?size=100"), f.maintToken).json["totalElements"].get<qint64>(), 3);
        const Reply created = s->post(QStringLiteral("/api/schedules"), f.maintToken,
                                      Json{{"vehicleId", f.vehicle1}, {"scheduledDate", "2030-01-10"}, {"serviceType", "Freios"},
                                           {"isRecurring", false}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.json["id"].get<qint64>();
        // The same maintenance account that created the schedule completes it, with a km reading
        // above the vehicle's 1000.
        QCOMPARE(s->post(QStringLiteral("/api/schedules/%1/complete").arg(id), f.maintToken, Json{{"completedKm", 1500}}).status, 200);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the network manager and the event loop in
// the helpers need.
QTEST_GUILESS_MAIN(TstServerAccess)
#include "tst_server_access.moc"
