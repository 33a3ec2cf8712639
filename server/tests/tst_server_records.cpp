/*
 * Exercises the fleet server's HTTP API end to end through TestServer. Each test gets a fresh
 * server with the seeded fixture plus one record of every kind, then calls endpoints with the
 * fixture's admin, maintenance or driver tokens and checks status codes, JSON shapes and side
 * effects. Some checks read or change the database directly through server().db() to backdate
 * rows, set capacities, insert templates and count notification and audit rows. Each data-driven
 * test pairs a *_data method that declares columns and rows with a body that fetches them. Qt Test
 * runs init and cleanup around every row, so no row sees another row's changes.
 */
#include "test_server.h"

#include "gazetteer.h"

#include <QTest>
#include <QUrlQuery>

using namespace veloma::server;
using namespace veloma::server::test;

// The main path of every endpoint with the shape the client reads, and the behaviour behind it.
class TstServerRecords : public QObject
{
    Q_OBJECT

private:
    // Owns the server under test. It is rebuilt in init and released in cleanup, so every test
    // function and every data row starts from the same seeded state.
    std::unique_ptr<TestServer> s;
    // Id of the trip that createOneOfEach starts for driver token A on vehicle1. It is still open
    // when each test begins; only the tests that post to its finish endpoint close it.
    qint64 m_trip = 0;
    // Id of the refuelling created in setup: vehicle1 at 1100 km, 30.25 L, total 178.5. The
    // review, integer-type and dashboard tests read or change it.
    qint64 m_fuel = 0;

    // Shortcut to the fixture seeded in init. It is only valid while s holds a server.
    const Fixture& f() const { return s->fixture(); }

    // Counts notification rows for one target role and entity type whose read_at is still null. It
    // reads the table directly rather than going through an endpoint, so the count does not depend
    // on which token is asking.
    qint64 unreadFor(const QString& role, const QString& entityType)
    {
        // The placeholders are bound in order: role first, then entityType.
        return s->server().db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE target_role = ?"
                                                         " AND entity_type = ? AND read_at IS NULL"),
                                          {role, entityType});
    }

    // One record of each kind, created through the API.
    void createOneOfEach()
    {
        // The trip is started first. Later tests expect this start to have produced one ADMIN TRIP
        // notification and to have put driver A ON_TRIP. QVERIFY fails on a zero id. A failing
        // check returns only from this helper, and Qt Test still records the failure for the
        // running test.
        m_trip = s->startTrip(f().driverTokenA, f().vehicle1, std::nullopt);
        QVERIFY(m_trip);
        // A single GPS point for the open trip. The live-map test expects its latitude and speed
        // back unchanged. The endpoint answers 204 with no body.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/tracking/point").arg(m_trip), f().driverTokenA,
                         Json{{"latitude", -22.7512}, {"longitude", -47.3321}, {"speedKmh", 42.5}, {"accuracy", 5.0},
                              {"bearing", 90.0}}).status, 204);
        // The odometer photo is uploaded first so the record can point at an existing upload. The
        // invoice URL is sent as an explicit null. At 1100 km this reading moves vehicle1's
        // odometer, which tests later in this file rely on.
        const Reply fuel = s->post(QStringLiteral("/api/fuel-records"), f().driverTokenA,
                                   Json{{"vehicleId", f().vehicle1}, {"driverId", f().driverA}, {"driverName", "Ana Motorista"},
                                        {"odometerKm", 1100}, {"fuelType", "GASOLINA"}, {"liters", 30.25}, {"totalValue", 178.5},
                                        {"invoiceFileUrl", nullptr}, {"odometerPhotoUrl", str(s->uploadedPhoto(f().driverTokenA))}});
        QCOMPARE(fuel.status, 201);
        // The id is kept for later tests to look up, review or backdate this exact record.
        m_fuel = fuel.json["id"].get<qint64>();
        // A schedule dated in 2030 stays PENDING. cancellingAScheduleRemovesItFromThePending
        // expects it to be the only pending one, and the schedule tests that need a clean slate
        // delete it first.
        QCOMPARE(s->post(QStringLiteral("/api/schedules"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"scheduledDate", "2030-02-01"}, {"workshopName", "Oficina X"},
                              {"serviceType", "Revisao"}, {"description", nullptr}, {"estimatedCost", 300.0},
                              {"isRecurring", false}, {"recurringIntervalKm", nullptr}}).status, 201);
        // A fine for driver A. finePaidAndLeaderboard pays the first fine in the list, which is
        // this one.
        QCOMPARE(s->post(QStringLiteral("/api/fines"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"driverId", f().driverA}, {"fineDate", "2026-01-10"},
                              {"amount", 130.16}, {"infraction", "Excesso de velocidade"}, {"location", "Av. Brasil"}}).status, 201);
        // The expiry date is in the past, so the dashboard is expected to count one expired
        // document.
        QCOMPARE(s->post(QStringLiteral("/api/documents"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"documentType", "IPVA"}, {"expiryDate", "2020-01-01"},
                              {"description", nullptr}, {"fileUrl", nullptr}}).status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/accidents"), f().adminToken,
                         Json{{"accidentDate", "2026-03-01T10:00:00"}, {"locationDescription", "Centro"}, {"description", "Batida"},
                              {"vehicleDamage", "Para-choque"}, {"hasVictims", false}, {"policeReportNumber", nullptr},
                              {"vehicleId", f().vehicle1}}).status, 201);
        // Reserves vehicle1 from 08:00 to 12:00. reservationsOfTheDriverAndOverlaps then tries
        // 11:00 to 13:00 on the same vehicle and expects a conflict.
        QCOMPARE(s->post(QStringLiteral("/api/v1/reservations"), f().driverTokenA,
                         Json{{"title", "Visita"}, {"vehicleId", f().vehicle1}, {"driverId", f().driverA},
                              {"startDatetime", "2030-01-01T08:00:00"}, {"endDatetime", "2030-01-01T12:00:00"}}).status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/parts"), f().adminToken,
                         Json{{"code", "P1"}, {"name", "Filtro"}, {"manufacturer", nullptr}, {"referencePrice", 12.5},
                              {"minStock", 5}, {"compatibleVehicles", nullptr}}).status, 201);
        // checklistJson is a JSON array carried as a string inside the JSON body, not a nested
        // array.
        QCOMPARE(s->post(QStringLiteral("/api/templates"), f().adminToken,
                         Json{{"name", "T1"}, {"vehicleCategory", nullptr}, {"serviceType", "Revisao"},
                              {"checklistJson", "[\"Item 1\"]"}, {"estimatedCost", nullptr}, {"intervalKm", 10000},
                              {"intervalDays", nullptr}}).status, 201);
        QCOMPARE(s->post(QStringLiteral("/api/workshops"), f().adminToken,
                         Json{{"cnpj", "11.222.333/0001-81"}, {"name", "Oficina X"}, {"address", nullptr}, {"phone", nullptr},
                              {"contactName", nullptr}, {"specialties", "Freios"}, {"contractValue", nullptr}}).status, 201);
        // Only the gasoline reference price is set. stationEditKeepsAPriceLeftOut finds this
        // station by name and checks that the 5.89 survives a partial edit.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-stations"), f().adminToken,
                         Json{{"cnpj", "11.222.333/0001-81"}, {"name", "Posto A"}, {"brand", nullptr}, {"address", nullptr},
                              {"phone", nullptr}, {"referenceGasolinePrice", 5.89}, {"referenceDieselPrice", nullptr},
                              {"referenceEthanolPrice", nullptr}}).status, 201);
        // The budget for this department and year. budgetSavedTwiceKeepsOneEntry saves the same
        // pair again and expects an update rather than a second entry.
        QCOMPARE(s->post(QStringLiteral("/api/budgets"), f().adminToken,
                         Json{{"department", "Saude"}, {"year", 2026}, {"monthlyBudget", 5000}}).status, 201);
        // No endpoint is used here to create inspection templates, so one row is inserted with
        // SQL. The inspection below passes templateId 1, the id this insert is expected to receive
        // in a fresh database.
        s->server().db().exec(QStringLiteral("INSERT INTO inspection_templates (name, items_json) VALUES ('Diario', '[\"Pneus\"]')"));
        // The inspection is created last because it depends on the template row inserted just
        // above.
        QCOMPARE(s->post(QStringLiteral("/api/v1/inspections"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"templateId", 1}, {"inspectionType", "PRE_TRIP"}}).status, 201);
    }

