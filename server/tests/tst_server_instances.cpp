/*
 * Runs two server processes against one scratch database and checks that a session and an
 * idempotent retry behave as on a single server. initTestCase starts both processes before waiting
 * on either, reads the port each one announces, then seeds two drivers with vehicles straight
 * through a Db connection and logs each driver in on a different instance. Requests share one
 * QNetworkAccessManager: send posts without waiting, wait collects a batch of replies in the order
 * given by running a local event loop, and post combines the two. The processes serve every test
 * function and are terminated in cleanupTestCase before the database handles are released.
 */
#include "test_server.h"

#include "security.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// Two server processes on one database behind an imagined balancer: a client's retries land on
// either, sometimes on both at once.
class TstServerInstances : public QObject
{
    Q_OBJECT

    struct Answer
    {
        // Stays 0 when the reply carries no HTTP status, for example when the connection failed.
        int status = 0;
        QByteArray body;
    };

    // Holds the database file and the files directory, and is removed with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<ScratchDatabase> m_database;
    QProcess m_a, m_b;
    quint16 m_portA = 0, m_portB = 0;
    // Separate connection used to seed rows and count records without going through HTTP.
    std::unique_ptr<Db> m_db;
    QNetworkAccessManager m_nam;
    QString m_tokenA, m_tokenB;   // two drivers, each with a vehicle
    qint64 m_vehicleA = 0, m_vehicleB = 0;

    // Port 0 lets the system pick a free port, which the server then announces on stdout; the
    // hashing flags match the cheap HashCost used when seeding passwords.
    void start(QProcess& proc)
    {
        proc.start(QStringLiteral(VELOMA_SERVER_EXE),
                   {QStringLiteral("--db"), m_database->location(), QStringLiteral("--files"), m_dir.filePath(QStringLiteral("files")),
                    QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--hash-ops"), QStringLiteral("1"),
                    QStringLiteral("--hash-mem-kib"), QStringLiteral("8")});
    }

    static quint16 waitListening(QProcess& proc)
    {
        QByteArray out;
        // waitForReadyRead returns false on timeout or when the process ends, which ends the loop.
        while (!out.contains('\n') && proc.waitForReadyRead(60000))
            out += proc.readAllStandardOutput();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$")).match(QString::fromLatin1(out));
        if (!m.hasMatch())
            qWarning("server did not start: %s %s", out.constData(), proc.readAllStandardError().constData());
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }

    // Returns at once; the reply must be handed to wait, which reads it and schedules its
    // deletion. An empty token or key leaves its header out.
    QNetworkReply* send(quint16 port, const QString& path, const QString& token, const Json& body, const QByteArray& key = {})
    {
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        req.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        if (!key.isEmpty())
            req.setRawHeader("Idempotency-Key", key);
        const std::string text = body.dump();
        return m_nam.post(req, QByteArray(text.data(), qsizetype(text.size())));
    }

