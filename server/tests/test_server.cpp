/*
 * Runs a FleetServer inside the test process against a throwaway database and drives it over real
 * HTTP on the loopback interface. ScratchDatabase picks the store: with VELOMA_TEST_PG set it
 * creates a uniquely named PostgreSQL schema and rewrites the URL's options so the server's
 * connection searches that schema, dropping the schema on destruction; otherwise the given SQLite
 * location passes through unchanged. TestServer builds a ServerConfig from that location, a
 * temporary files folder and a clock the test can advance, then opens and listens. Each request
 * goes through one network manager and waits for its answer, which comes back as a Reply holding
 * status, body, headers and parsed JSON. seedFixture then adds the standard accounts with direct
 * SQL and the drivers and vehicles through the API.
 */
#include "test_server.h"

#include "security.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

namespace veloma::server::test {

// Yields the text only when the JSON is an object with a string under "message"; a non-JSON body,
// an array or a numeric message gives an empty QString, which tests use to check that an error
// explained itself.
QString Reply::message() const
{
    if (json.is_object() && json.contains("message") && json["message"].is_string())
        return qstr(json["message"].get<std::string>());
    return {};
}

// Linear, case-insensitive search through the raw header pairs that returns the first match, so
// asking for "content-type" finds "Content-Type". An absent header gives an empty array, the same
// as a header sent empty.
QByteArray Reply::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

namespace {
// An empty value means no PostgreSQL is configured; ScratchDatabase then keeps the SQLite location
// as given.
QString adminUrl()
{
    return qEnvironmentVariable("VELOMA_TEST_PG");
}

// Runs one statement on the server named by VELOMA_TEST_PG, outside any transaction.
void adminExec(const QString& sql)
{
    // A fresh UUID-named connection for each call, so it gets its own entry in Qt's global
    // connection list instead of sharing one with the server's connections.
    const QString connection = QStringLiteral("veloma-test-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        QString error;
        // Any failure to connect aborts the whole test run, naming the location through
        // Db::displayLocation rather than printing the URL directly.
        if (!Db::openPostgres(db, adminUrl(), &error))
            qFatal("VELOMA_TEST_PG %s: %s", qPrintable(Db::displayLocation(adminUrl())), qPrintable(error));
        QSqlQuery q(db);
        // Keeps PostgreSQL notices quiet, such as those DROP SCHEMA IF EXISTS or CASCADE emit;
        // this statement's own result is not checked.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        db.close();
    }
    // Runs only after the scope has destroyed db; removing a connection while a QSqlDatabase
    // handle to it is alive makes Qt warn that it is still in use.
    QSqlDatabase::removeDatabase(connection);
}
} // namespace

ScratchDatabase::ScratchDatabase(const QString& sqliteLocation) : m_location(sqliteLocation)
{
    // Without VELOMA_TEST_PG, m_name stays empty, so isPostgres is false and the destructor drops
    // nothing.
    if (adminUrl().isEmpty())
        return;
    // A schema of its own rather than a database: creating and dropping databases costs a checkpoint each.
    m_name = QStringLiteral("veloma_test_") + QUuid::createUuid().toString(QUuid::Id128);
    // Id128 yields only hex digits, without braces or dashes, so the name can go into the SQL
    // unquoted.
    adminExec(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    QUrl url(adminUrl());
    QUrlQuery query(url);
    // Options already in the URL are kept and the search_path switch is appended: "-c
    // statement_timeout=5000" becomes "-c statement_timeout=5000 -c
    // search_path=veloma_test_<hex>". With no options, trimmed() removes the leading space.
    QString options = query.queryItemValue(QStringLiteral("options"), QUrl::FullyDecoded);
    query.removeAllQueryItems(QStringLiteral("options"));
    options += QStringLiteral(" -c search_path=") + m_name;
    // Percent-encoded because the option string contains spaces and '=', which would otherwise
    // break the query item.
    query.addQueryItem(QStringLiteral("options"), QString::fromLatin1(QUrl::toPercentEncoding(options.trimmed())));
    url.setQuery(query);
    m_location = url.toString();
}

ScratchDatabase::~ScratchDatabase()
{
    // Drops only a schema this object created; CASCADE also removes every table the server made
    // inside it.
    if (!m_name.isEmpty())
        adminExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
}

// m_files and m_database are declared before m_server, so their path and location exist by the
// time this body copies them into the config.
TestServer::TestServer(const std::function<void(ServerConfig&)>& configure) : m_start(QDateTime::currentDateTime())
{
    ServerConfig config;
    config.dbPath = m_database.location();
    config.listenAddress = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port; listen() reports the port it bound, and 0 from it
    // means failure.
    config.port = 0;
    config.filesDir = m_files.path();
    // Minimal hashing cost keeps createUser and login quick in tests.
    config.hashCost.opsLimit = 1;
    config.hashCost.memLimitBytes = 8 * 1024;
    // m_start is fixed at construction, so server time stands still until advanceClock raises
    // m_offset; after advanceClock(3600) the server sees one hour past m_start.
    config.clock = [this] { return m_start.addSecs(m_offset); };
    config.logRequests = false;
    // configure runs last, so a test can override any default above, including the clock, the port
    // or the database path.
    if (configure)
        configure(config);
    m_server = std::make_unique<FleetServer>(config);
    QString error;
    if (!m_server->open(&error))
        qFatal("test server: %s", qPrintable(error));
    m_port = m_server->listen();
    if (m_port == 0)
        qFatal("test server: cannot listen");
}

// Members are destroyed in reverse declaration order: m_nam and m_server go before m_database, so
// the server's connections close before the scratch schema is dropped, and the files folder goes
// last.
TestServer::~TestServer() = default;

QString TestServer::baseUrl() const
{
    // Always the IPv4 loopback, matching the LocalHost listen address set in the constructor.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

namespace {
Reply finish(QNetworkReply* reply)
{
    // Waits in a local event loop so that every helper returns synchronously; the loop is skipped
    // when the reply has already finished, since that finished signal would never arrive.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    // Parsed with exceptions disabled, so a non-JSON body becomes a discarded value, which is
    // replaced by null Json instead of throwing.
    out.json = Json::parse(out.body.constBegin(), out.body.constEnd(), nullptr, false);
    if (out.json.is_discarded())
        out.json = Json();
    // deleteLater rather than delete, because the reply has just emitted finished; for uploads
    // this also frees the multipart that was made its child.
    reply->deleteLater();
    return out;
}
} // namespace

Reply TestServer::requestRaw(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body,
                             const QByteArray& contentType, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest req(QUrl(baseUrl() + path));
    req.setRawHeader("Accept", "application/json");
    if (!contentType.isEmpty())
        req.setRawHeader("Content-Type", contentType);
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    // GET goes through get() so that no body is sent; every other verb, POST and PUT included,
    // goes through sendCustomRequest with the bytes.
    QNetworkReply* reply = method == "GET" ? m_nam.get(req) : m_nam.sendCustomRequest(req, method, body);
    return finish(reply);
}

Reply TestServer::request(const QByteArray& method, const QString& path, const QString& token,
                          const std::optional<Json>& body, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QByteArray bytes;
    if (body) {
        const std::string text = body->dump();
        bytes = QByteArray(text.data(), qsizetype(text.size()));
    }
    // Content-Type is set only when a JSON body is given, so GETs and bodiless calls carry no
    // Content-Type header.
    return requestRaw(method, path, token, bytes, body ? QByteArray("application/json") : QByteArray(), headers);
}

QString TestServer::uploadedPhoto(const QString& token)
{
    // Anything but 201 aborts the test run, because callers rely on a real "/files/..." address
    // coming back.
    const Reply r = upload(token, tinyPng(), QStringLiteral("foto.png"));
    if (r.status != 201)
        qFatal("test server: upload answered %d", r.status);
    return qstr(r.json["url"].get<std::string>());
}

Reply TestServer::upload(const QString& token, const QByteArray& bytes, const QString& fileName,
                         const QList<QPair<QByteArray, QByteArray>>& headers)
{
    // Built like the client builds it: Qt's multipart with its quoted boundary.
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // One part named "file" whose filename is the caller's; the Content-Type is always
    // octet-stream, whatever the bytes are.
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setBody(bytes);
    multi->append(part);
    QNetworkRequest req(QUrl(baseUrl() + QStringLiteral("/api/upload")));
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply* reply = m_nam.post(req, multi);
    // The multipart is made a child of the reply so it stays alive while the upload sends and is
    // freed together with the reply.
    multi->setParent(reply);
    return finish(reply);
}

QString TestServer::login(const QString& email, const QString& password)
{
    const Reply r = request("POST", QStringLiteral("/api/auth/login"), QString(),
                            Json{{"email", str(email)}, {"password", str(password)}});
    // An empty token, not an abort, on any refused login, so tests can check that a sign-in fails.
    if (r.status != 200 || !r.json.contains("token"))
        return {};
    return qstr(r.json["token"].get<std::string>());
}

qint64 TestServer::count(const QString& table)
{
    // The table name is concatenated into the SQL text, so callers pass fixed table names only.
    return m_server->db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

qint64 TestServer::createUser(const QString& name, const QString& email, const QString& role, std::optional<qint64> driverId)
{
    // Inserts directly, bypassing the API, with kPassword hashed at the server's own cost so that
    // login() with its default password succeeds; returns the new row's id.
    return m_server->db().insert(
        QStringLiteral("INSERT INTO users (name, email, password_hash, role, driver_id, active, created_at)"
                       " VALUES (?, ?, ?, ?, ?, 1, '2026-01-01T00:00:00Z')"),
        {name, email, hashPassword(QString::fromLatin1(kPassword), m_server->config().hashCost), role, opt(driverId)});
}

qint64 TestServer::startTrip(const QString& token, qint64 vehicleId, std::optional<qint64> driverId)
{
    // startKm 1000 matches the currentKm given to the fixture's vehicles.
    Json body{{"vehicleId", vehicleId}, {"origin", "Prefeitura"}, {"destination", "Hospital"}, {"purpose", "Reuniao"},
              {"startKm", 1000}, {"estimatedDistanceKm", 3.5}};
    if (driverId)
        body["driverId"] = *driverId;
    const Reply r = post(QStringLiteral("/api/trips"), token, body);
    if (r.status != 201)
        qWarning("startTrip failed: %d %s", r.status, r.body.constData());
    // 0 means failure, which tests check with QVERIFY(trip); the status and body have already been
    // printed as a warning.
    return r.status == 201 ? r.json["id"].get<qint64>() : 0;
}

void TestServer::backdateTrip(qint64 tripId, qint64 seconds)
{
    const auto row = m_server->db().one(QStringLiteral("SELECT started_at FROM trips WHERE id = ?"), {tripId});
    // Rewrites the stored start instead of moving the clock, so only this trip ages: seconds 3600
    // turns a 10:00 start into 09:00.
    const std::optional<QDateTime> started = row ? parseDateTime(row->s("started_at")) : std::nullopt;
    // A missing trip or an unparsable start only warns; the trip is then left as it was.
    if (!started) {
        qWarning("backdateTrip: trip %lld has no start", tripId);
        return;
    }
    m_server->db().exec(QStringLiteral("UPDATE trips SET started_at = ? WHERE id = ?"),
                        {isoDateTime(started->addSecs(-seconds)), tripId});
}

const Fixture& TestServer::seedFixture()
{
    Fixture& f = m_fixture;
    f.adminUser = createUser(QStringLiteral("Ana Admin"), QStringLiteral("admin@test.local"), QStringLiteral("ADMIN"), std::nullopt);
    f.maintUser = createUser(QStringLiteral("Mario Manutencao"), QStringLiteral("manut@test.local"),
                             QStringLiteral("MAINTENANCE"), std::nullopt);
    // Tokens are taken right after the inserts; the admin token must exist before the drivers and
    // vehicles below, which are created through admin requests.
    f.adminToken = login(QStringLiteral("admin@test.local"));
    f.maintToken = login(QStringLiteral("manut@test.local"));

    auto driver = [this, &f](const char* name, const char* doc) {
        const Reply r = post(QStringLiteral("/api/drivers"), f.adminToken,
                             Json{{"name", name}, {"document", doc}, {"phone", "(19) 99999-0000"}, {"department", "Saude"}});
        return r.json["id"].get<qint64>();
    };
    f.driverA = driver("Ana Motorista", "529.982.247-25");
    f.driverB = driver("Bruno Motorista", "111.444.777-35");
    // Ana and Bruno link to the driver records just created; Caio gets none, which gives the
    // unlinked-account case.
    f.driverUserA = createUser(QStringLiteral("Ana Motorista"), QStringLiteral("ana@test.local"), QStringLiteral("DRIVER"), f.driverA);
    f.driverUserB = createUser(QStringLiteral("Bruno Motorista"), QStringLiteral("bruno@test.local"), QStringLiteral("DRIVER"), f.driverB);
    f.unlinkedDriverUser = createUser(QStringLiteral("Caio Sem Vinculo"), QStringLiteral("caio@test.local"),
                                      QStringLiteral("DRIVER"), std::nullopt);
    f.driverTokenA = login(QStringLiteral("ana@test.local"));
    f.driverTokenB = login(QStringLiteral("bruno@test.local"));
    f.unlinkedToken = login(QStringLiteral("caio@test.local"));

    auto vehicle = [this, &f](const char* plate, const char* status) {
        const Reply r = post(QStringLiteral("/api/vehicles"), f.adminToken,
                             Json{{"plate", plate}, {"brand", "Fiat"}, {"model", "Strada"}, {"year", 2022},
                                  {"department", "Saude"}, {"currentKm", 1000}, {"lastMaintenanceKm", 0},
                                  {"maintenanceIntervalKm", 10000}, {"status", status}});
        return r.json["id"].get<qint64>();
    };
    // Three vehicles, one per status: ACTIVE, MAINTENANCE and INACTIVE.
    f.vehicle1 = vehicle("ABC1D23", "ACTIVE");
    f.vehicle2 = vehicle("XYZ9K88", "MAINTENANCE");
    f.inactiveVehicle = vehicle("OLD1A11", "INACTIVE");
    return f;
}

QByteArray tinyPng()
{
    // A real 2x2 image encoded by Qt, so the upload carries bytes that decode as a PNG.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray tinyJpegHeader()
{
    static const char bytes[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9";
    // sizeof minus one drops the literal's terminating zero; the explicit length keeps the
    // embedded zero bytes that strlen would stop at.
    return QByteArray(bytes, qsizetype(sizeof(bytes) - 1));
}

} // namespace veloma::server::test