private Q_SLOTS:
    // Order matters: the fixture must exist before createOneOfEach uses its tokens, drivers and
    // vehicles.
    void init()
    {
        s = std::make_unique<TestServer>();
        s->seedFixture();
        createOneOfEach();
    }
    // Destroys the server, and with it everything the test created, before the next function or
    // row.
    void cleanup() { s.reset(); }

    // Each row names an endpoint, the shape of its reply and the keys the first item must carry.
    // "page" means an object with a content array and integer paging fields, "array" means a bare
    // array, and "object" means the keys belong to the reply itself. Large size parameters keep
    // the setup records on the first page.
    void listsAnswerTheShapeTheClientReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shape");   // page, array or object
        QTest::addColumn<QStringList>("keys");   // of the first element (or of the object)
        // The fixture holds three vehicles, so size=100 returns all of them on page 0.
        QTest::newRow("vehicles") << "/api/vehicles?size=100" << "page"
                                  << QStringList{"id", "plate", "brand", "model", "year", "department", "currentKm",
                                                 "lastMaintenanceKm", "maintenanceIntervalKm", "status"};
        QTest::newRow("drivers") << "/api/drivers?size=1000" << "page"
                                 << QStringList{"id", "name", "document", "phone", "department", "active", "status"};
        QTest::newRow("trips") << "/api/trips?size=1000" << "page"
                               << QStringList{"id", "vehicle", "driver", "origin", "destination", "purpose", "startKm",
                                              "estimatedDistanceKm", "startedAt", "status"};
        QTest::newRow("fuel records") << "/api/fuel-records?size=1000" << "page"
                                      << QStringList{"id", "vehicle", "driverId", "driverName", "liters", "totalValue",
                                                     "odometerKm", "status", "odometerPhotoUrl"};
        QTest::newRow("fines") << "/api/fines" << "page"
                               << QStringList{"id", "vehicle", "driver", "fineDate", "amount", "infraction", "location", "paid"};
        QTest::newRow("schedules") << "/api/schedules" << "array"
                                   << QStringList{"id", "vehicle", "scheduledDate", "estimatedCost", "status", "isRecurring"};
        QTest::newRow("documents") << "/api/documents" << "array" << QStringList{"id", "vehicle", "documentType", "expiryDate"};
        QTest::newRow("users") << "/api/users" << "array" << QStringList{"id", "name", "email", "role", "driverId", "active"};
        // This list is non-empty because the trip start and the driver's refuelling in setup both
        // notify administrators.
        QTest::newRow("notifications") << "/api/notifications/unread?role=ADMIN" << "array"
                                       << QStringList{"id", "title", "message", "targetRole", "createdAt", "readAt",
                                                      "entityType", "entityId"};
        QTest::newRow("accidents") << "/api/accidents" << "array"
                                   << QStringList{"locationDescription", "hasVictims", "vehicle", "accidentDate"};
        QTest::newRow("reservations") << "/api/v1/reservations?size=50" << "page"
                                      << QStringList{"id", "title", "status", "vehicle", "startDatetime", "endDatetime"};
        QTest::newRow("inspections") << "/api/v1/inspections?size=50" << "page"
                                     << QStringList{"id", "vehicle", "inspectionType", "status"};
        QTest::newRow("inspection templates") << "/api/v1/inspections/templates" << "array" << QStringList{"id", "name"};
        QTest::newRow("parts") << "/api/parts" << "array"
                               << QStringList{"name", "code", "referencePrice", "stockQuantity", "minStock"};
        QTest::newRow("templates") << "/api/templates" << "array" << QStringList{"id", "name", "serviceType", "checklistJson"};
        QTest::newRow("workshops") << "/api/workshops" << "array" << QStringList{"name", "cnpj", "specialties"};
        QTest::newRow("stations") << "/api/fuel-stations" << "array"
                                  << QStringList{"id", "name", "cnpj", "brand", "referenceGasolinePrice", "active"};
        // The year must match the 2026 budget created in setup, or the array would be empty and
        // the row would fail.
        QTest::newRow("budgets") << "/api/budgets?year=2026" << "array" << QStringList{"department", "monthlyBudget"};
        QTest::newRow("audit") << "/api/audit?page=0&size=30&sort=createdAt,desc" << "page"
                               << QStringList{"action", "actor", "entityType", "entityId", "description", "createdAt"};
        QTest::newRow("config") << "/api/config" << "array" << QStringList{"configKey", "configValue"};
        QTest::newRow("live map") << "/api/trips/active-locations" << "array"
                                  << QStringList{"tripId", "plate", "driverName", "origin", "destination", "hasLocation",
                                                 "latitude", "longitude", "speedKmh", "bearing"};
        // {trip} is a placeholder that the test body swaps for m_trip, which is only known at run
        // time.
        QTest::newRow("trail") << "/api/trips/{trip}/tracking/points" << "array"
                               << QStringList{"latitude", "longitude", "speedKmh", "recordedAt"};
        // The dashboard is a single object, so its keys are checked on the reply itself rather
        // than on a first element.
        QTest::newRow("dashboard") << "/api/dashboard" << "object"
                                   << QStringList{"activeVehicles", "openTrips", "pendingFuelRecords", "overdueMaintenance",
                                                  "expiredDocuments", "totalFuelCost", "totalMaintenanceCost",
                                                  "avgConsumption", "monthlyCosts", "departmentComparison", "vehicleRanking"};
        QTest::newRow("kpi") << "/api/v1/executive-dashboard/kpi" << "object"
                             << QStringList{"totalVehicles", "activeVehicles", "fleetUtilizationPct", "totalCostYtd",
                                            "totalKmYtd", "costPerKmYtd", "totalTripsYtd", "pendingInspections",
                                            "expiringDocuments", "pendingComplianceChecks"};
        // Utilisation is asked for the same year as the budget and returns a per-vehicle array.
        QTest::newRow("utilisation") << "/api/dashboard/utilization?year=2026" << "array"
                                     << QStringList{"plate", "utilizationPct"};
    }
    void listsAnswerTheShapeTheClientReads()
    {
        QFETCH(QString, path);
        QFETCH(QString, shape);
        QFETCH(QStringList, keys);
        // Rows without the placeholder pass through unchanged.
        path.replace(QLatin1String("{trip}"), QString::number(m_trip));
        const Reply r = s->get(path, f().adminToken);
        // On a non-200 reply, the raw body becomes the failure message, which usually carries the
        // server's error text.
        QVERIFY2(r.status == 200, r.body.constData());
        Json item;
        // Besides the keys, a page must have integer totalElements, size and number, plus a
        // non-empty content array, so there is an item to inspect.
        if (shape == QLatin1String("page")) {
            QVERIFY(r.json.is_object());
            QVERIFY(r.json["content"].is_array());
            QVERIFY(r.json["totalElements"].is_number_integer());
            QVERIFY(r.json["size"].is_number_integer());
            QVERIFY(r.json["number"].is_number_integer());
            QVERIFY(!r.json["content"].empty());
            item = r.json["content"][0];
        } else if (shape == QLatin1String("array")) {
            QVERIFY(r.json.is_array());
            QVERIFY(!r.json.empty());
            item = r.json[0];
        } else {
            QVERIFY(r.json.is_object());
            item = r.json;
        }
        // Only the presence of each key is checked, not its value or type. The failure message
        // names the missing key and dumps the item.
        for (const QString& k : keys)
            QVERIFY2(item.contains(str(k)), qPrintable(QStringLiteral("missing %1 in %2").arg(k, qstr(item.dump()))));
    }

    // Checks JSON number types: identifiers and kilometre readings must arrive as integers rather
    // than floats, while litres keep their 30.25 exactly. The fuel record nests its vehicle as an
    // object with an id and plate.
    void integersStayIntegers()
    {
        const Json v = s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json;
        QVERIFY(v["id"].is_number_integer());
        QVERIFY(v["currentKm"].is_number_integer());
        QVERIFY(v["year"].is_number_integer());
        const Json rec = s->get(QStringLiteral("/api/fuel-records/%1").arg(m_fuel), f().adminToken).json;
        QVERIFY(rec["odometerKm"].is_number_integer());
        QCOMPARE(rec["liters"].get<double>(), 30.25);
        QVERIFY(rec["vehicle"]["id"].is_number_integer());
        QVERIFY(rec["vehicle"]["plate"] == "ABC1D23");
    }

    // The fixture has three vehicles. Size 2, page 0 gives 2 items; page 1 skips 2 and gives the
    // remaining 1; page 5 skips 10 and gives 0; size 100 gives all 3.
    void pagingHonoursSizeAndPage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::newRow("first page of two") << 2 << 0 << 2;
        QTest::newRow("second page of two") << 2 << 1 << 1;
        QTest::newRow("past the end") << 2 << 5 << 0;
        QTest::newRow("all") << 100 << 0 << 3;
        // The offset 5000 × 500000 = 2,500,000,000 lies past the 32-bit int range. The reply must
        // still be an empty page that echoes both values and the total of 3.
        QTest::newRow("largest page of the largest size") << 5000 << 500000 << 0;
    }
    void pagingHonoursSizeAndPage()
    {
        QFETCH(int, size);
        QFETCH(int, page);
        QFETCH(int, count);
        // Both parameters go in the query string. The reply must echo them in size and number,
        // whatever the number of items returned.
        const Reply r = s->get(QStringLiteral("/api/vehicles?size=%1&page=%2").arg(size).arg(page), f().adminToken);
        QCOMPARE(r.json["content"].size(), size_t(count));
        // totalElements counts every vehicle, not just the ones on the requested page, so it stays
        // 3 in every row.
        QCOMPARE(r.json["totalElements"].get<int>(), 3);
        QCOMPARE(r.json["size"].get<int>(), size);
        QCOMPARE(r.json["number"].get<int>(), page);
    }

    // Follows the setup trip from open to finished. It checks the admin notifications, the
    // driver's status, the live map and the vehicle odometer at each end, then checks that a
    // finished trip refuses further changes.
    void tripLifecycleMovesTheFleet()
    {
        const Fixture& fx = f();
        // Started in setup: the administrators were told, the driver is on a trip, the map shows it.
        QCOMPARE(unreadFor(QStringLiteral("ADMIN"), QStringLiteral("TRIP")), 1);
        // The driver's own status is read through /me with the driver's token, not through the
        // admin list.
        QVERIFY(s->get(QStringLiteral("/api/drivers/me"), fx.driverTokenA).json["status"] == "ON_TRIP");
        const Json live = s->get(QStringLiteral("/api/trips/active-locations"), fx.adminToken).json;
        QCOMPARE(live.size(), size_t(1));
        QCOMPARE(live[0]["hasLocation"].get<bool>(), true);
        QCOMPARE(live[0]["latitude"].get<double>(), -22.7512);
        QCOMPARE(live[0]["speedKmh"].get<double>(), 42.5);

        // A second upload supplies the end photo. The reply must return this same URL, not the one
        // from the refuelling.
        const QString endPhoto = s->uploadedPhoto(fx.driverTokenA);
        const Reply done = s->post(QStringLiteral("/api/trips/%1/finish").arg(m_trip), fx.driverTokenA,
                                   Json{{"endKm", 1042}, {"odometerPhotoUrl", str(endPhoto)}, {"observations", "ok"},
                                        {"finishedAt", "2030-01-01T10:00:00"}, {"endLatitude", -22.74},
                                        {"endLongitude", -47.32}, {"gpsDistanceKm", 40.2}});
        QCOMPARE(done.status, 200);
        QVERIFY(done.json["status"] == "COMPLETED");
        QCOMPARE(done.json["endKm"].get<qint64>(), 1042);
        QCOMPARE(qstr(done.json["odometerPhotoUrl"].get<std::string>()), endPhoto);
        // The odometer stays at the 1100 set by the setup refuelling. Finishing at 1042 is a lower
        // reading and is expected not to pull it back.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles/%1").arg(fx.vehicle1), fx.adminToken).json["currentKm"].get<qint64>(), 1100);
        // Finishing adds a second unread ADMIN TRIP notification on top of the one from the start.
        QCOMPARE(unreadFor(QStringLiteral("ADMIN"), QStringLiteral("TRIP")), 2);
        QVERIFY(s->get(QStringLiteral("/api/drivers/me"), fx.driverTokenA).json["status"] == "AVAILABLE");
        // A finished trip drops off the live map, leaving it empty.
        QCOMPARE(s->get(QStringLiteral("/api/trips/active-locations"), fx.adminToken).json.size(), size_t(0));
        // A finished trip cannot be finished again nor take points recorded after its finish.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(m_trip), fx.driverTokenA, Json{{"endKm", 1050}}).status, 409);
        // The point is stamped one second after the finishedAt sent above, and is refused with
        // 409.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/tracking/point").arg(m_trip), fx.driverTokenA,
                         Json{{"latitude", -22.7}, {"longitude", -47.3}, {"recordedAt", "2030-01-01T10:00:01"}}).status, 409);
    }

    // Driver B opens a trip on vehicle2, and its start is moved two hours back before finishing.
    // The finish at 1234 km must become vehicle2's odometer.
    void finishedTripMovesTheOdometerOfTheVehicle()
    {
        const qint64 trip = s->startTrip(f().driverTokenB, f().vehicle2, std::nullopt);
        s->backdateTrip(trip, 2 * 3600);
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(trip), f().driverTokenB, Json{{"endKm", 1234}}).status, 200);
        QCOMPARE(s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle2), f().adminToken).json["currentKm"].get<qint64>(), 1234);
    }

    // A trip with no tracking points is still listed on the live map. It reports hasLocation false
    // and omits the latitude key entirely rather than sending a null.
    void tripBeforeTheFirstPointHasNoLocation()
    {
        const qint64 trip = s->startTrip(f().driverTokenB, f().vehicle2, std::nullopt);
        const Reply live = s->get(QStringLiteral("/api/trips/active-locations"), f().adminToken);
        // The setup trip is also on the map, so the loop looks for this trip's id instead of
        // taking the first entry.
        for (const Json& v : live.json) {
            if (v["tripId"].get<qint64>() == trip) {
                QCOMPARE(v["hasLocation"].get<bool>(), false);
                QVERIFY(!v.contains("latitude"));
                return;
            }
        }
        // Reached only if no entry carried the new trip's id.
        QFAIL("open trip missing from the live map");
    }

    // Crossing vehicle1's maintenance mark on a trip finish must notify the maintenance role
    // exactly once, name the vehicle as the entity and raise the dashboard's overdue count to 1.
    void passingTheMaintenanceMarkTellsMaintenance()
    {
        QCOMPARE(unreadFor(QStringLiteral("MAINTENANCE"), QStringLiteral("VEHICLE")), 0);
        // A trip of three days: 9,050 km are plausible.
        s->backdateTrip(m_trip, 72 * 3600);
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(m_trip), f().driverTokenA, Json{{"endKm", 10050}}).status, 200);
        QCOMPARE(unreadFor(QStringLiteral("MAINTENANCE"), QStringLiteral("VEHICLE")), 1);
        // The list is fetched with the maintenance token, matching the role the notification
        // targets.
        const Json n = s->get(QStringLiteral("/api/notifications/unread?role=MAINTENANCE"), f().maintToken).json;
        QCOMPARE(n.size(), size_t(1));
        QCOMPARE(n[0]["entityId"].get<qint64>(), f().vehicle1);
        QCOMPARE(s->get(QStringLiteral("/api/dashboard"), f().adminToken).json["overdueMaintenance"].get<int>(), 1);
    }

    // Columns: the first action, the second action, the record's status after both, and the HTTP
    // status of the second call. Repeating the same action answers 200. Rejecting an already
    // approved record answers 409 and leaves it APPROVED.
    void fuelRecordReview_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("secondStatus");
        QTest::newRow("registered") << "mark-registered" << "mark-registered" << "APPROVED" << 200;
        QTest::newRow("rejected") << "reject" << "reject" << "REJECTED" << 200;
        QTest::newRow("registered, then rejected") << "mark-registered" << "reject" << "APPROVED" << 409;
    }
    void fuelRecordReview()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, status);
        QFETCH(int, secondStatus);
        // The driver's refuelling in setup left exactly one unread admin notification about fuel
        // records.
        QCOMPARE(unreadFor(QStringLiteral("ADMIN"), QStringLiteral("FUEL_RECORD")), 1);
        // The action name is the last path segment, for example /api/fuel-records/<id>/reject.
        const Reply r = s->post(QStringLiteral("/api/fuel-records/%1/%2").arg(m_fuel).arg(first), f().adminToken);
        QCOMPARE(r.status, 200);
        QCOMPARE(qstr(r.json["status"].get<std::string>()), status);
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records/%1/%2").arg(m_fuel).arg(second), f().adminToken).status, secondStatus);
        // Reading the record back confirms the stored status, not just the status in the action's
        // reply.
        QCOMPARE(qstr(s->get(QStringLiteral("/api/fuel-records/%1").arg(m_fuel), f().adminToken).json["status"].get<std::string>()),
                 status);
    }

    void refuellingMovesTheOdometerForward()
    {
        // Created in setup at 1100 km, the vehicle read 1000 km before.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json["currentKm"].get<qint64>(), 1100);
        // An admin records a refuelling at 900 km, below the stored 1100. The record is still
        // created with 201, but the odometer must not move back.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"odometerKm", 900}, {"fuelType", "ETANOL"}, {"liters", 10},
                              {"totalValue", 40}}).status, 201);
        QCOMPARE(s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json["currentKm"].get<qint64>(), 1100);
    }

    // The receipt key is unique across refuellings. The same key is refused even when it is sent
    // grouped with spaces, a malformed key is refused, and records with no key never clash.
    void oneReceiptOneRefuelling()
    {
        const QString key = QStringLiteral("35261112345678000190650010000012341123456786");
        // The key is passed as Json so the same lambda can send a string or an explicit null.
        auto refuel = [this](const Json& nfceKey) {
            Json body{{"vehicleId", f().vehicle1}, {"odometerKm", 1200}, {"fuelType", "GASOLINA"}, {"liters", 20},
                      {"totalValue", 118.0}};
            body["nfceKey"] = nfceKey;
            return s->post(QStringLiteral("/api/fuel-records"), f().driverTokenA, body);
        };
        const Reply first = refuel(key.toStdString());
        QCOMPARE(first.status, 201);
        QCOMPARE(qstr(first.json["nfceKey"].get<std::string>()), key);
        // The same receipt again, also as printed in groups of four.
        QString grouped;
        // Builds the grouped form: every four characters are followed by a space, including a
        // trailing space after the last group. A 409 for this form shows the server compares keys
        // with the spaces removed.
        for (int i = 0; i < key.size(); i += 4)
            grouped += key.mid(i, 4) + QLatin1Char(' ');
        for (const QString& again : {key, grouped}) {
            const Reply second = refuel(again.toStdString());
            QCOMPARE(second.status, 409);
            // Both the first refusal and the grouped one must carry the same fixed message.
            QCOMPARE(second.message(), QStringLiteral("Esta nota fiscal ja foi registrada"));
        }
        // A four-digit key is refused as invalid input with 422, not as a duplicate.
        QCOMPARE(refuel("1234").status, 422);
        // Records without a receipt key never collide.
        QCOMPARE(refuel(nullptr).status, 201);
        QCOMPARE(refuel(nullptr).status, 201);
    }

    // A station update that leaves a price out keeps the stored value, while an explicit null
    // clears it. So an absent field and a null field are handled differently.
    void stationEditKeepsAPriceLeftOut()
    {
        // The station's id is read with SQL, since the create reply in setup was not kept.
        const qint64 id = s->server().db().scalarInt(QStringLiteral("SELECT id FROM fuel_stations WHERE name = 'Posto A'"));
        QCOMPARE(s->put(QStringLiteral("/api/fuel-stations/%1").arg(id), f().adminToken,
                        Json{{"cnpj", "11.222.333/0001-81"}, {"name", "Posto A"}, {"referenceDieselPrice", 6.09}}).status, 200);
        // Index 0 is used because setup created only one station.
        const Json station = s->get(QStringLiteral("/api/fuel-stations"), f().adminToken).json[0];
        QCOMPARE(station["referenceGasolinePrice"].get<double>(), 5.89);
        QCOMPARE(station["referenceDieselPrice"].get<double>(), 6.09);

        // A price sent as null is cleared; the others stay.
        QCOMPARE(s->put(QStringLiteral("/api/fuel-stations/%1").arg(id), f().adminToken,
                        Json{{"cnpj", "11.222.333/0001-81"}, {"name", "Posto A"}, {"referenceGasolinePrice", nullptr}})
                     .status,
                 200);
        // After the second update, gasoline must be null while diesel keeps the 6.09 from the
        // first update.
        const Json cleared = s->get(QStringLiteral("/api/fuel-stations"), f().adminToken).json[0];
        QVERIFY(cleared["referenceGasolinePrice"].is_null());
        QCOMPARE(cleared["referenceDieselPrice"].get<double>(), 6.09);
    }

    // Deltas are applied to the stored odometer. One km backwards is refused with 422; an
    // unchanged reading or one 250 km forwards is accepted.
    void vehicleOdometerOnlyMovesForwards_data()
    {
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<int>("status");
        QTest::newRow("backwards") << qint64(-1) << 422;
        QTest::newRow("unchanged") << qint64(0) << 200;
        QTest::newRow("forwards") << qint64(250) << 200;
    }
    void vehicleOdometerOnlyMovesForwards()
    {
        QFETCH(qint64, delta);
        QFETCH(int, status);
        const QString path = QStringLiteral("/api/vehicles/%1").arg(f().vehicle1);
        Json v = s->get(path, f().adminToken).json;
        // The stored reading is 1100 after setup. The forwards row therefore sends 1350 and
        // expects 1350 back.
        const qint64 stored = v["currentKm"].get<qint64>();
        v["currentKm"] = stored + delta;
        QCOMPARE(s->put(path, f().adminToken, v).status, status);
        // On success the new reading must be stored; on refusal the old one must remain.
        QCOMPARE(s->get(path, f().adminToken).json["currentKm"].get<qint64>(), status == 200 ? stored + delta : stored);
    }

    // Every row expects the next mark 140000 + 5220 = 145220. This holds whether the edit leaves
    // out the last maintenance reading, the interval, both, or neither.
    void vehicleEditWithoutTheMaintenanceFieldsKeepsThem_data()
    {
        QTest::addColumn<QStringList>("leftOut");
        QTest::addColumn<qint64>("nextMark");
        QTest::newRow("both left out") << QStringList{"lastMaintenanceKm", "maintenanceIntervalKm"} << qint64(145220);
        QTest::newRow("interval left out") << QStringList{"maintenanceIntervalKm"} << qint64(145220);
        QTest::newRow("last mark left out") << QStringList{"lastMaintenanceKm"} << qint64(145220);
        QTest::newRow("both given") << QStringList{} << qint64(145220);
    }
    void vehicleEditWithoutTheMaintenanceFieldsKeepsThem()
    {
        QFETCH(QStringList, leftOut);
        QFETCH(qint64, nextMark);
        const QString path = QStringLiteral("/api/vehicles/%1").arg(f().vehicle1);
        Json v = s->get(path, f().adminToken).json;
        // The first PUT stores both maintenance fields so the second PUT has known values to keep.
        v["lastMaintenanceKm"] = 140000;
        v["maintenanceIntervalKm"] = 5220;
        QCOMPARE(s->put(path, f().adminToken, v).status, 200);

        // The derived nextMaintenanceKm is removed from the body each time. The value checked in
        // the reply must come from the stored fields, not from an echo of the request.
        v.erase("nextMaintenanceKm");
        for (const QString& key : leftOut)
            v.erase(key.toStdString());
        v["model"] = "Strada Freedom";
        const Reply saved = s->put(path, f().adminToken, v);
        QCOMPARE(saved.status, 200);
        QVERIFY(saved.json["model"] == "Strada Freedom");
        // The mark is recomputed from the kept fields: 140000 + 5220 = 145220.
        QCOMPARE(saved.json["nextMaintenanceKm"].get<qint64>(), nextMark);
        QCOMPARE(s->get(path, f().adminToken).json["lastMaintenanceKm"].get<qint64>(), 140000);
    }

    // Editing an inactive vehicle keeps its deactivation data. Setting its status back to ACTIVE
    // must drop the date, reason and sale value, or return them as null.
    void reactivationClearsTheDeactivation()
    {
        const QString path = QStringLiteral("/api/vehicles/%1").arg(f().vehicle1);
        QCOMPARE(s->post(path + QStringLiteral("/deactivate"), f().adminToken, Json{{"reason", "Leilao"}, {"saleValue", 1000.0}}).status, 200);
        Json v = s->get(path, f().adminToken).json;
        QVERIFY(v.contains("deactivationDate"));
        // An edit of the inactive vehicle keeps its deactivation.
        v["color"] = "Azul";
        QCOMPARE(s->put(path, f().adminToken, v).status, 200);
        v = s->get(path, f().adminToken).json;
        QCOMPARE(v["deactivationReason"].get<std::string>(), std::string("Leilao"));
        v["status"] = "ACTIVE";
        // The body was just re-read, so it still carries the deactivation fields. The server must
        // clear them because the status is now ACTIVE, not because they were left out.
        QCOMPARE(s->put(path, f().adminToken, v).status, 200);
        v = s->get(path, f().adminToken).json;
        QCOMPARE(v["status"].get<std::string>(), std::string("ACTIVE"));
        for (const char* key : {"deactivationDate", "deactivationReason", "saleValue"})
            QVERIFY2(!v.contains(key) || v[key].is_null(), key);
    }

    // The tank capacity is set to 50 L with SQL. Exactly 50 L is not flagged, while 50.5 L is, so
    // the flag fires only when the litres are strictly above the capacity.
    void litresAboveTheTankAreFlagged()
    {
        s->server().db().exec(QStringLiteral("UPDATE vehicles SET tank_capacity_l = 50 WHERE id = ?"), {f().vehicle1});
        auto flagged = [this](double liters) {
            const Reply r = s->post(QStringLiteral("/api/fuel-records"), f().adminToken,
                                    Json{{"vehicleId", f().vehicle1}, {"odometerKm", 1200}, {"fuelType", "GASOLINA"},
                                         {"liters", liters}, {"totalValue", 100.0}});
            // The creation status is not checked here; only the flag in the reply matters.
            return r.json["exceedsTankCapacity"].get<bool>();
        };
        QVERIFY(!flagged(50));
        QVERIFY(flagged(50.5));
    }

    // A part starts with the stock it is created with, and its stock, minimum and price change later;
    // what the update leaves out stays.
    void partStockIsSetAndChanged()
    {
        // Created with the maintenance token, with an initial stock of 12 that must be echoed
        // back.
        const Reply created = s->post(QStringLiteral("/api/parts"), f().maintToken,
                                      Json{{"code", "F-20"}, {"name", "Filtro de ar"}, {"referencePrice", 48.9},
                                           {"stockQuantity", 12}, {"minStock", 4}});
        QCOMPARE(created.status, 201);
        QCOMPARE(created.json["stockQuantity"].get<qint64>(), 12);
        const qint64 id = created.json["id"].get<qint64>();

        // A partial update sends only the stock and the minimum. The reference price and code must
        // come back unchanged.
        const Reply changed = s->put(QStringLiteral("/api/parts/%1").arg(id), f().maintToken,
                                     Json{{"stockQuantity", 3}, {"minStock", 6}});
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json["stockQuantity"].get<qint64>(), 3);
        QCOMPARE(changed.json["minStock"].get<qint64>(), 6);
        QCOMPARE(changed.json["referencePrice"].get<double>(), 48.9);
        QCOMPARE(changed.json["code"].get<std::string>(), std::string("F-20"));

        // Three refusals follow: a negative stock (422), an id 1000 past the part's own (404), and
        // a driver token (403).
        QCOMPARE(s->put(QStringLiteral("/api/parts/%1").arg(id), f().maintToken, Json{{"stockQuantity", -1}}).status, 422);
        QCOMPARE(s->put(QStringLiteral("/api/parts/%1").arg(id + 1000), f().maintToken, Json{{"stockQuantity", 1}}).status, 404);
        QCOMPARE(s->put(QStringLiteral("/api/parts/%1").arg(id), f().driverTokenA, Json{{"stockQuantity", 99}}).status, 403);
        const Json list = s->get(QStringLiteral("/api/parts"), f().adminToken).json;
        // The list must still show a stock of 3, so none of the refused updates changed the part.
        for (const Json& part : list) {
            if (part["id"].get<qint64>() == id)
                QCOMPARE(part["stockQuantity"].get<qint64>(), 3);
        }
    }

    // Pending maintenance that is late or due within the window reaches the maintenance staff once.
    void dueSchedulesAreAnnouncedToMaintenanceOnce()
    {
        // All schedules are deleted, including setup's 2030 one, so only the three created below
        // can be announced.
        Db& db = s->server().db();
        db.exec(QStringLiteral("DELETE FROM schedules"));
        const QDate today = QDate::currentDate();
        // Dates are relative to the current day. A failing QCOMPARE inside the lambda returns only
        // from the lambda and marks the test failed.
        const auto schedule = [this](int daysFromToday) {
            const Reply r = s->post(QStringLiteral("/api/schedules"), f().maintToken,
                                    Json{{"vehicleId", f().vehicle1},
                                         {"scheduledDate", str(QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate))}});
            QCOMPARE(r.status, 201);
        };
        // Three days late and 30 days ahead must be announced; 31 days ahead must not, which puts
        // the window's edge at 30 days.
        schedule(-3);
        schedule(30);
        schedule(31);
        // Collects the maintenance user's unread SCHEDULE_DUE notifications as "title: message"
        // strings and sorts them, so the comparison ignores the order they arrive in.
        const auto announced = [this] {
            const Json unread = s->get(QStringLiteral("/api/notifications/unread"), f().maintToken).json;
            QStringList out;
            for (const Json& n : unread) {
                if (n.value("entityType", std::string()) == "SCHEDULE_DUE")
                    out << QString::fromStdString(n["title"].get<std::string>()) + QStringLiteral(": ")
                               + QString::fromStdString(n["message"].get<std::string>());
            }
            out.sort();
            return out;
        };
        const QString plate = QString::fromStdString(
            s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json["plate"].get<std::string>());
        // Sorted, the overdue entry comes first because "atrasada" sorts before "proxima". Dates
        // use day/month/year with zero padding.
        const QStringList expected{
            QStringLiteral("Revisao atrasada: Revisao de %1 agendada para %2").arg(plate, today.addDays(-3).toString(QStringLiteral("dd/MM/yyyy"))),
            QStringLiteral("Revisao proxima: Revisao de %1 agendada para %2").arg(plate, today.addDays(30).toString(QStringLiteral("dd/MM/yyyy")))};
        QCOMPARE(announced(), expected);
        // A second listing must return the same two entries, with no duplicates, which shows each
        // due schedule is announced only once.
        QCOMPARE(announced(), expected);
        // These announcements go only to the maintenance role, never to administrators.
        QCOMPARE(unreadFor(QStringLiteral("ADMIN"), QStringLiteral("SCHEDULE_DUE")), 0);
    }

    // Completing at 12000 km must leave the vehicle's last maintenance reading plus its interval
    // at 22000 for a single schedule, or at 17000 for one recurring every 5000 km. Only the
    // recurring case leaves a new pending schedule.
    void completingAScheduleSetsTheNextMark_data()
    {
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<qint64>("nextMark");
        QTest::addColumn<int>("pendingAfter");
        QTest::newRow("single") << false << qint64(12000 + 10000) << 0;
        QTest::newRow("recurring every 5000 km") << true << qint64(12000 + 5000) << 1;
    }
    void completingAScheduleSetsTheNextMark()
    {
        QFETCH(bool, recurring);
        QFETCH(qint64, nextMark);
        QFETCH(int, pendingAfter);
        Db& db = s->server().db();
        // Clears setup's pending schedule so the pending count afterwards reflects only this
        // completion.
        db.exec(QStringLiteral("DELETE FROM schedules"));
        const Reply created = s->post(QStringLiteral("/api/schedules"), f().maintToken,
                                      Json{{"vehicleId", f().vehicle2}, {"scheduledDate", "2030-01-10"},
                                           {"serviceType", "Revisao"}, {"isRecurring", recurring},
                                           {"recurringIntervalKm", recurring ? Json(5000) : Json()}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.json["id"].get<qint64>();
        const Reply done = s->post(QStringLiteral("/api/schedules/%1/complete").arg(id), f().maintToken,
                                   Json{{"actualCost", 450.0}, {"invoicePhotoUrl", nullptr}, {"workshopRating", 4},
                                        {"checklistJson", "{\"Freios conferidos\":true}"}, {"mechanicNotes", nullptr},
                                        {"completedKm", 12000}});
        QCOMPARE(done.status, 200);
        QVERIFY(done.json["status"] == "DONE");
        const Json v = s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle2), f().adminToken).json;
        // The sum is checked rather than each field alone. For the recurring row, the 5000 km
        // interval is expected to set the next mark at 17000.
        QCOMPARE(v["lastMaintenanceKm"].get<qint64>() + v["maintenanceIntervalKm"].get<qint64>(), nextMark);
        // The completion reading also becomes vehicle2's odometer.
        QCOMPARE(v["currentKm"].get<qint64>(), 12000);
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM schedules WHERE status = 'PENDING'")), pendingAfter);
        // The workshop reading at completion does not count as passing the new mark.
        QCOMPARE(unreadFor(QStringLiteral("MAINTENANCE"), QStringLiteral("VEHICLE")), 0);
        // A completed schedule can be neither completed again nor deleted; both requests answer
        // 409.
        QCOMPARE(s->post(QStringLiteral("/api/schedules/%1/complete").arg(id), f().maintToken, Json::object()).status, 409);
        QCOMPARE(s->request("DELETE", QStringLiteral("/api/schedules/%1").arg(id), f().maintToken).status, 409);
    }

    // Setup's 2030 schedule is the only pending one. Deleting it answers 204 and leaves the
    // pending filter empty.
    void cancellingAScheduleRemovesItFromThePending()
    {
        const Json list = s->get(QStringLiteral("/api/schedules?status=PENDING"), f().adminToken).json;
        QCOMPARE(list.size(), size_t(1));
        const qint64 id = list[0]["id"].get<qint64>();
        QCOMPARE(s->request("DELETE", QStringLiteral("/api/schedules/%1").arg(id), f().adminToken).status, 204);
        QCOMPARE(s->get(QStringLiteral("/api/schedules?status=PENDING"), f().adminToken).json.size(), size_t(0));
    }

    // A new DRIVER account starts unlinked. Linking is refused for a driver already tied to
    // another account and for a non-driver account, and a null driverId removes the link.
    void usersLinkAndUnlinkDrivers()
    {
        const Reply created = s->post(QStringLiteral("/api/users"), f().adminToken,
                                      Json{{"name", "Novo"}, {"email", "novo@test.local"}, {"password", "Xy7#pq2L"},
                                           {"role", "DRIVER"}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.json["id"].get<qint64>();
        QVERIFY(created.json["driverId"].is_null());
        // A driver already linked to another account is refused.
        QCOMPARE(s->put(QStringLiteral("/api/users/%1/link-driver").arg(id), f().adminToken, Json{{"driverId", f().driverA}}).status, 409);
        const qint64 driver = s->post(QStringLiteral("/api/drivers"), f().adminToken, Json{{"name", "Novo"}}).json["id"].get<qint64>();
        const Reply linked = s->put(QStringLiteral("/api/users/%1/link-driver").arg(id), f().adminToken, Json{{"driverId", driver}});
        QCOMPARE(linked.json["driverId"].get<qint64>(), driver);
        // After linking, the new account's credentials must yield a non-empty login result.
        QCOMPARE(s->login(QStringLiteral("novo@test.local"), QStringLiteral("Xy7#pq2L")).isEmpty(), false);
        const Reply unlinked = s->put(QStringLiteral("/api/users/%1/link-driver").arg(id), f().adminToken, Json{{"driverId", nullptr}});
        QVERIFY(unlinked.json["driverId"].is_null());
        // The maintenance user is not a driver account, so linking a driver to it is refused as
        // invalid with 422.
        QCOMPARE(s->put(QStringLiteral("/api/users/%1/link-driver").arg(f().maintUser), f().adminToken,
                        Json{{"driverId", driver}}).status, 422);
    }

    // Saves an edited vehicle1, then deactivates it without a body. vehicle1 is the fixture's only
    // active vehicle, so the dashboard's active count must fall to zero.
    void vehicleSaveAndDeactivate()
    {
        Json body = s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json;
        body["model"] = "Strada Freedom";
        body["maintenanceIntervalKm"] = 1000;
        const Reply saved = s->put(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken, body);
        QCOMPARE(saved.status, 200);
        QVERIFY(saved.json["model"] == "Strada Freedom");
        const Reply off = s->post(QStringLiteral("/api/vehicles/%1/deactivate").arg(f().vehicle1), f().adminToken);
        QVERIFY(off.json["status"] == "INACTIVE");
        QVERIFY(off.json.contains("deactivationDate"));
        QCOMPARE(s->get(QStringLiteral("/api/dashboard"), f().adminToken).json["activeVehicles"].get<int>(), 0);
    }

    // Checks the dashboard counts left by setup: one active vehicle, the open trip, the pending
    // refuelling, the expired document and 178.5 of fuel. The last of the 12 monthly entries must
    // hold that same refuelling.
    void dashboardCountsTheData()
    {
        const Json d = s->get(QStringLiteral("/api/dashboard"), f().adminToken).json;
        QCOMPARE(d["activeVehicles"].get<int>(), 1);
        QCOMPARE(d["openTrips"].get<int>(), 1);
        QCOMPARE(d["pendingFuelRecords"].get<int>(), 1);
        QCOMPARE(d["expiredDocuments"].get<int>(), 1);
        QCOMPARE(d["totalFuelCost"].get<double>(), 178.5);
        QCOMPARE(d["monthlyCosts"].size(), size_t(12));
        QCOMPARE(d["monthlyCosts"].back()["fuelCost"].get<double>(), 178.5);
        // Rejected refuellings do not count as spending.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records/%1/reject").arg(m_fuel), f().adminToken).status, 200);
        QCOMPARE(s->get(QStringLiteral("/api/dashboard"), f().adminToken).json["totalFuelCost"].get<double>(), 0.0);
    }

    // Consumption and cost per km come from odometer readings between refuellings: 1500 − 1100 =
    // 400 km over the second fill's 40 L gives 10 km/L.
    void consumptionComesFromTheOdometerBetweenRefuellings()
    {
        // Second refuelling 400 km later with 40 L: 10 km/L (the first fill does not count).
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"odometerKm", 1500}, {"fuelType", "GASOLINA"}, {"liters", 40},
                              {"totalValue", 240}}).status, 201);
        const Json rows = s->get(QStringLiteral("/api/dashboard/consumption"), f().adminToken).json;
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0]["kmPerLiter"].get<double>(), 10.0);
        QCOMPARE(s->get(QStringLiteral("/api/dashboard"), f().adminToken).json["avgConsumption"].get<double>(), 10.0);
        const Json cost = s->get(QStringLiteral("/api/dashboard/cost-per-km"), f().adminToken).json;
        QCOMPARE(cost.size(), size_t(1));
        // (178.5 + 240) over the 400 km between the two readings (the open trip does not count yet).
        QCOMPARE(cost[0]["costPerKm"].get<double>(), round2(418.5 / 400.0));
    }

    // The fixture's refuelling (178.5) moved 40 days back, and a second one (240, 400 km later) today.
    void dashboardCountsTheAskedDays_data()
    {
        // Each row gives a from and to as days before the creation day, the fuel cost expected in
        // that period, and the number of consumption rows. A single refuelling inside the period
        // gives no consumption row, because it takes two readings.
        QTest::addColumn<int>("fromDaysAgo");   // -1: not given
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<double>("fuelCost");
        QTest::addColumn<int>("consumptionRows");
        QTest::newRow("the older day") << 40 << 40 << 178.5 << 0;
        QTest::newRow("today") << 0 << 0 << 240.0 << 0;
        QTest::newRow("both days") << 40 << 0 << 418.5 << 1;
        QTest::newRow("up to today") << 41 << -1 << 418.5 << 1;
        // From 39 to 1 days ago lies between the two refuellings, so the period contains no
        // spending and no consumption.
        QTest::newRow("between them") << 39 << 1 << 0.0 << 0;
    }
    void dashboardCountsTheAskedDays()
    {
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(double, fuelCost);
        QFETCH(int, consumptionRows);
        // The second refuelling is created first, at 1500 km for 240, and keeps the current date.
        QCOMPARE(s->post(QStringLiteral("/api/fuel-records"), f().adminToken,
                         Json{{"vehicleId", f().vehicle1}, {"odometerKm", 1500}, {"fuelType", "GASOLINA"}, {"liters", 40},
                              {"totalValue", 240}}).status, 201);
        // Setup's record has its created_at read and moved 40 days back, placing the two
        // refuellings on separate days.
        const QString created = s->server().db().one(QStringLiteral("SELECT created_at FROM fuel_records WHERE id = ?"),
                                                     {m_fuel})->s("created_at");
        const QDateTime moved = QDateTime::fromString(created, Qt::ISODate).addDays(-40);
        QVERIFY(moved.isValid());
        s->server().db().exec(QStringLiteral("UPDATE fuel_records SET created_at = ? WHERE id = ?"),
                              {moved.toString(Qt::ISODate), m_fuel});

        // "Today" is the day of the stored creation time, not QDate::currentDate, so the rows
        // follow the date the rows were actually written with.
        const QDate today = QDateTime::fromString(created, Qt::ISODate).date();
        QUrlQuery query;
        // Only the bounds a row gives are added. For "up to today", to is left out.
        if (fromDaysAgo >= 0)
            query.addQueryItem(QStringLiteral("from"), today.addDays(-fromDaysAgo).toString(Qt::ISODate));
        if (toDaysAgo >= 0)
            query.addQueryItem(QStringLiteral("to"), today.addDays(-toDaysAgo).toString(Qt::ISODate));
        const QString q = QLatin1Char('?') + query.toString();
        const Reply d = s->get(QStringLiteral("/api/dashboard") + q, f().adminToken);
        QCOMPARE(d.status, 200);
        QCOMPARE(d.json["totalFuelCost"].get<double>(), fuelCost);
        double monthly = 0;
        for (const Json& m : d.json["monthlyCosts"])
            monthly += m["fuelCost"].get<double>();
        // The monthly fuel costs must add up to the period total, so no month outside the period
        // carries spending.
        QCOMPARE(monthly, fuelCost);
        const QDate firstMonth = today.addDays(-std::max(fromDaysAgo, 0));
        // With a from date, the first monthly entry is that date's month. Without one, it is
        // January.
        QCOMPARE(d.json["monthlyCosts"].front()["month"].get<int>(), fromDaysAgo >= 0 ? firstMonth.month() : 1);
        double departments = 0;
        for (const Json& dept : d.json["departmentComparison"])
            departments += dept["totalFuelCost"].get<double>();
        // The department totals must also add up to the period total.
        QCOMPARE(departments, fuelCost);
        QCOMPARE(int(s->get(QStringLiteral("/api/dashboard/consumption") + q, f().adminToken).json.size()), consumptionRows);
        // The cost-per-km and utilisation endpoints must accept the same period; only their status
        // is checked.
        QCOMPARE(s->get(QStringLiteral("/api/dashboard/cost-per-km") + q, f().adminToken).status, 200);
        QCOMPARE(s->get(QStringLiteral("/api/dashboard/utilization") + q, f().adminToken).status, 200);
    }

    // Each query is invalid in its own way: text that is not a date, a day that does not exist, a
    // date with a time, and a from date after its to date.
    void dashboardRefusesAWrongPeriod_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("not a date") << "from=ontem";
        QTest::newRow("no such day") << "from=2026-02-30";
        QTest::newRow("date and time") << "to=2026-02-01T10:00:00";
        QTest::newRow("reversed") << "from=2026-03-01&to=2026-02-01";
    }
    void dashboardRefusesAWrongPeriod()
    {
        QFETCH(QString, query);
        // All four dashboard endpoints must refuse each query with 422 and a non-empty message.
        for (const char* path : {"/api/dashboard", "/api/dashboard/cost-per-km", "/api/dashboard/consumption",
                                 "/api/dashboard/utilization"}) {
            const Reply r = s->get(QLatin1String(path) + QLatin1Char('?') + query, f().adminToken);
            QCOMPARE(r.status, 422);
            QVERIFY(!r.message().isEmpty());
        }
    }

    void routeEstimateFromTheGazetteer_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("status");
        // Straight line times the road factor, worked out by hand from the places' coordinates.
        QTest::addColumn<double>("km");
        // The expected km are exact values, compared without tolerance.
        QTest::newRow("known names") << "Prefeitura Municipal" << "Hospital Municipal Santa Rita" << 200 << 1.5;
        QTest::newRow("aliases, any case, accents") << "prefeitura" << "Secretaria de Saúde" << 200 << 0.7;
        // The text mirrors a reverse look-up result: a place name followed by a comma and a
        // district, which must still resolve.
        QTest::newRow("a reverse look-up text") << "Prefeitura Municipal, Centro" << "Rodoviaria" << 200 << 0.7;
        // For the refused rows the km column is unused; only the message is checked.
        QTest::newRow("unknown origin") << "Lua" << "Rodoviaria" << 422 << 0.0;
        QTest::newRow("unknown destination") << "Rodoviaria" << "Marte" << 422 << 0.0;
    }
    void routeEstimateFromTheGazetteer()
    {
        QFETCH(QString, origin);
        QFETCH(QString, destination);
        QFETCH(int, status);
        QFETCH(double, km);
        const Reply r = s->post(QStringLiteral("/api/routes/estimate"), f().driverTokenA,
                                Json{{"origin", str(origin)}, {"destination", str(destination)}});
        QCOMPARE(r.status, status);
        if (status != 200) {
            QVERIFY(!r.message().isEmpty());
            return;
        }
        // An exact double comparison, so the server must round to the same value as the table.
        QCOMPARE(r.json["estimatedDistanceKm"].get<double>(), km);
    }

    void reverseLookUp_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        // The coordinates are those of the setup tracking point.
        QTest::newRow("at the prefeitura") << "lat=-22.7512&lng=-47.3321" << 200 << "Prefeitura Municipal";
        // Each 200 row expects the place at or near the coordinates; "far from every place"
        // expects 404 instead.
        QTest::newRow("1 km away") << "lat=-22.7890&lng=-47.3356" << 200 << "Estacao de Tratamento de Agua";
        QTest::newRow("far from every place") << "lat=-23.5&lng=-46.6" << 404 << "";
        // Non-numeric coordinates answer 400, while a latitude of 95, outside −90 to 90, answers
        // 422.
        QTest::newRow("not numbers") << "lat=abc&lng=-47" << 400 << "";
        QTest::newRow("out of range") << "lat=95&lng=-47" << 422 << "";
    }
    void reverseLookUp()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, name);
        const Reply r = s->get(QStringLiteral("/api/geo/reverse?") + query, f().driverTokenA);
        QCOMPARE(r.status, status);
        if (status == 200)
            QVERIFY(qstr(r.json["displayName"].get<std::string>()).startsWith(name));
        else
            QVERIFY(!r.message().isEmpty());
    }

    // Only known configuration keys are stored, and each must stay within its range. 800 is
    // accepted, 99999 is refused, and an unknown key is refused and never stored.
    void configKeepsKnownKeysWithinRange()
    {
        QCOMPARE(s->put(QStringLiteral("/api/config"), f().adminToken, Json{{"maintenance.warning_km", "800"}}).status, 200);
        QCOMPARE(s->put(QStringLiteral("/api/config"), f().adminToken, Json{{"maintenance.warning_km", "99999"}}).status, 422);
        QCOMPARE(s->put(QStringLiteral("/api/config"), f().adminToken, Json{{"internal.seed.demo", "x"}}).status, 422);
        // A list value with a space after the comma is accepted and stored without the space, as
        // "30,7".
        QCOMPARE(s->put(QStringLiteral("/api/config"), f().adminToken, Json{{"document.warning_days", "30, 7"}}).status, 200);
        // The key/value pairs are gathered into a map so each can be looked up by key, whatever
        // order the list returns.
        std::map<std::string, std::string> values;
        const Reply config = s->get(QStringLiteral("/api/config"), f().adminToken);
        for (const Json& e : config.json)
            values[e["configKey"].get<std::string>()] = e["configValue"].get<std::string>();
        QCOMPARE(values["maintenance.warning_km"], std::string("800"));
        QCOMPARE(values["document.warning_days"], std::string("30,7"));
        QCOMPARE(values.count("internal.seed.demo"), size_t(0));
    }

    // Saving the department and year from setup again answers 200 rather than 201. It replaces the
    // monthly budget, leaving one entry with 7000.5, and nothing is filed under 2025.
    void budgetSavedTwiceKeepsOneEntry()
    {
        QCOMPARE(s->post(QStringLiteral("/api/budgets"), f().adminToken,
                         Json{{"department", "Saude"}, {"year", 2026}, {"monthlyBudget", 7000.5}}).status, 200);
        const Json list = s->get(QStringLiteral("/api/budgets?year=2026"), f().adminToken).json;
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]["monthlyBudget"].get<double>(), 7000.5);
        QCOMPARE(s->get(QStringLiteral("/api/budgets?year=2025"), f().adminToken).json.size(), size_t(0));
    }

    void reservationsOfTheDriverAndOverlaps()
    {
        // Overlapping the reservation made in setup.
        QCOMPARE(s->post(QStringLiteral("/api/v1/reservations"), f().driverTokenB,
                         Json{{"title", "Outra"}, {"vehicleId", f().vehicle1}, {"driverId", f().driverB},
                              {"startDatetime", "2030-01-01T11:00:00"}, {"endDatetime", "2030-01-01T13:00:00"}}).status, 409);
        // The same hours without a vehicle are accepted, so the overlap check applies only between
        // reservations of one vehicle.
        QCOMPARE(s->post(QStringLiteral("/api/v1/reservations"), f().driverTokenB,
                         Json{{"title", "Sem veiculo"}, {"vehicleId", nullptr}, {"driverId", f().driverB},
                              {"startDatetime", "2030-01-01T11:00:00"}, {"endDatetime", "2030-01-01T13:00:00"}}).status, 201);
        // Filtered by driver B, the list shows only the reservation without a vehicle. The
        // unfiltered total is 2: setup's reservation plus this one.
        QCOMPARE(s->get(QStringLiteral("/api/v1/reservations?size=50&driverId=%1").arg(f().driverB), f().driverTokenB)
                     .json["content"].size(), size_t(1));
        QCOMPARE(s->get(QStringLiteral("/api/v1/reservations?size=50"), f().adminToken).json["totalElements"].get<int>(), 2);
    }

    // Paying the setup fine must return paid true. Once the setup trip finishes, the scoring
    // leaderboard holds a single entry: the setup driver, with a numeric average score and a tier
    // string under snake_case keys.
    void finePaidAndLeaderboard()
    {
        const Json fines = s->get(QStringLiteral("/api/fines"), f().adminToken).json["content"];
        const qint64 id = fines[0]["id"].get<qint64>();
        QCOMPARE(s->post(QStringLiteral("/api/fines/%1/pay").arg(id), f().adminToken).json["paid"].get<bool>(), true);
        // No backdate is needed here; the 30 km from the vehicle's earlier reading is accepted
        // with 200.
        QCOMPARE(s->post(QStringLiteral("/api/trips/%1/finish").arg(m_trip), f().driverTokenA, Json{{"endKm", 1030}}).status, 200);
        const Json board = s->get(QStringLiteral("/api/v1/scoring/leaderboard"), f().adminToken).json;
        QCOMPARE(board.size(), size_t(1));
        QVERIFY(board[0]["name"] == "Ana Motorista");
        QVERIFY(board[0]["avg_score"].is_number());
        QVERIFY(board[0]["current_tier"].is_string());
    }

    // By the end of setup, each of these 15 entity types must have at least one audit row. The
    // entity name becomes the failure message.
    void everyChangeIsAudited()
    {
        Db& db = s->server().db();
        for (const char* entity : {"VEHICLE", "DRIVER", "TRIP", "FUEL_RECORD", "SCHEDULE", "FINE", "DOCUMENT", "ACCIDENT",
                                   "RESERVATION", "PART", "TEMPLATE", "WORKSHOP", "FUEL_STATION", "BUDGET", "INSPECTION"})
            QVERIFY2(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE entity_type = ?"),
                                  {QString::fromLatin1(entity)}) > 0, entity);
        // The newest three audit entries must come back in descending creation order.
        const Json page = s->get(QStringLiteral("/api/audit?page=0&size=3&sort=createdAt,desc"), f().adminToken).json;
        QCOMPARE(page["content"].size(), size_t(3));
        // The two createdAt values are compared as JSON; for strings, that comparison is
        // lexicographic.
        QVERIFY(page["content"][0]["createdAt"] >= page["content"][1]["createdAt"]);
    }
};

// Runs the tests with a console application object and no GUI. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstServerRecords)
#include "tst_server_records.moc"