    // Answers come back in the order of replies, whatever order they finished in.
    static QList<Answer> wait(const QList<QNetworkReply*>& replies)
    {
        QList<Answer> out;
        for (QNetworkReply* reply : replies) {
            // A reply can finish while an earlier one is being waited on; without this check the
            // loop would wait for a finished signal that has already fired.
            if (!reply->isFinished()) {
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            out.append({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()});
            reply->deleteLater();
        }
        return out;
    }

    Answer post(quint16 port, const QString& path, const QString& token, const Json& body, const QByteArray& key = {})
    {
        return wait({send(port, path, token, body, key)}).first();
    }

    // Parses without exceptions, so a non-JSON body yields an empty token, as does a non-200
    // status, and callers treat that as a failed login.
    QString login(quint16 port, const char* email)
    {
        const Answer a = post(port, QStringLiteral("/api/auth/login"), QString(), Json{{"email", email}, {"password", kPassword}});
        const Json json = Json::parse(a.body.constBegin(), a.body.constEnd(), nullptr, false);
        return a.status == 200 && json.contains("token") ? qstr(json["token"].get<std::string>()) : QString();
    }

    // Inserts a driver, a vehicle at 1000 km and an active DRIVER user tied to the driver, and
    // returns the user id; the vehicle id comes back through the pointer.
    qint64 addDriverWithVehicle(const char* name, const char* email, const char* plate, qint64* vehicle)
    {
        const QString at = QStringLiteral("2026-01-01T00:00:00");
        const qint64 driver = m_db->insert(QStringLiteral("INSERT INTO drivers (name, created_at) VALUES (?, ?)"),
                                           {QString::fromLatin1(name), at});
        *vehicle = m_db->insert(QStringLiteral("INSERT INTO vehicles (plate, current_km, created_at, updated_at)"
                                               " VALUES (?, 1000, ?, ?)"),
                                {QString::fromLatin1(plate), at, at});
        HashCost cheap;
        cheap.opsLimit = 1;
        cheap.memLimitBytes = 8 * 1024;
        return m_db->insert(QStringLiteral("INSERT INTO users (name, email, password_hash, role, driver_id, active, created_at)"
                                           " VALUES (?, ?, ?, 'DRIVER', ?, 1, ?)"),
                            {QString::fromLatin1(name), QString::fromLatin1(email),
                             hashPassword(QString::fromLatin1(kPassword), cheap), driver, at});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_database = std::make_unique<ScratchDatabase>(m_dir.filePath(QStringLiteral("fleet.db")));
        // Both start on the empty database at once: one creates the schema, the other waits for it.
        start(m_a);
        start(m_b);
        m_portA = waitListening(m_a);
        m_portB = waitListening(m_b);
        QVERIFY(m_portA != 0 && m_portB != 0);

        m_db = std::make_unique<Db>(m_database->location(), QStringLiteral("instances-test"));
        QVERIFY2(m_db->isOpen(), qPrintable(m_db->lastOpenError()));
        // Equal counts show each version recorded once: versions 1, 2 and 3 give 3 rows and a
        // maximum of 3, while a migration applied by both processes would give 4 rows against 3.
        QCOMPARE(m_db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM schema_version")),
                 m_db->scalarInt(QStringLiteral("SELECT MAX(version) FROM schema_version")));
        addDriverWithVehicle("Ana Motorista", "ana@test.local", "ABC1D23", &m_vehicleA);
        addDriverWithVehicle("Bruno Motorista", "bruno@test.local", "XYZ9K88", &m_vehicleB);
        // The two tokens come from different instances, so each instance has issued one.
        m_tokenA = login(m_portA, "ana@test.local");
        m_tokenB = login(m_portB, "bruno@test.local");
        QVERIFY(!m_tokenA.isEmpty() && !m_tokenB.isEmpty());
    }

    void cleanupTestCase()
    {
        for (QProcess* proc : {&m_a, &m_b}) {
            proc->terminate();
            proc->waitForFinished(60000);
        }
        // The Db connection is released before the scratch database it opened.
        m_db.reset();
        m_database.reset();
    }

    // Logging in on A and calling B shows a session created by one instance is seen by the other.
    void sessionsAreSharedBetweenInstances()
    {
        const QString token = login(m_portA, "ana@test.local");
        QVERIFY(!token.isEmpty());
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/vehicles").arg(m_portB)));
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = m_nam.get(req);
        QCOMPARE(wait({reply}).first().status, 200);

        // Signing out on one ends the session on the other.
        QCOMPARE(post(m_portB, QStringLiteral("/api/auth/logout"), token, Json::object()).status, 204);
        reply = m_nam.get(req);
        QCOMPARE(wait({reply}).first().status, 401);
    }

    void retriesOnBothInstancesMakeOneRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fuel record") << "fuel";
        QTest::newRow("trip start") << "trip";
        QTest::newRow("tracking point") << "point";
    }
    // Each row makes ten posts with one Idempotency-Key: six at once alternating A, B, A, B, A, B,
    // then four in turn alternating B, A, B, A. Every answer must match the first in status and
    // body bytes, and the table must grow by exactly one row.
    void retriesOnBothInstancesMakeOneRecord()
    {
        QFETCH(QString, kind);
        QString path, table, token = m_tokenA;
        Json body;
        if (kind == QLatin1String("fuel")) {
            path = QStringLiteral("/api/fuel-records");
            table = QStringLiteral("fuel_records");
            body = Json{{"vehicleId", m_vehicleA}, {"odometerKm", 1200}, {"fuelType", "DIESEL"}, {"liters", 20.0},
                        {"totalValue", 120.0}};
        } else if (kind == QLatin1String("trip")) {
            path = QStringLiteral("/api/trips");
            table = QStringLiteral("trips");
            body = Json{{"vehicleId", m_vehicleA}, {"startKm", 1000}, {"origin", "Prefeitura"}, {"destination", "Hospital"}};
        } else {
            // The tracking point needs an open trip, made by driver B on vehicle B without a key;
            // its 201 is checked before the retries start.
            token = m_tokenB;
            const Answer trip = post(m_portB, QStringLiteral("/api/trips"), token,
                                     Json{{"vehicleId", m_vehicleB}, {"startKm", 1000}, {"origin", "Prefeitura"}});
            QCOMPARE(trip.status, 201);
            const Json json = Json::parse(trip.body.constBegin(), trip.body.constEnd());
            path = QStringLiteral("/api/trips/%1/tracking/point").arg(json["id"].get<qint64>());
            table = QStringLiteral("tracking_points");
            body = Json{{"latitude", -22.9068467}, {"longitude", -47.0625634}, {"recordedAt", "2026-01-05T08:00:00"}};
        }
        // A different key per row, such as "retry-fuel", so no row reuses another row's key.
        const QByteArray key = "retry-" + kind.toLatin1();
        // Counting before the retries keeps records from earlier rows out of the comparison.
        const qint64 before = m_db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table);

        // A retry sent while the first attempt is still being answered, then later ones.
        QList<QNetworkReply*> inFlight;
        for (int i = 0; i < 6; ++i)
            inFlight << send(i % 2 ? m_portB : m_portA, path, token, body, key);
        QList<Answer> answers = wait(inFlight);
        for (int i = 0; i < 4; ++i)
            answers << post(i % 2 ? m_portA : m_portB, path, token, body, key);

        // A first answer of either 201 or 204 is accepted; on any other status the body is
        // printed.
        QVERIFY2(answers.first().status == 201 || answers.first().status == 204, answers.first().body.constData());
        for (const Answer& a : answers) {
            QCOMPARE(a.status, answers.first().status);
            QCOMPARE(a.body, answers.first().body);
        }
        QCOMPARE(m_db->scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table), before + 1);
    }
};

QTEST_GUILESS_MAIN(TstServerInstances)
#include "tst_server_instances.moc"
