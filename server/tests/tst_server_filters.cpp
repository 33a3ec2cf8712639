/*
 * A single TestServer serves the whole class: initTestCase seeds it and writes trips, fuel
 * records, fines, accidents, inspections, reservations, schedules and one audit entry directly
 * into their tables, keeping each row's id under a label. Data rows then GET a list endpoint with
 * a role's token and compare the ids in "content", in order, and totalElements against the labels
 * they name. Further tests check one page against the full count, unpaged lists that stay bare
 * arrays, 422 refusals of bad filter values, exact JSON sums, and 403 or 404 for the wrong reader.
 * Every test only reads, so the rows stay as initTestCase left them.
 */
#include "test_server.h"

#include <QTest>

#include <map>
#include <memory>

using namespace veloma::server;
using namespace veloma::server::test;

// The filters every long list takes, the sums of a vehicle's and a driver's records, and who may
// read them. The records are written straight into the tables at known moments so that each row
// of a table names exactly which of them a filter must answer, newest first.
class TstServerFilters : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and kept until cleanupTestCase, unlike the per-test server
    // elsewhere.
    std::unique_ptr<TestServer> m_server;
    Fixture m_f;
    // std::map::at throws for a label never kept, so a mistyped label in a row stops the test.
    std::map<QString, qint64> m_ids;   // record label -> id

    Db& db() { return m_server->server().db(); }

    // ISO text of a wall-clock moment in the service's zone, as the server writes moments.
    static QString at(const char* day, int hour, int minute = 0)
    {
        // The day is parsed as an ISO date; at(day, 23, 30) gives 23:30 on that day, and at(day,
        // 0, 10) ten minutes after it starts.
        return isoDateTime(startOfServiceDay(QDate::fromString(QLatin1String(day), Qt::ISODate))
                               .addSecs(qint64(hour) * 3600 + minute * 60));
    }

    // Keeping a label again overwrites its earlier id.
    void keep(const QString& label, qint64 id) { m_ids[label] = id; }

    // Any name other than the three below, "admin" included, gets the administrator's token.
    QString token(const QString& who) const
    {
        if (who == QLatin1String("driverA"))
            return m_f.driverTokenA;
        if (who == QLatin1String("driverB"))
            return m_f.driverTokenB;
        if (who == QLatin1String("maint"))
            return m_f.maintToken;
        return m_f.adminToken;
    }

    // {vehicle1}, {vehicle2}, {driverA}, {driverB} in a path become the fixture's ids.
    QString expand(QString path) const
    {
        // Each placeholder is replaced everywhere it occurs; any other braces are left as they
        // are.
        path.replace(QStringLiteral("{vehicle1}"), QString::number(m_f.vehicle1));
        path.replace(QStringLiteral("{vehicle2}"), QString::number(m_f.vehicle2));
        path.replace(QStringLiteral("{driverA}"), QString::number(m_f.driverA));
        path.replace(QStringLiteral("{driverB}"), QString::number(m_f.driverB));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        m_f = m_server->seedFixture();
        const qint64 v1 = m_f.vehicle1, v2 = m_f.vehicle2, a = m_f.driverA, b = m_f.driverB;

        // created_at copies started, so a trip's only moment is its start.
        auto trip = [this](const char* label, qint64 vehicle, qint64 driver, const char* origin, const QString& destination,
                           const QString& started, const char* status, int startKm, QVariant endKm) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                                            " end_km, started_at, status, created_at) VALUES (?, ?, ?, ?, 'Outro', ?, ?, ?, ?, ?)"),
                             {vehicle, driver, QString::fromUtf8(origin), destination, startKm, endKm, started,
                              QLatin1String(status), started}));
        };
        // Two on either side of midnight, to show where a day given as a date ends.
        trip("T1", v1, a, "Centro", QStringLiteral("Hospital S\u00e3o Jos\u00e9"), at("2024-01-10", 8), "COMPLETED", 100, 150);
        // T2 starts at 23:30 on T1's day and T3 at 00:10 the next day, so a bare "to" date of that
        // day must take T2 and leave T3.
        trip("T2", v1, b, "Garagem", QStringLiteral("Escola"), at("2024-01-10", 23, 30), "CANCELLED", 150, QVariant());
        trip("T3", v2, a, "Garagem", QStringLiteral("Prefeitura"), at("2024-01-11", 0, 10), "IN_PROGRESS", 500, QVariant());
        trip("T4", v2, b, "Posto", QStringLiteral("Centro"), at("2025-06-01", 12), "PAUSED", 600, QVariant());
        // The '%' and '_' in this origin are what the literal-match text rows look for.
        trip("T5", v1, a, "Rua 50%_x", QStringLiteral("Zona Rural"), at("2025-06-02", 9), "COMPLETED", 200, 260);
        // An odometer reading that went back is no distance.
        trip("T6", v1, b, "Centro", QStringLiteral("Garagem"), at("2025-06-03", 9), "COMPLETED", 300, 290);

        // The driver's name is stored on the record itself; created_at is its only moment.
        auto fuel = [this](const char* label, qint64 vehicle, qint64 driver, const char* name, const QString& when,
                           const char* status, double liters, double total) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type,"
                                            " liters, total_value, status, created_at) VALUES (?, ?, ?, 100, 'GASOLINA', ?, ?, ?, ?)"),
                             {vehicle, driver, QString::fromUtf8(name), liters, total, QLatin1String(status), when}));
        };
        fuel("F1", v1, a, "Ana Motorista", at("2021-03-01", 10), "PENDING", 40.5, 238.55);
        fuel("F2", v1, b, "Bruno Motorista", at("2024-01-10", 10), "APPROVED", 30.25, 180.1);
        fuel("F3", v1, a, "Ana Motorista", at("2024-02-10", 10), "REJECTED", 50, 300);
        fuel("F4", v2, b, "Bruno Motorista", at("2025-06-01", 10), "PENDING", 20, 119.99);

        // Fines are stored unpaid, created at noon of their own fine day; driver may be a null
        // QVariant.
        auto fine = [this](const char* label, qint64 vehicle, QVariant driver, const char* day, double amount,
                           const QString& infraction, const QString& location) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO fines (vehicle_id, driver_id, fine_date, amount, infraction, location,"
                                            " paid, created_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                             {vehicle, driver, QLatin1String(day), amount, infraction, location, at(day, 12)}));
        };
        fine("M1", v1, a, "2024-01-10", 130.16, QStringLiteral("Excesso de velocidade"), QStringLiteral("Av. Brasil"));
        fine("M2", v2, b, "2024-02-01", 88.38, QStringLiteral("Estacionamento proibido"), QStringLiteral("Pra\u00e7a da S\u00e9"));
        // M3 has no driver and an empty location, yet still counts for its vehicle.
        fine("M3", v1, QVariant(), "2024-02-02", 195.23, QStringLiteral("Avanco de sinal"), QString());

        // accident_date and created_at are the same moment.
        auto accident = [this](const char* label, qint64 vehicle, QVariant driver, const QString& when, const QString& description) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO accidents (vehicle_id, driver_id, accident_date, description, created_at)"
                                            " VALUES (?, ?, ?, ?, ?)"),
                             {vehicle, driver, when, description, when}));
        };
        accident("A1", v1, a, at("2024-03-01", 10), QStringLiteral("Colis\u00e3o traseira"));
        accident("A2", v2, QVariant(), at("2025-01-01", 10), QStringLiteral("Retrovisor quebrado"));

        auto inspection = [this](const char* label, qint64 vehicle, const char* type, const char* status, const QString& when,
                                 const char* inspector) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO inspections (vehicle_id, inspection_type, status, inspector, created_at)"
                                            " VALUES (?, ?, ?, ?, ?)"),
                             {vehicle, QLatin1String(type), QLatin1String(status), QLatin1String(inspector), when}));
        };
        inspection("I1", v1, "ROUTINE", "PENDING", at("2024-04-01", 9), "Carlos");
        inspection("I2", v2, "PRE_TRIP", "COMPLETED", at("2024-05-01", 9), "Debora");

        // End equals start, so each reservation is a single instant.
        auto reservation = [this](const char* label, qint64 vehicle, qint64 driver, const QString& title, const QString& start,
                                  const char* status) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO reservations (vehicle_id, driver_id, title, start_datetime, end_datetime,"
                                            " status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {vehicle, driver, title, start, start, QLatin1String(status), start}));
        };
        reservation("R1", v1, a, QStringLiteral("Viagem a Campinas"), at("2024-05-01", 8), "PENDING");
        reservation("R2", v2, b, QStringLiteral("Reuni\u00e3o regional"), at("2024-06-01", 8), "APPROVED");
        reservation("R3", v1, b, QStringLiteral("Curso"), at("2024-07-01", 8), "CANCELLED");

        // actual_cost may be null; created_at is 08:00 of the scheduled day.
        auto schedule = [this](const char* label, qint64 vehicle, const char* day, const char* status, QVariant actual,
                               const QString& workshop) {
            keep(QLatin1String(label),
                 db().insert(QStringLiteral("INSERT INTO schedules (vehicle_id, scheduled_date, workshop_name, service_type,"
                                            " actual_cost, status, created_at) VALUES (?, ?, ?, 'Revisao', ?, ?, ?)"),
                             {vehicle, QLatin1String(day), workshop, actual, QLatin1String(status), at(day, 8)}));
        };
        // S1 is inserted first but has the latest day, which the paged schedules row below relies
        // on.
        schedule("S1", v1, "2024-07-01", "PENDING", QVariant(), QStringLiteral("Oficina Central"));
        schedule("S2", v2, "2024-03-01", "DONE", 350.5, QStringLiteral("Auto Pe\u00e7as Uni\u00e3o"));
        schedule("S3", v1, "2024-03-02", "DONE", 100.25, QStringLiteral("Oficina Central"));
        schedule("S4", v1, "2024-03-03", "CANCELLED", 999.0, QStringLiteral("Oficina Central"));

        // 23:59 on the last day of its year, with accented and Ñ characters in the description.
        keep(QStringLiteral("L1"),
             db().insert(QStringLiteral("INSERT INTO audit_log (created_at, actor, action, entity_type, description)"
                                        " VALUES (?, 'Sistema', 'UPDATE', 'CONFIG', ?)"),
                         {at("2019-12-31", 23, 59), QStringLiteral("Configura\u00e7\u00e3o do \u00d1andu alterada")}));
    }

    void cleanupTestCase() { m_server.reset(); }

    void filtersAnswerTheMatchingRecordsNewestFirst_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");

        // Expected labels are space-separated; SkipEmptyParts makes an empty string mean no
        // records.
        const auto row = [](const char* name, const char* who, const char* path, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(who) << QString::fromLatin1(path)
                                << expected.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        row("trips all", "admin", "/api/trips", QStringLiteral("T6 T5 T4 T3 T2 T1"));
        // The status value is written in lower case and still matches COMPLETED.
        row("trips one status", "admin", "/api/trips?status=completed", QStringLiteral("T6 T5 T1"));
        row("trips status list", "admin", "/api/trips?status=IN_PROGRESS,PAUSED", QStringLiteral("T4 T3"));
        row("trips vehicle", "admin", "/api/trips?vehicleId={vehicle2}", QStringLiteral("T4 T3"));
        row("trips driver", "admin", "/api/trips?driverId={driverB}", QStringLiteral("T6 T4 T2"));
        // A bare date as "to" takes the whole day, so T2 at 23:30 is included.
        row("trips to a day takes all of it", "admin", "/api/trips?to=2024-01-10", QStringLiteral("T2 T1"));
        row("trips from a day", "admin", "/api/trips?from=2024-01-11", QStringLiteral("T6 T5 T4 T3"));
        row("trips one day", "admin", "/api/trips?from=2024-01-10&to=2024-01-10", QStringLiteral("T2 T1"));
        // From noon to 00:05 the next day: T1 at 08:00 is before it and T3 at 00:10 after, leaving
        // T2.
        row("trips from a moment", "admin", "/api/trips?from=2024-01-10T12:00:00&to=2024-01-11T00:05:00", QStringLiteral("T2"));
        // Lower-case text without accents matches a destination that has both.
        row("trips text without accents", "admin", "/api/trips?q=sao%20jose", QStringLiteral("T1"));
        // The query is percent-encoded UTF-8, upper case and accented, yet still matches T1.
        row("trips text with accents and case", "admin", "/api/trips?q=S%C3%83O", QStringLiteral("T1"));
        // T6 and T2 both have driver B and Garagem as an end; T4, also driver B, has none, so
        // every word must match somewhere.
        row("trips text on plate and driver", "admin", "/api/trips?q=bruno%20garagem", QStringLiteral("T6 T2"));
        // %25 decodes to '%', which must match literally, not as a wildcard.
        row("trips text percent is literal", "admin", "/api/trips?q=50%25", QStringLiteral("T5"));
        // The query is "%_": both characters are taken literally, so only T5's origin matches.
        row("trips text underscore is literal", "admin", "/api/trips?q=%25_", QStringLiteral("T5"));
        // Only T6 is vehicle1, completed, from the given year on, and has Centro as an end.
        row("trips filters together", "admin", "/api/trips?vehicleId={vehicle1}&status=COMPLETED&from=2025-01-01&q=centro",
            QStringLiteral("T6"));
        // A driver asking for another driver's trips gets his own instead of a refusal;
        // reservations refuse the same request with 403 below.
        row("trips driver sees only his own", "driverA", "/api/trips?driverId={driverB}", QStringLiteral("T5 T3 T1"));
        row("trips driver filters his own", "driverA", "/api/trips?status=COMPLETED", QStringLiteral("T5 T1"));

        row("fuel pending", "admin", "/api/fuel-records?status=PENDING", QStringLiteral("F4 F1"));
        row("fuel vehicle", "admin", "/api/fuel-records?vehicleId={vehicle1}", QStringLiteral("F3 F2 F1"));
        row("fuel driver", "admin", "/api/fuel-records?driverId={driverA}", QStringLiteral("F3 F1"));
        // F1 and F4 fall outside the period; F2 and F3 fall inside.
        row("fuel period", "admin", "/api/fuel-records?from=2024-01-01&to=2024-12-31", QStringLiteral("F3 F2"));
        // The text also matches the stored driver name.
        row("fuel text", "admin", "/api/fuel-records?q=bruno", QStringLiteral("F4 F2"));
        // Driver B's token limits the pending list to his own F4.
        row("fuel driver's pending", "driverB", "/api/fuel-records?status=PENDING", QStringLiteral("F4"));
        // The expected order puts the one APPROVED record, F2, after the others, which stay newest
        // first.
        row("fuel review order", "admin", "/api/fuel-records?sort=review", QStringLiteral("F4 F3 F1 F2"));
        row("fuel review order of a vehicle", "admin", "/api/fuel-records?sort=review&vehicleId={vehicle1}",
            QStringLiteral("F3 F1 F2"));

        row("fines vehicle", "admin", "/api/fines?vehicleId={vehicle1}", QStringLiteral("M3 M1"));
        row("fines driver", "admin", "/api/fines?driverId={driverB}", QStringLiteral("M2"));
        // "to" takes M2's whole day; M1 is before "from" and M3 a day after "to".
        row("fines dates", "admin", "/api/fines?from=2024-01-11&to=2024-02-01", QStringLiteral("M2"));
        // Unaccented words match the accented location, word by word.
        row("fines text", "admin", "/api/fines?q=praca%20se", QStringLiteral("M2"));

        // size=10 turns the accident list into a page with "content" and totalElements.
        row("accidents paged", "admin", "/api/accidents?size=10", QStringLiteral("A2 A1"));
        row("accidents driver", "admin", "/api/accidents?size=10&driverId={driverA}", QStringLiteral("A1"));
        row("accidents text", "admin", "/api/accidents?size=10&q=colisao", QStringLiteral("A1"));
        // From the day before A2, so A1 is left out.
        row("accidents period", "admin", "/api/accidents?size=10&from=2024-12-31", QStringLiteral("A2"));

        // The maintenance token may read inspections.
        row("inspections status", "maint", "/api/v1/inspections?status=PENDING", QStringLiteral("I1"));
        row("inspections vehicle", "maint", "/api/v1/inspections?vehicleId={vehicle2}", QStringLiteral("I2"));
        row("inspections text", "admin", "/api/v1/inspections?q=debora", QStringLiteral("I2"));
        // A bare "to" day takes I1's 09:00 on that day.
        row("inspections period", "admin", "/api/v1/inspections?to=2024-04-01", QStringLiteral("I1"));

        row("reservations statuses", "admin", "/api/v1/reservations?status=PENDING,APPROVED", QStringLiteral("R2 R1"));
        row("reservations vehicle", "admin", "/api/v1/reservations?vehicleId={vehicle1}", QStringLiteral("R3 R1"));
        row("reservations text", "admin", "/api/v1/reservations?q=reuniao", QStringLiteral("R2"));
        // Driver B sees only his own reservations, R3 and R2; R1 belongs to driver A.
        row("reservations driver's own", "driverB", "/api/v1/reservations?from=2024-06-01", QStringLiteral("R3 R2"));

        // S1 leads although inserted first: the order follows the later day, not the insertion.
        row("schedules paged newest first", "maint", "/api/schedules?size=10", QStringLiteral("S1 S4 S3 S2"));
        row("schedules status", "maint", "/api/schedules?size=10&status=DONE", QStringLiteral("S3 S2"));
        // S3's day is the end of the period; S1 and S4 fall after it.
        row("schedules vehicle and period", "admin", "/api/schedules?size=10&vehicleId={vehicle1}&to=2024-03-02",
            QStringLiteral("S3"));
        row("schedules text", "admin", "/api/schedules?size=10&q=uniao", QStringLiteral("S2"));

        // "nandu" matches the description's Ñandu, so Ñ is compared like N.
        row("audit text", "admin", "/api/audit?q=nandu", QStringLiteral("L1"));
        // The 23:59 entry is still inside its day given as "to".
        row("audit period", "admin", "/api/audit?to=2019-12-31", QStringLiteral("L1"));
    }

    void filtersAnswerTheMatchingRecordsNewestFirst()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        const Reply r = m_server->get(expand(path), token(who));
        QVERIFY2(r.status == 200, r.body.constData());
        QList<qint64> got, want;
        // Ids are compared in order, so the newest-first order is checked along with the set.
        for (const Json& item : r.json.at("content"))
            got << item.at("id").get<qint64>();
        for (const QString& label : expected)
            want << m_ids.at(label);
        QCOMPARE(got, want);
        // totalElements must equal the number of labels, which also checks nothing beyond the
        // first page.
        QCOMPARE(r.json.at("totalElements").get<qint64>(), qint64(expected.size()));
    }

    void aPageCountsTheWholeFilteredList()
    {
        // Two pending records, one per page: the page holds the newest, F4, and still counts both.
        const Reply r = m_server->get(QStringLiteral("/api/fuel-records?status=PENDING&size=1"), m_f.adminToken);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.at("totalElements").get<qint64>(), 2);
        QCOMPARE(r.json.at("content").size(), size_t(1));
        QCOMPARE(r.json.at("content").at(0).at("id").get<qint64>(), m_ids.at(QStringLiteral("F4")));
    }

    // Without a size parameter accidents and schedules come back as a bare array, not a page
    // object.
    void listsWithoutPagingStayArrays()
    {
        const Reply accidents = m_server->get(QStringLiteral("/api/accidents?vehicleId=%1").arg(m_f.vehicle2), m_f.adminToken);
        QCOMPARE(accidents.status, 200);
        QVERIFY(accidents.json.is_array());
        QCOMPARE(accidents.json.size(), size_t(1));
        const Reply schedules = m_server->get(QStringLiteral("/api/schedules?status=PENDING"), m_f.maintToken);
        QCOMPARE(schedules.status, 200);
        QVERIFY(schedules.json.is_array());
        QCOMPARE(schedules.json.size(), size_t(1));
    }

    void badFilterValuesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // One unknown member fails the whole status list, and the message names it.
        QTest::newRow("unknown status") << QStringLiteral("/api/trips?status=IN_PROGRESS,VOANDO") << QStringLiteral("VOANDO");
        // Accidents have no status filter, so the parameter is refused rather than ignored.
        QTest::newRow("status where there is none") << QStringLiteral("/api/accidents?size=10&status=PAID") << QStringLiteral("status");
        QTest::newRow("vehicle not a number") << QStringLiteral("/api/fuel-records?vehicleId=abc") << QStringLiteral("vehicleId");
        QTest::newRow("vehicle not positive") << QStringLiteral("/api/trips?vehicleId=-3") << QStringLiteral("vehicleId");
        QTest::newRow("driver where there is none") << QStringLiteral("/api/v1/inspections?driverId=1") << QStringLiteral("driverId");
        QTest::newRow("impossible date") << QStringLiteral("/api/trips?from=2024-13-01") << QStringLiteral("from");
        QTest::newRow("not a date") << QStringLiteral("/api/fines?to=ontem") << QStringLiteral("to");
        QTest::newRow("period backwards") << QStringLiteral("/api/fuel-records?from=2024-02-01&to=2024-01-31")
                                          << QStringLiteral("Periodo");
        // 101 characters of search text are refused.
        QTest::newRow("text too long") << QStringLiteral("/api/trips?q=") + QString(101, QLatin1Char('a'))
                                       << QStringLiteral("Busca");
        QTest::newRow("unknown order") << QStringLiteral("/api/fuel-records?sort=price") << QStringLiteral("Ordem");
        QTest::newRow("vehicle on the audit") << QStringLiteral("/api/audit?vehicleId=1") << QStringLiteral("vehicleId");
        QTest::newRow("trip summary, period backwards")
            << QStringLiteral("/api/trips/summary?from=2024-02-01&to=2024-01-31") << QStringLiteral("Periodo");
    }

    void badFilterValuesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const Reply r = m_server->get(path, m_f.adminToken);
        // Each refusal is 422 and its message contains the row's fragment.
        QCOMPARE(r.status, 422);
        QVERIFY2(r.message().contains(message), qPrintable(r.message()));
    }

    void sums_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected");
        // Vehicle 1: fuel F1 + F2 (F3 rejected), schedule S3 (S1 not done, S4 cancelled), fines M1 + M3,
        // trips T1 (50 km), T2, T5 (60 km), T6 (went back: 0).
        QTest::newRow("vehicle 1 costs")
            << QStringLiteral("admin") << QStringLiteral("/api/vehicles/{vehicle1}/costs")
            << QByteArray(R"({"fuelCost":418.65,"fuelLiters":70.75,"fuelCount":2,"maintenanceCost":100.25,)"
                          R"("fineCost":325.39,"fineCount":2,"tripCount":4,"tripKm":110})");
        // Vehicle 2's trips T3 and T4 are both open, so no km; S2 is its only done schedule.
        QTest::newRow("vehicle 2 costs")
            << QStringLiteral("admin") << QStringLiteral("/api/vehicles/{vehicle2}/costs")
            << QByteArray(R"({"fuelCost":119.99,"fuelLiters":20.0,"fuelCount":1,"maintenanceCost":350.5,)"
                          R"("fineCost":88.38,"fineCount":1,"tripCount":2,"tripKm":0})");
        // Driver A has T1, T3 and T5 (50 + 60 km) and only F1, since F3 was rejected.
        QTest::newRow("driver A by the administrator")
            << QStringLiteral("admin") << QStringLiteral("/api/drivers/{driverA}/stats")
            << QByteArray(R"({"tripCount":3,"tripKm":110,"fuelCount":1,"fuelCost":238.55})");
        // Driver B's km stays 0 because T6 went back; F2 + F4 = 180.1 + 119.99 = 300.09.
        QTest::newRow("driver B his own")
            << QStringLiteral("driverB") << QStringLiteral("/api/drivers/{driverB}/stats")
            << QByteArray(R"({"tripCount":3,"tripKm":0,"fuelCount":2,"fuelCost":300.09})");
        QTest::newRow("driver B by maintenance")
            << QStringLiteral("maint") << QStringLiteral("/api/drivers/{driverB}/stats")
            << QByteArray(R"({"tripCount":3,"tripKm":0,"fuelCount":2,"fuelCost":300.09})");
        // Open trips have no end km (T2 cancelled, T3, T4), finished ones have one (T1, T5, T6).
        QTest::newRow("trip summary, all") << QStringLiteral("admin") << QStringLiteral("/api/trips/summary")
                                           << QByteArray(R"({"open":3,"finished":3})");
        QTest::newRow("trip summary, one vehicle") << QStringLiteral("admin")
                                                   << QStringLiteral("/api/trips/summary?vehicleId={vehicle2}")
                                                   << QByteArray(R"({"open":2,"finished":0})");
        // From T3's day with "centro": T4 is open and T6 finished; T3 and T5 have no Centro end.
        QTest::newRow("trip summary, period and text")
            << QStringLiteral("admin") << QStringLiteral("/api/trips/summary?from=2024-01-11&q=centro")
            << QByteArray(R"({"open":1,"finished":1})");
        // A filter that selects nothing gives zeros, not an error.
        QTest::newRow("trip summary, nothing selected")
            << QStringLiteral("admin") << QStringLiteral("/api/trips/summary?driverId={driverA}&status=PAUSED")
            << QByteArray(R"({"open":0,"finished":0})");
        // As with the trip list, driver A asking for B gets his own: T3 open, T1 and T5 finished.
        QTest::newRow("trip summary, a driver's own") << QStringLiteral("driverA")
                                                      << QStringLiteral("/api/trips/summary?driverId={driverB}")
                                                      << QByteArray(R"({"open":1,"finished":2})");
    }

    void sums()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        const Reply r = m_server->get(expand(path), token(who));
        QVERIFY2(r.status == 200, r.body.constData());
        // The whole object is compared, so a missing or extra field fails as well as a wrong
        // number.
        const Json want = Json::parse(expected.constData());
        QVERIFY2(r.json == want, r.body.constData());
    }

    void sumsKeepToTheirReaders_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("driver asks another driver's figures") << QStringLiteral("driverA")
                                                              << QStringLiteral("/api/drivers/{driverB}/stats") << 403;
        QTest::newRow("driver asks a vehicle's costs") << QStringLiteral("driverA")
                                                       << QStringLiteral("/api/vehicles/{vehicle1}/costs") << 403;
        QTest::newRow("maintenance asks a vehicle's costs") << QStringLiteral("maint")
                                                            << QStringLiteral("/api/vehicles/{vehicle1}/costs") << 403;
        // A missing vehicle or driver is 404 even for the administrator.
        QTest::newRow("no such vehicle") << QStringLiteral("admin") << QStringLiteral("/api/vehicles/999999/costs") << 404;
        QTest::newRow("no such driver") << QStringLiteral("admin") << QStringLiteral("/api/drivers/999999/stats") << 404;
        QTest::newRow("driver asks another's reservations") << QStringLiteral("driverA")
                                                            << QStringLiteral("/api/v1/reservations?driverId={driverB}") << 403;
    }

    void sumsKeepToTheirReaders()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(int, status);
        const Reply r = m_server->get(expand(path), token(who));
        QCOMPARE(r.status, status);
        // Every refusal carries a message.
        QVERIFY(!r.message().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstServerFilters)
#include "tst_server_filters.moc"
