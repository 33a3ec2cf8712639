/*
 * Tests the live tracking endpoints of one trip. init starts a fresh TestServer, seeds the fixture
 * and has driver A start a trip on vehicle1; m_trip keeps its id and path() builds the trip's URLs
 * from it. postPoint sends a point as driver A with fixed longitude, speed, accuracy and bearing,
 * an optional fix time and optional headers, while reads use the admin token. The tests cover
 * fix-time parsing and offsets, trail and live-map order, the after cursor, idempotency keys, the
 * reason text in the audit log and late points after a finish.
 */
#include "test_server.h"

#include <QRegularExpression>
#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// Live tracking: points keep their fix time, trails and the live map follow it, a resent point is
// stored once, and the tracking notices carry their reason into the audit trail.
class TstServerTracking : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so each test starts from the fixture plus one
    // started trip.
    std::unique_ptr<TestServer> s;
    qint64 m_trip = 0;

    const Fixture& f() const { return s->fixture(); }
    // Builds /api/trips/<m_trip>/<tail>, so it is only meaningful after init has set m_trip.
    QString path(const char* tail) const { return QStringLiteral("/api/trips/%1/%2").arg(m_trip).arg(QLatin1String(tail)); }

    static QDateTime parsed(const Json& text)
    {
        // Expects a JSON string; text that is not ISO with an optional offset and milliseconds
        // gives an invalid QDateTime.
        return QDateTime::fromString(qstr(text.get<std::string>()), Qt::ISODateWithMs);
    }
    static bool hasOffset(const Json& text)
    {
        // The text must end in a numeric offset or Z, as in "…-03:00" or "…Z"; a non-string value
        // gives false.
        static const QRegularExpression offset(QStringLiteral("([+-]\\d\\d:\\d\\d|Z)$"));
        return text.is_string() && offset.match(qstr(text.get<std::string>())).hasMatch();
    }

    Reply postPoint(double latitude, const std::optional<QString>& recordedAt,
                    const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        Json body{{"latitude", latitude}, {"longitude", -47.33}, {"speedKmh", 30.0}, {"accuracy", 5.0}, {"bearing", 90.0}};
        // With no fix time the key is left out entirely, which differs from sending an empty
        // string (refused with 422).
        if (recordedAt)
            body["recordedAt"] = str(*recordedAt);
        return s->request("POST", path("tracking/point"), f().driverTokenA, body, headers);
    }

    QString lastTripAudit()
    {
        // Returns the newest TRIP audit text for this trip, by highest id, or an empty string when
        // there is none.
        const auto row = s->server().db().one(QStringLiteral("SELECT description FROM audit_log WHERE entity_type = 'TRIP'"
                                                             " AND entity_id = ? ORDER BY id DESC LIMIT 1"), {m_trip});
        return row ? row->s("description") : QString();
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<TestServer>();
        s->seedFixture();
        m_trip = s->startTrip(f().driverTokenA, f().vehicle1, std::nullopt);
        QVERIFY(m_trip);
    }
    void cleanup() { s.reset(); }

    void pointKeepsItsFixTime_data()
    {
        QTest::addColumn<QString>("recordedAt");   // "-" sends none
        QTest::addColumn<int>("status");
        QTest::addColumn<QDateTime>("expected");   // invalid: the server's now
        // One UTC instant; QDateTime compares instants, so 10:00 at -03:00 and 13:00 at Z both
        // equal it, and the whole-seconds row is 250 ms earlier.
        const QDateTime fix(QDate(2026, 12, 15), QTime(13, 0, 0, 250), Qt::UTC);
        QTest::newRow("offset and milliseconds") << "2026-12-15T10:00:00.250-03:00" << 204 << fix;
        QTest::newRow("utc") << "2026-12-15T13:00:00.250Z" << 204 << fix;
        QTest::newRow("whole seconds") << "2026-12-15T10:00:00-03:00" << 204 << fix.addMSecs(-250);
        QTest::newRow("absent: the arrival time") << "-" << 204 << QDateTime();
        QTest::newRow("not a date") << "ontem a tarde" << 422 << QDateTime();
        QTest::newRow("no such month") << "2026-13-15T10:00:00-03:00" << 422 << QDateTime();
        QTest::newRow("empty") << "" << 422 << QDateTime();
    }
    void pointKeepsItsFixTime()
    {
        QFETCH(QString, recordedAt);
        QFETCH(int, status);
        QFETCH(QDateTime, expected);
        // The "-" marker becomes no fix time at all.
        const Reply r = postPoint(-22.75, recordedAt == QLatin1String("-") ? std::nullopt : std::optional(recordedAt));
        QCOMPARE(r.status, status);
        const Json trail = s->get(path("tracking/points"), f().adminToken).json;
        // A refused point stores nothing, so the trail stays empty and the reply explains why.
        if (status != 204) {
            QVERIFY(!r.message().isEmpty());
            QCOMPARE(trail.size(), size_t(0));
            return;
        }
        QCOMPARE(trail.size(), size_t(1));
        QVERIFY2(hasOffset(trail[0]["recordedAt"]), trail[0].dump().c_str());
        const QDateTime stored = parsed(trail[0]["recordedAt"]);
        // With no fix time the stored time must be within one second of the server clock.
        if (expected.isValid())
            QCOMPARE(stored, expected);
        else
            QVERIFY(std::abs(stored.secsTo(s->server().now())) <= 1);
    }

    void trailAndLivePositionFollowTheFixTime()
    {
        // Sent out of order (a buffered stretch arriving after a newer point), with mixed offsets.
        QCOMPARE(postPoint(-22.70, QStringLiteral("2026-12-15T10:00:20-03:00")).status, 204);
        // This point is the earliest fix, though it arrives second, and it is in UTC rather than
        // at -03:00.
        QCOMPARE(postPoint(-22.72, QStringLiteral("2026-12-15T13:00:00Z")).status, 204);
        QCOMPARE(postPoint(-22.71, QStringLiteral("2026-12-15T10:00:10.500-03:00")).status, 204);
        const Json trail = s->get(path("tracking/points"), f().adminToken).json;
        QCOMPARE(trail.size(), size_t(3));
        // The trail is ordered by fix time, oldest first, not by arrival: -22.72, then -22.71,
        // then -22.70.
        QCOMPARE(trail[0]["latitude"].get<double>(), -22.72);
        QCOMPARE(trail[1]["latitude"].get<double>(), -22.71);
        QCOMPARE(trail[2]["latitude"].get<double>(), -22.70);

        const Json live = s->get(QStringLiteral("/api/trips/active-locations"), f().adminToken).json;
        QCOMPARE(live.size(), size_t(1));
        // The live position is the newest fix, -22.70, though it arrived first; lastUpdate is its
        // fix time shown in UTC.
        QCOMPARE(live[0]["latitude"].get<double>(), -22.70);
        QCOMPARE(parsed(live[0]["lastUpdate"]), QDateTime(QDate(2026, 12, 15), QTime(13, 0, 20), Qt::UTC));
    }

    void trailAfterAPoint_data()
    {
        QTest::addColumn<QString>("after");   // {first}, {last} or a literal
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<double>>("latitudes");
        QTest::newRow("whole trail") << "" << 200 << QList<double>{-22.72, -22.71, -22.70};
        QTest::newRow("after the first arrival") << "{first}" << 200 << QList<double>{-22.72, -22.71};
        QTest::newRow("after the last arrival") << "{last}" << 200 << QList<double>{};
        QTest::newRow("not a number") << "abc" << 400 << QList<double>{};
        QTest::newRow("a fraction") << "1.5" << 400 << QList<double>{};
    }
    void trailAfterAPoint()
    {
        QFETCH(QString, after);
        QFETCH(int, status);
        QFETCH(QList<double>, latitudes);
        // Arrival order is -22.70, -22.72, -22.71, while fix-time order is -22.72, -22.71, -22.70.
        QCOMPARE(postPoint(-22.70, QStringLiteral("2026-12-15T10:00:20-03:00")).status, 204);
        QCOMPARE(postPoint(-22.72, QStringLiteral("2026-12-15T10:00:00-03:00")).status, 204);
        QCOMPARE(postPoint(-22.71, QStringLiteral("2026-12-15T10:00:10-03:00")).status, 204);
        const qint64 first = s->server().db().scalarInt(QStringLiteral("SELECT MIN(id) FROM tracking_points"));
        const qint64 last = s->server().db().scalarInt(QStringLiteral("SELECT MAX(id) FROM tracking_points"));
        // Ids are only known after the inserts, so the placeholders are replaced with the real
        // lowest and highest ids.
        after.replace(QLatin1String("{first}"), QString::number(first)).replace(QLatin1String("{last}"), QString::number(last));
        // after filters by arrival id, and the result keeps fix-time order: after the first
        // arrival (-22.70) come -22.72 and -22.71; after the last, nothing; text that is not a
        // whole number gives 400.
        const Reply r = s->get(path("tracking/points") + (after.isEmpty() ? QString() : QStringLiteral("?after=") + after),
                               f().adminToken);
        QCOMPARE(r.status, status);
        if (status != 200) {
            QVERIFY(!r.message().isEmpty());
            return;
        }
        QList<double> got;
        for (const Json& p : r.json)
            got << p["latitude"].get<double>();
        QCOMPARE(got, latitudes);
    }

    void resentPointIsStoredOnce_data()
    {
        QTest::addColumn<double>("resentLatitude");
        QTest::addColumn<int>("status");
        QTest::newRow("the same point again") << -22.75 << 204;
        QTest::newRow("another point under the same key") << -22.76 << 422;
    }
    void resentPointIsStoredOnce()
    {
        QFETCH(double, resentLatitude);
        QFETCH(int, status);
        // The same key with the same body is replayed as 204 with an Idempotent-Replay header; the
        // same key with a different body gives 422 and no header; either way one row is stored.
        const QList<QPair<QByteArray, QByteArray>> key{{"Idempotency-Key", "ponto-7f3a"}};
        const QString at = QStringLiteral("2026-12-15T10:00:00-03:00");
        QCOMPARE(postPoint(-22.75, at, key).status, 204);
        const Reply again = postPoint(resentLatitude, at, key);
        QCOMPARE(again.status, status);
        QCOMPARE(again.header("Idempotent-Replay") == "true", status == 204);
        QCOMPARE(s->count(QStringLiteral("tracking_points")), 1);
        // A new key is a new point.
        QCOMPARE(postPoint(-22.75, at, {{"Idempotency-Key", "ponto-7f3b"}}).status, 204);
        QCOMPARE(s->count(QStringLiteral("tracking_points")), 2);
    }

    void trackingNoticesCarryTheirReason_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("audit");   // the newest audit text of the trip afterwards
        // The audit text left by starting the trip in init; refused requests must leave it as the
        // newest.
        const QString created = QStringLiteral("Viagem iniciada com ABC1D23 por Ana Motorista");
        QTest::newRow("start, no body") << "start" << QByteArray() << 204 << "Rastreamento iniciado";
        QTest::newRow("start, empty object") << "start" << QByteArray("{}") << 204 << "Rastreamento iniciado";
        QTest::newRow("start with reason") << "start" << QByteArray(R"({"reason":"TRIP_STARTED"})") << 204
                                           << "Rastreamento iniciado (TRIP_STARTED)";
        QTest::newRow("stop with reason") << "stop" << QByteArray(R"({"reason":"TRIP_FINISHED"})") << 204
                                          << "Rastreamento encerrado (TRIP_FINISHED)";
        QTest::newRow("blank reason") << "stop" << QByteArray(R"({"reason":"  "})") << 204 << "Rastreamento encerrado";
        // A 64-character reason is kept, while 65 characters gives 422; a blank reason is dropped
        // along with its parentheses, and a number instead of text gives 400.
        QTest::newRow("64 characters") << "start" << QByteArray(R"({"reason":")" + QByteArray(64, 'R') + R"("})") << 204
                                       << QStringLiteral("Rastreamento iniciado (%1)").arg(QString(64, u'R'));
        QTest::newRow("65 characters") << "start" << QByteArray(R"({"reason":")" + QByteArray(65, 'R') + R"("})") << 422
                                       << created;
        QTest::newRow("not a text") << "stop" << QByteArray(R"({"reason":5})") << 400 << created;
    }
    void trackingNoticesCarryTheirReason()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, audit);
        // An empty body is sent without a content type, to check that start and stop need no body.
        const Reply r = s->requestRaw("POST", path(endpoint == QLatin1String("start") ? "tracking/start" : "tracking/stop"),
                                      f().driverTokenA, body, body.isEmpty() ? QByteArray() : QByteArray("application/json"));
        QCOMPARE(r.status, status);
        QCOMPARE(lastTripAudit(), audit);
        if (status >= 400)
            QVERIFY(!r.message().isEmpty());
    }

    void latePointOfAFinishedTrip_data()
    {
        QTest::addColumn<QVariant>("recordedAt"); // seconds after the start; null sends none
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("gpsKm");        // the trip's distance afterwards
        // The distance between two points 0.01 degree of latitude apart; two trail points give one
        // step, and an accepted late point adds a second.
        const double oneStep = 1.1131949079330206; // 0.01 degree of latitude
        QTest::newRow("inside the window") << QVariant(30) << 204 << 2 * oneStep;
        QTest::newRow("at the finish") << QVariant(60) << 204 << 2 * oneStep;
        QTest::newRow("after the finish") << QVariant(61) << 409 << oneStep;
        QTest::newRow("before the start") << QVariant(-1) << 409 << oneStep;
        QTest::newRow("no fix time") << QVariant() << 409 << oneStep;
    }
    void latePointOfAFinishedTrip()
    {
        QFETCH(QVariant, recordedAt);
        QFETCH(int, status);
        QFETCH(double, gpsKm);
        // The start time is read back from the API, so each fix time is taken relative to the
        // server's own start.
        const QDateTime started = parsed(s->get(QStringLiteral("/api/trips/%1").arg(m_trip), f().adminToken).json["startedAt"]);
        QVERIFY(started.isValid());
        QCOMPARE(postPoint(-22.70, isoDateTime(started.addSecs(10))).status, 204);
        QCOMPARE(postPoint(-22.71, isoDateTime(started.addSecs(20))).status, 204);
        // The client's figure (from a partial route) gives way to the stored route.
        const Reply done = s->post(path("finish"), f().driverTokenA,
                                   Json{{"endKm", 1020}, {"finishedAt", str(isoDateTime(started.addSecs(60)))},
                                        {"gpsDistanceKm", 99.0}});
        // The finish must replace the client's 99.0 with the distance of the stored route, one
        // step.
        QCOMPARE(done.status, 200);
        QVERIFY(std::abs(done.json["gpsDistanceKm"].get<double>() - 1.1131949079330206) < 1e-6);

        // The points arrive a while after the finish.
        s->advanceClock(120);
        // After the clock moves on by 120 s, a late point is still accepted when its fix time lies
        // from the start to the finish (60 s) inclusive; 61 s, -1 s or no fix time gives 409 and
        // the distance stays one step.
        const Reply late = postPoint(-22.72, recordedAt.isValid() ? std::optional(isoDateTime(started.addSecs(recordedAt.toInt())))
                                                                 : std::nullopt);
        QCOMPARE(late.status, status);
        const Json trip = s->get(QStringLiteral("/api/trips/%1").arg(m_trip), f().adminToken).json;
        QVERIFY2(std::abs(trip["gpsDistanceKm"].get<double>() - gpsKm) < 1e-6, trip.dump().c_str());
        // An accepted late point makes three rows; a refused one leaves two.
        QCOMPARE(s->count(QStringLiteral("tracking_points")), status == 204 ? 3 : 2);
    }

    void datesCarryTheirOffset()
    {
        // Dates in replies carry an offset; the started trip and the fixture leave at least one
        // unread notice for ADMIN, created within a second of the server clock.
        QVERIFY(hasOffset(s->get(QStringLiteral("/api/trips/%1").arg(m_trip), f().adminToken).json["startedAt"]));
        const Json unread = s->get(QStringLiteral("/api/notifications/unread?role=ADMIN"), f().adminToken).json;
        QVERIFY(!unread.empty());
        QVERIFY(hasOffset(unread[0]["createdAt"]));
        QVERIFY(std::abs(parsed(unread[0]["createdAt"]).secsTo(s->server().now())) <= 1);
    }
};

QTEST_GUILESS_MAIN(TstServerTracking)
#include "tst_server_tracking.moc"
