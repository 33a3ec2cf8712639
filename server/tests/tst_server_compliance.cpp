/*
 * Each test gets a fresh TestServer with the seeded fixture (init and cleanup), then calls the
 * HTTP API under the admin or a driver token and checks statuses, JSON and, for reminders, rows of
 * the notifications table. Trips are written straight into the trips table at chosen service-zone
 * moments, so the driver the server picks for a fine is fully determined by the row being run.
 * Fines, reservations and documents go through the API as a client would send them. The reminder
 * test replaces the fresh server with one built with a chosen reminder window, and moves its clock
 * forward before running the housekeeping a second time.
 */
#include "test_server.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

using namespace veloma::server;
using namespace veloma::server::test;

// Fines (the open/paid filter of the list and the driver a fine gets from the vehicle's trips when
// the client names none), who approves and cancels reservations, and the reminders of documents
// about to expire.
class TstServerCompliance : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init for every test, so no test sees another's rows; the reminder test swaps it
    // for a configured one.
    std::unique_ptr<TestServer> m_server;
    // Ids and tokens seeded into the current m_server; it must be reseeded whenever m_server is
    // replaced, or the tokens no longer match.
    Fixture m_f;

    Db& db() { return m_server->server().db(); }

    // Counts hour and minute from the start of the service day, so at(day, 0) is the first instant
    // of that day and at(day.addDays(-1), 22) is ten hours... rather two hours before it, at 22:00
    // the evening before.
    static QString at(const QDate& day, int hour, int minute = 0)
    {
        return isoDateTime(startOfServiceDay(day).addSecs(qint64(hour) * 3600 + minute * 60));
    }

    // A null finished moment makes the trip IN_PROGRESS, any other value COMPLETED; end_km stays
    // NULL and created_at copies the start.
    void addTrip(qint64 vehicle, qint64 driver, const QString& started, const QVariant& finished)
    {
        db().insert(QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km, end_km,"
                                   " started_at, finished_at, status, created_at)"
                                   " VALUES (?, ?, 'Garagem', 'Centro', 'Outro', 100, NULL, ?, ?, ?, ?)"),
                    {vehicle, driver, started, finished,
                     finished.isNull() ? QStringLiteral("IN_PROGRESS") : QStringLiteral("COMPLETED"), started});
    }

    // driverId is sent only when given, so with no driver the server has to choose one from the
    // vehicle's trips.
    Json fine(qint64 vehicle, const QDate& day, std::optional<qint64> driver = std::nullopt)
    {
        Json body{{"vehicleId", vehicle}, {"fineDate", day.toString(Qt::ISODate).toStdString()},
                  {"amount", 130.16}, {"infraction", "Excesso de velocidade"}};
        if (driver)
            body["driverId"] = *driver;
        const Reply r = m_server->post(QStringLiteral("/api/fines"), m_f.adminToken, body);
        // Only warns, so the server's message shows in the log; callers then fail on the returned
        // JSON (is_object, or reading "id").
        if (r.status != 201)
            qWarning() << r.body;
        return r.json;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TestServer>();
        m_f = m_server->seedFixture();
    }

    void cleanup() { m_server.reset(); }

    void fineGetsTheDriverOfTheVehicleOnItsDay_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("expected"); // "A", "B" or "" for none
        QTest::newRow("trip across the previous midnight") << "across" << "A";
        // The trip ends at 00:00 of the fine's day, the very first instant of it, and is still
        // expected to give no driver.
        QTest::newRow("trip ending exactly at midnight") << "endsAtMidnight" << "";
        QTest::newRow("open trip started on the day") << "openOnDay" << "B";
        // An open trip counts only when it started on the fine's day itself; one left open from
        // the evening before gives none.
        QTest::newRow("open trip started the day before") << "openDayBefore" << "";
        QTest::newRow("another vehicle's trip") << "otherVehicle" << "";
        // Driver A has a trip that day, yet the driver named in the request is the one the fine
        // keeps.
        QTest::newRow("the client's driver wins") << "named" << "B";
    }

    void fineGetsTheDriverOfTheVehicleOnItsDay()
    {
        QFETCH(QString, case_);
        QFETCH(QString, expected);
        // Three days back keeps every trip moment, including the day before, in the past.
        const QDate day = QDate::currentDate().addDays(-3);
        std::optional<qint64> named;
        if (case_ == QLatin1String("across"))
            addTrip(m_f.vehicle1, m_f.driverA, at(day.addDays(-1), 22), at(day, 2));
        else if (case_ == QLatin1String("endsAtMidnight"))
            addTrip(m_f.vehicle1, m_f.driverA, at(day.addDays(-1), 20), at(day, 0));
        else if (case_ == QLatin1String("openOnDay"))
            addTrip(m_f.vehicle1, m_f.driverB, at(day, 10), QVariant());
        else if (case_ == QLatin1String("openDayBefore"))
            addTrip(m_f.vehicle1, m_f.driverB, at(day.addDays(-1), 10), QVariant());
        else if (case_ == QLatin1String("otherVehicle"))
            addTrip(m_f.vehicle2, m_f.driverA, at(day, 10), at(day, 11));
        else {
            addTrip(m_f.vehicle1, m_f.driverA, at(day, 10), at(day, 11));
            named = m_f.driverB;
        }
        // The fine is always for vehicle1, so the otherVehicle case shows that a trip of vehicle2
        // on the same day is ignored.
        const Json created = fine(m_f.vehicle1, day, named);
        QVERIFY(created.is_object());
        // A reply with no "driver" key becomes the empty name, which is what the "" rows expect.
        const std::string name = created.contains("driver") ? created["driver"].at("name").get<std::string>() : "";
        const std::string want = expected == QLatin1String("A")   ? "Ana Motorista"
                                 : expected == QLatin1String("B") ? "Bruno Motorista"
                                                                  : "";
        QCOMPARE(QString::fromStdString(name), QString::fromStdString(want));
    }

    void finesFilterOpenAndPaid()
    {
        // Both fines fall on yesterday; only their paid state differs after the pay call below.
        const QDate day = QDate::currentDate().addDays(-1);
        const qint64 first = fine(m_f.vehicle1, day).at("id").get<qint64>();
        const qint64 second = fine(m_f.vehicle2, day).at("id").get<qint64>();
        QCOMPARE(m_server->post(QStringLiteral("/api/fines/%1/pay").arg(first), m_f.adminToken).status, 200);

        // A refused query returns its status negated, so 422 comes back as {-422} and can be
        // compared like a list of ids.
        const auto ids = [this](const QString& query) {
            const Reply r = m_server->get(QStringLiteral("/api/fines?") + query, m_f.adminToken);
            QList<qint64> out;
            if (r.status != 200)
                return QList<qint64>{-r.status};
            for (const Json& item : r.json.at("content"))
                out << item.at("id").get<qint64>();
            return out;
        };
        QCOMPARE(ids(QStringLiteral("status=OPEN")), QList<qint64>{second});
        QCOMPARE(ids(QStringLiteral("status=PAID")), QList<qint64>{first});
        // Both statuses together give both fines, the later-created second one ahead of the first.
        QCOMPARE(ids(QStringLiteral("status=OPEN,PAID")), (QList<qint64>{second, first}));
        // A status value outside the known ones is refused with 422 rather than matching nothing.
        QCOMPARE(ids(QStringLiteral("status=PAGA")), QList<qint64>{-422});
    }
    void reservationIsApprovedAndCancelledByTheRightPeople()
    {
        // Two days ahead at 08:00, so the reservation lies in the future.
        const QDateTime start = QDateTime(QDate::currentDate().addDays(2), QTime(8, 0));
        const auto request = [this](const QString& token, qint64 vehicle, const QDateTime& from, const QDateTime& to) {
            return m_server->post(QStringLiteral("/api/v1/reservations"), token,
                                  Json{{"title", "Visita tecnica"}, {"vehicleId", vehicle},
                                       {"startDatetime", isoDateTime(from).toStdString()},
                                       {"endDatetime", isoDateTime(to).toStdString()}});
        };
        // A four-hour reservation by driver A, 08:00 to 12:00, starts out pending.
        const Reply mine = request(m_f.driverTokenA, m_f.vehicle1, start, start.addSecs(4 * 3600));
        QCOMPARE(mine.status, 201);
        const qint64 id = mine.json.at("id").get<qint64>();
        // The trailing slash lets the action name be appended directly.
        const QString path = QStringLiteral("/api/v1/reservations/%1/").arg(id);

        // Another driver may neither approve nor cancel it.
        QCOMPARE(m_server->post(path + QStringLiteral("approve"), m_f.driverTokenB).status, 403);
        QCOMPARE(m_server->post(path + QStringLiteral("cancel"), m_f.driverTokenB).status, 403);

        const Reply approved = m_server->post(path + QStringLiteral("approve"), m_f.adminToken);
        QCOMPARE(approved.status, 200);
        QCOMPARE(approved.json.at("status").get<std::string>(), "APPROVED");
        // Approving an already approved reservation is a conflict, not a repeat success.
        QCOMPARE(m_server->post(path + QStringLiteral("approve"), m_f.adminToken).status, 409);

        // An overlapping request for the same vehicle is refused; another vehicle is free.
        const Reply overlap = request(m_f.driverTokenB, m_f.vehicle1, start.addSecs(3600), start.addSecs(6 * 3600));
        // The refused window, 09:00 to 14:00, overlaps the approved 08:00 to 12:00 one by three
        // hours.
        QCOMPARE(overlap.status, 409);
        QCOMPARE(overlap.message(), QStringLiteral("Veiculo ja reservado neste periodo"));
        // The same window on vehicle2 is accepted, so the overlap check is per vehicle.
        QCOMPARE(request(m_f.driverTokenB, m_f.vehicle2, start.addSecs(3600), start.addSecs(6 * 3600)).status, 201);

        // The driver was told, and may no longer cancel an approved reservation himself.
        const Reply told = m_server->get(QStringLiteral("/api/notifications/unread"), m_f.driverTokenA);
        QCOMPARE(told.status, 200);
        QVERIFY2(told.body.contains("Reserva aprovada: Visita tecnica"), told.body.constData());
        // The owner gets 409 here, not the 403 the other driver got: the status, not who asks,
        // stops the cancel.
        QCOMPARE(m_server->post(path + QStringLiteral("cancel"), m_f.driverTokenA).status, 409);

        const Reply cancelled = m_server->post(path + QStringLiteral("cancel"), m_f.adminToken);
        QCOMPARE(cancelled.status, 200);
        QCOMPARE(cancelled.json.at("status").get<std::string>(), "CANCELLED");
        // Cancelling twice is refused as a conflict.
        QCOMPARE(m_server->post(path + QStringLiteral("cancel"), m_f.adminToken).status, 409);
    }

    void driverCancelsHisOwnPendingReservation()
    {
        // Three days ahead at 14:00, on vehicle2, so nothing from other tests could overlap it.
        const QDateTime start = QDateTime(QDate::currentDate().addDays(3), QTime(14, 0));
        const Reply mine = m_server->post(QStringLiteral("/api/v1/reservations"), m_f.driverTokenA,
                                          Json{{"title", "Curso"}, {"vehicleId", m_f.vehicle2},
                                               {"startDatetime", isoDateTime(start).toStdString()},
                                               {"endDatetime", isoDateTime(start.addSecs(3600)).toStdString()}});
        QCOMPARE(mine.status, 201);
        // The owner cancels his own request while it is still pending, which succeeds; compare the
        // 409 once it is approved.
        const Reply cancelled =
            m_server->post(QStringLiteral("/api/v1/reservations/%1/cancel").arg(mine.json.at("id").get<qint64>()), m_f.driverTokenA);
        QCOMPARE(cancelled.status, 200);
        QCOMPARE(cancelled.json.at("status").get<std::string>(), "CANCELLED");
    }
    void documentsDueAreRemindedOncePerWindow_data()
    {
        // window is documentReminderDays, expected the titles right after the three documents are
        // recorded, laterDays how far the clock then moves, expectedLater every title after the
        // second housekeeping.
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("expected");
        // Default row traced: IPVA is 10 days out, inside 30, so it gets a "vencendo" title and
        // Seguro a "vencido" one; Licenca at 60 gets none. After 31 days IPVA is 21 days past and
        // Licenca 29 days out, adding one "vencido" and one "vencendo" title, with the first two
        // still single.
        QTest::addColumn<int>("laterDays");
        QTest::addColumn<QStringList>("expectedLater");
        // Recorded today: IPVA due in 10 days, Seguro 2 days past, Licenca due in 60 days.
        QTest::newRow("default window")
            << 30 << QStringList{u"Documento vencido: Seguro"_s, u"Documento vencendo: IPVA"_s}
            << 31
            << QStringList{u"Documento vencido: Seguro"_s, u"Documento vencendo: IPVA"_s, u"Documento vencido: IPVA"_s,
                           u"Documento vencendo: Licenca"_s};
        // With a 5-day window IPVA, 10 days out, gets nothing at first; after 56 days it is 46
        // days past and gets only its "vencido" title, while Licenca, now 4 days out, gets
        // "vencendo".
        QTest::newRow("short window")
            << 5 << QStringList{u"Documento vencido: Seguro"_s} << 56
            << QStringList{u"Documento vencido: Seguro"_s, u"Documento vencido: IPVA"_s, u"Documento vencendo: Licenca"_s};
    }

    void documentsDueAreRemindedOncePerWindow()
    {
        QFETCH(int, window);
        QFETCH(QStringList, expected);
        QFETCH(int, laterDays);
        QFETCH(QStringList, expectedLater);
        // documentReminderDays is set through the config hook, so this server replaces the one
        // init made.
        m_server = std::make_unique<TestServer>([window](ServerConfig& c) { c.documentReminderDays = window; });
        m_f = m_server->seedFixture();
        // Taken from the server's own clock, not the machine's, since advanceClock moves the
        // former and the expiry dates must be relative to it.
        const QDate today = inServiceZone(m_server->server().now()).date();
        const auto document = [this](const char* type, const QDate& expiry) {
            return m_server->post(QStringLiteral("/api/documents"), m_f.adminToken,
                                  Json{{"vehicleId", m_f.vehicle1}, {"documentType", type},
                                       {"expiryDate", expiry.toString(Qt::ISODate).toStdString()}, {"description", nullptr},
                                       {"fileUrl", nullptr}}).status;
        };
        // The check below runs before any housekeeping call, so the reminders have to appear when
        // the documents are recorded.
        QCOMPARE(document("IPVA", today.addDays(10)), 201);
        QCOMPARE(document("Seguro", today.addDays(-2)), 201);
        QCOMPARE(document("Licenca", today.addDays(60)), 201);

        // Titles without the plate, in the order they were made.
        const auto stored = [this]() {
            QStringList titles;
            // Only document notifications aimed at the ADMIN role are counted; section keeps the
            // text before the first " de ", which is where the plate follows.
            for (const Row& n : db().rows(QStringLiteral("SELECT title FROM notifications WHERE entity_type = 'DOCUMENT'"
                                                         " AND target_role = 'ADMIN' ORDER BY id")))
                titles << n.s("title").section(u" de "_s, 0, 0);
            return titles;
        };
        // Both sides are sorted so only which titles exist, and how many times, is compared; a
        // duplicate would still fail.
        QStringList want = expected;
        std::sort(want.begin(), want.end());
        QStringList got = stored();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, want);
        // The administrators read them; drivers are not told.
        const Reply inbox = m_server->get(QStringLiteral("/api/notifications/unread"), m_f.adminToken);
        // Each expected title is looked for as a substring of the whole inbox reply, since the
        // stored titles go on with the plate.
        for (const QString& title : expected)
            QVERIFY2(inbox.body.contains(title.toUtf8()), inbox.body.constData());
        // The driver's unread list must hold no document reminder at all.
        QVERIFY(!m_server->get(QStringLiteral("/api/notifications/unread"), m_f.driverTokenA).body.contains("Documento"));

        // The housekeeping makes no second copy, and later makes what the passing days bring.
        m_server->server().cleanup();
        // With the clock unmoved, the housekeeping adds nothing to what recording the documents
        // made.
        got = stored();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, want);
        // laterDays is turned into seconds before the clock moves.
        m_server->advanceClock(qint64(laterDays) * 24 * 3600);
        m_server->server().cleanup();
        QStringList later = stored();
        std::sort(later.begin(), later.end());
        // expectedLater is the local variable QFETCH declared, so sorting it in place touches only
        // this run.
        std::sort(expectedLater.begin(), expectedLater.end());
        QCOMPARE(later, expectedLater);
    }
};

QTEST_GUILESS_MAIN(TstServerCompliance)
#include "tst_server_compliance.moc"
