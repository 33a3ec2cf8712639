/*
 * Runs the HTTP side of the fleet server. open() checks the files folder, opens and migrates the
 * database, builds the token store and the Services bundle, registers every route group plus
 * /healthz and starts the periodic cleanup; listen() then puts a RequestGate with body size limits
 * in front of QHttpServer. Each request reaches onRequest, which copies it into a Request and
 * resolves the client address through trusted proxies, then handle and dispatch do routing,
 * authentication, role checks, the write transaction and idempotent replay of POSTs. open() has to
 * succeed before listen(), since handlers use the database, tokens and services it creates.
 */
#include "fleet_server.h"

#include "request_gate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace veloma::server {

namespace {
// Methods outside this list become "OTHER"; routes are matched against this text.
QByteArray methodText(QHttpServerRequest::Method m)
{
    using M = QHttpServerRequest::Method;
    switch (m) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// The one route that takes multipart bodies (a file, its part headers and boundaries).
const QString kUploadPath = QStringLiteral("/api/upload");
// Room for the multipart framing around the file: with maxUploadBytes of 5 MiB, bodies up to 5 MiB
// plus 64 KiB are admitted on the upload path.
constexpr qint64 kMultipartMargin = 64 * 1024;

// One line per request for operations: no query string (it may carry secrets), no header, no body.
void logRequest(const QByteArray& method, const QByteArray& encodedPath, int status, qint64 ms)
{
    std::fprintf(stderr, "method=%s path=%s status=%d ms=%lld\n", method.constData(), encodedPath.constData(), status,
                 static_cast<long long>(ms));
}

QHostAddress plainAddress(const QHostAddress& address)
{
    // An IPv4-mapped IPv6 address becomes plain IPv4, so ranges and peers compare in one form
    // whichever way a socket reports them.
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ipv4) : address;
}
} // namespace

std::optional<QList<QPair<QHostAddress, int>>> parseTrustedProxies(const QStringList& values, QString* error)
{
    QList<QPair<QHostAddress, int>> out;
    for (const QString& value : values) {
        // Each value may hold several comma-separated entries and the option may repeat; empty
        // pieces are skipped.
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString text = part.trimmed();
            if (text.isEmpty())
                continue;
            QPair<QHostAddress, int> range;
            if (text.contains(QLatin1Char('/'))) {
                // Text with a slash is a subnet; a bare address becomes a range of itself alone,
                // prefix 32 for IPv4 and 128 otherwise.
                range = QHostAddress::parseSubnet(text);
            } else {
                const QHostAddress address(text);
                range = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
            }
            // Bad subnet text yields a null address or negative prefix, and a bad bare address is
            // null; either rejects the whole list, naming the offending text.
            if (range.first.isNull() || range.second < 0) {
                if (error)
                    *error = QStringLiteral("--trusted-proxy expects addresses or subnets, got %1").arg(text);
                return std::nullopt;
            }
            range.first = plainAddress(range.first);
            out.append(range);
        }
    }
    return out;
}

QString clientAddress(const QHostAddress& peer, const QByteArray& forwardedFor,
                      const QList<QPair<QHostAddress, int>>& trustedProxies)
{
    const auto trusted = [&](const QHostAddress& a) {
        return std::any_of(trustedProxies.cbegin(), trustedProxies.cend(),
                           [&](const QPair<QHostAddress, int>& range) { return a.isInSubnet(range); });
    };
    QHostAddress client = plainAddress(peer);
    // A peer that is not a trusted proxy is taken as the client and its X-Forwarded-For is
    // ignored.
    if (!trusted(client))
        return client.toString();
    // Each proxy appends the address it was reached from; entries left of the last untrusted one
    // were written by whoever sent the request and prove nothing.
    const QList<QByteArray> entries = forwardedFor.split(',');
    // Walks right to left, taking each hop as the client and going on only while that hop is
    // itself trusted: with entries A, B, C where C is trusted and B is not, the answer is B. An
    // unparsable entry stops the walk at the last address taken.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QHostAddress hop(QString::fromLatin1(it->trimmed()));
        if (hop.isNull())
            break;
        client = plainAddress(hop);
        if (!trusted(client))
            break;
    }
    return client.toString();
}

QString defaultFilesDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("veloma-server/files"));
}

FleetServer::FleetServer(ServerConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_places(Gazetteer::demo())
{
    // Without a configured clock the system clock is used; every timestamp the server takes goes
    // through now().
    if (!m_config.clock)
        m_config.clock = [] { return QDateTime::currentDateTime(); };
    // An empty setting means the system zone; this zone decides local dates such as today in the
    // document reminders.
    setServiceTimeZone(m_config.timeZone.isEmpty() ? QTimeZone::systemTimeZone()
                                                   : QTimeZone(m_config.timeZone.toUtf8()));
}

FleetServer::~FleetServer()
{
    // The HTTP server goes first so no handler runs while what it uses is torn down; Services
    // refers to the tokens and the database, so it goes before them and the database goes last.
    delete m_http;
    m_services.reset();
    m_tokens.reset();
    m_db.reset();
}

QDateTime FleetServer::now() const
{
    return inServiceZone(m_config.clock());
}

bool FleetServer::open(QString* error)
{
    m_filesDir = m_config.filesDir.isEmpty() ? defaultFilesDir() : m_config.filesDir;
    // Only a folder created here gets owner-only permissions; an existing folder is left as is and
    // checked below.
    if (!QFileInfo::exists(m_filesDir)) {
        // A folder the server makes is the server account's alone.
        if (!QDir().mkpath(m_filesDir)
            || !QFile::setPermissions(m_filesDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            if (error)
                *error = QStringLiteral("cannot create files folder %1").arg(m_filesDir);
            return false;
        }
    }
    // Whoever can write there can replace the pictures every client shows.
    struct stat st {};
    // The path must exist and be a directory, since uploads are written into it.
    if (::stat(QFile::encodeName(m_filesDir).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QStringLiteral("files folder %1 is not a folder").arg(m_filesDir);
        return false;
    }
    // The effective user must own the folder and neither group nor others may write to it; reading
    // by them is not checked.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        if (error)
            *error = QStringLiteral("files folder %1 must belong to this account and be writable by it alone"
                                    " (chmod 700), or choose another with --files")
                         .arg(m_filesDir);
        return false;
    }
    // Qt registers database connections by name, so a fresh UUID keeps two servers in one process
    // from sharing one.
    const QString connection = QStringLiteral("veloma-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_db = std::make_unique<Db>(m_config.dbPath, connection);
    if (!m_db->isOpen()) {
        if (error)
            *error = QStringLiteral("cannot open database %1: %2").arg(Db::displayLocation(m_config.dbPath), m_db->lastOpenError());
        return false;
    }
    try {
        // A migration error aborts open() with its text, before any route or cleanup exists.
        migrateSchema(*m_db);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("schema migration failed: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    m_tokens = std::make_unique<TokenStore>(*m_db, m_config);
    // Services holds references to members of this object, including m_db and m_tokens.
    m_services.reset(new Services{*m_db, m_config, *m_tokens, m_places, m_filesDir});
    registerAuthRoutes(m_router, *m_services);
    registerUserRoutes(m_router, *m_services);
    registerRegisterRoutes(m_router, *m_services);
    registerTripRoutes(m_router, *m_services);
    registerFuelRoutes(m_router, *m_services);
    registerFileRoutes(m_router, *m_services);
    registerMaintenanceRoutes(m_router, *m_services);
    registerComplianceRoutes(m_router, *m_services);
    registerNotificationRoutes(m_router, *m_services);
    registerDashboardRoutes(m_router, *m_services);
    registerAdminRoutes(m_router, *m_services);
    registerTileRoutes(m_router, *m_services);
    // Public check answered from a trivial query: "ok" when the database returns 1, otherwise 503,
    // with any exception only logged.
    m_router.get(QStringLiteral("/healthz"), Allow::Public, [this](Request&) {
        try {
            if (m_db->scalarInt(QStringLiteral("SELECT 1")) == 1)
                return Response::json(Json{{"status", "ok"}});
        } catch (const std::exception& e) {
            qWarning("veloma-server: health check failed: %s", e.what());
        }
        return Response::json(Json{{"status", "unavailable"}, {"message", "Banco de dados indisponivel"}}, 503);
    });
    // One round at start-up, then one per interval; an interval of 0 or less means no repetition.
    cleanup();
    if (m_config.cleanupIntervalSeconds > 0) {
        m_cleanupTimer = new QTimer(this);
        m_cleanupTimer->setInterval(std::chrono::seconds(m_config.cleanupIntervalSeconds));
        connect(m_cleanupTimer, &QTimer::timeout, this, &FleetServer::cleanup);
        m_cleanupTimer->start();
    }
    return true;
}

void FleetServer::cleanup()
{
    try {
        // Each step reads now() itself, so the three may see slightly different times.
        m_tokens->purgeExpired(now().toSecsSinceEpoch());
        remindDueDocuments(*m_db, now(), m_config.documentReminderDays);
        const qint64 removed = removeOrphanFiles(*m_db, m_filesDir, now(), m_config.orphanFileAgeSeconds);
        if (removed > 0 && m_config.logRequests)
            std::fprintf(stderr, "veloma-server: removed %lld uploaded file(s) that no record names\n", qlonglong(removed));
    } catch (const std::exception& e) {
        // The next round tries again; a failing cleanup must not take the server down.
        qWarning("veloma-server: cleanup failed: %s", e.what());
    }
}

quint16 FleetServer::listen()
{
    // A second call returns 0 and leaves the existing server as it is; 0 also reports a failed
    // listen.
    if (m_http)
        return 0;
    m_http = new QHttpServer();
    // Every request goes through our own router: one place for authentication, roles,
    // transactions and idempotency.
    m_http->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        onRequest(request, std::move(responder));
    });
    RequestGate::Limits limits;
    // Uploads get the file limit plus the framing margin; every other body is held to
    // maxJsonBytes.
    limits.multipartBytes = m_config.maxUploadBytes + kMultipartMargin;
    limits.uploadPath = kUploadPath;
    limits.otherBytes = m_config.maxJsonBytes;
    RequestGate::RefusalLog log;
    if (m_config.logRequests) {
        log = [](const QByteArray& requestLine, int status) {
            // The request line is whatever the client sent: only a plain method and an encoded path.
            const QList<QByteArray> parts = requestLine.split(' ');
            // Anything but 1 to 10 uppercase letters is logged as OTHER, so raw client bytes never
            // reach the log as a method.
            QByteArray method = parts.value(0);
            if (method.isEmpty() || method.size() > 10
                || !std::all_of(method.cbegin(), method.cend(), [](char c) { return c >= 'A' && c <= 'Z'; }))
                method = "OTHER";
            QByteArray target = parts.value(1);
            // Drops the query string and re-encodes the path; the time is logged as 0 since the
            // request never reached a handler.
            target.truncate(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            logRequest(method, QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toLatin1(), status, 0);
        };
    }
    auto* gate = new RequestGate(limits, std::move(log));
    if (!gate->listen(m_config.listenAddress, m_config.port)) {
        delete gate;
        return 0;
    }
    m_http->bind(gate);
    gate->watchAfterBind();
    return gate->serverPort();
}

void FleetServer::onRequest(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    QElapsedTimer timer;
    timer.start();
    Request req;
    req.method = methodText(request.method());
    req.path = request.url().path(QUrl::FullyDecoded);
    req.query = request.query();
    req.body = request.body();
    req.headers = request.headers();
    QByteArray forwarded;
    // Repeated X-Forwarded-For headers are joined with commas in the order received, so
    // clientAddress sees one list.
    for (const auto& h : request.headers()) {
        if (h.first.compare("X-Forwarded-For", Qt::CaseInsensitive) == 0)
            forwarded += (forwarded.isEmpty() ? "" : ",") + h.second;
    }
    req.remoteAddress = clientAddress(request.remoteAddress(), forwarded, m_config.trustedProxies);
    // Kept because req is moved into handle below.
    const QByteArray method = req.method;
    const Response res = handle(std::move(req));
    if (m_config.logRequests)
        logRequest(method, request.url().path(QUrl::FullyEncoded).toLatin1(), res.status, timer.elapsed());

    // A 204 or an empty body gets a response with the status alone.
    QHttpServerResponse out = res.status == 204 || res.body.isEmpty()
        ? QHttpServerResponse(QHttpServerResponder::StatusCode(res.status))
        : QHttpServerResponse(res.contentType, res.body, QHttpServerResponder::StatusCode(res.status));
    out.addHeader("X-Content-Type-Options", "nosniff");
    for (const auto& h : res.headers)
        out.addHeader(h.first, h.second);
    if (res.delayMs <= 0) {
        out.write(std::move(responder));
        return;
    }
    // Held without holding up other requests; dropped if the client went away meanwhile.
    QPointer<QTcpSocket> socket = responder.socket();
    // The responder is move-only; the shared pointer lets the copyable timer lambda keep response
    // and responder alive until it fires.
    auto held = std::make_shared<std::pair<QHttpServerResponse, QHttpServerResponder>>(std::move(out), std::move(responder));
    QTimer::singleShot(std::chrono::milliseconds(res.delayMs), this, [held, socket] {
        // QPointer turns null once the socket is deleted; a disconnected socket is skipped as
        // well.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            held->first.write(std::move(held->second));
    });
}

Response FleetServer::handle(Request req)
{
    // Taken once, so every check and record in the request uses the same instant.
    req.now = now();
    req.nowEpoch = req.now.toSecsSinceEpoch();
    try {
        return dispatch(req);
    } catch (const HttpError& e) {
        // fail() errors keep their status and message; JSON errors from a body become 400;
        // anything else is logged with method and path and answered with a generic 500.
        return Response::error(e.status(), e.message());
    } catch (const nlohmann::json::exception&) {
        return Response::error(400, QStringLiteral("Corpo da requisicao invalido"));
    } catch (const std::exception& e) {
        qWarning("veloma-server: %s %s failed: %s", req.method.constData(), qPrintable(req.path), e.what());
        return Response::error(500, QStringLiteral("Erro interno do servidor"));
    }
}

void FleetServer::authenticate(Request& req)
{
    // The token is what follows the 7 characters of "Bearer ", trimmed; the prefix match is
    // case-sensitive.
    const QByteArray header = req.header("Authorization");
    if (header.isEmpty())
        fail(401, QStringLiteral("Token de acesso ausente. Entre novamente."));
    if (!header.startsWith("Bearer "))
        fail(401, QStringLiteral("Token de acesso invalido. Entre novamente."));
    const QString token = QString::fromLatin1(header.mid(7).trimmed());
    const auto user = m_tokens->authenticate(token, req.nowEpoch);
    if (!user)
        fail(401, QStringLiteral("Sessao expirada ou invalida. Entre novamente."));
    req.user = *user;
}

Response FleetServer::dispatch(Request& req)
{
    bool pathKnown = false;
    // pathKnown tells a path served under another method (405) from one no route has (404).
    const Route* route = m_router.match(req.method, req.path, &req.args, &pathKnown);
    if (!route) {
        if (pathKnown)
            return Response::error(405, QStringLiteral("Metodo nao permitido"));
        return Response::error(404, QStringLiteral("Recurso nao encontrado"));
    }
    // Only uploads are read as forms; elsewhere such a body would be parsed by the JSON routes.
    if (req.path != kUploadPath && req.header("Content-Type").trimmed().toLower().startsWith("multipart/"))
        return Response::error(415, QStringLiteral("Formulario multipart aceito apenas em %1").arg(kUploadPath));
    // Public routes skip authentication, so req.user stays empty there; others need a valid token
    // and their role's bit in the route's mask.
    if (route->roles != Allow::Public) {
        authenticate(req);
        if (!(route->roles & roleBit(req.user.role)))
            fail(403, QStringLiteral("Acesso negado para o seu perfil"));
    }
    // Reads run without a transaction and without idempotency.
    if (req.method == "GET")
        return route->handler(req);

    // The handler's writes and the idempotency record share this transaction; a throw from here on
    // leaves before the commit.
    Transaction tx(*m_db);
    QString key;
    QByteArray fingerprint;
    // Only POSTs from a signed-in user take a key; an absent or blank header means no idempotency.
    if (req.method == "POST" && req.user.userId) {
        key = QString::fromUtf8(req.header("Idempotency-Key")).trimmed();
        if (key.size() > 200)
            fail(400, QStringLiteral("Idempotency-Key muito longa"));
    }
    qint64 claim = 0;
    // An upload's answer names a file that the cleanup may have deleted since (it was never used):
    // such an answer is not replayed, the upload is stored afresh.
    const auto replayNamesNoFile = [this](const QByteArray& body) {
        try {
            const Json answer = Json::parse(body.toStdString());
            const std::string url = answer.value("url", std::string());
            const QString name = QString::fromStdString(url).section(QLatin1Char('/'), -1);
            return !m_db->one(QStringLiteral("SELECT id FROM files WHERE name = ?"), {name}).has_value();
        } catch (const std::exception&) {
            return false;
        }
    };
    // At most two rounds: the second runs only after a stored upload answer naming a deleted file
    // was dropped in the first.
    for (int round = 0; !key.isEmpty() && round < 2 && claim == 0; ++round) {
        if (fingerprint.isEmpty())
            fingerprint = requestFingerprint(req);
        // The key is claimed before the work is done: a retry that reaches another server (or this
        // one) at the same time waits on the unique key until this request commits, then replays.
        const auto claimed = m_db->one(QStringLiteral("INSERT INTO idempotency (user_id, idem_key, fingerprint, status,"
                                                      " content_type, created_at) VALUES (?, ?, ?, 0, '', ?)"
                                                      " ON CONFLICT (user_id, idem_key) DO NOTHING RETURNING id"),
                                       {req.user.userId, key, QString::fromLatin1(fingerprint), isoDateTime(req.now)});
        if (claimed) {
            claim = claimed->i("id");
        } else {
            const auto seen = m_db->one(QStringLiteral("SELECT fingerprint, status, content_type, body FROM idempotency"
                                                       " WHERE user_id = ? AND idem_key = ?"),
                                        {req.user.userId, key});
            // The conflict showed a row exists, so not finding it now is reported as an internal
            // error.
            if (!seen)
                throw DbError("idempotency record vanished");
            // The same key with a different request is refused rather than replayed.
            if (seen->s("fingerprint").toLatin1() != fingerprint)
                fail(422, QStringLiteral("Idempotency-Key ja usada com outro conteudo"));
            // Checked only on round 0, so after the row is deleted and claimed again, a second
            // conflict replays whatever it finds.
            if (round == 0 && req.path == kUploadPath && replayNamesNoFile(seen->value("body").toByteArray())) {
                m_db->exec(QStringLiteral("DELETE FROM idempotency WHERE user_id = ? AND idem_key = ?"),
                           {req.user.userId, key});
                continue;
            }
            Response replay;
            replay.status = int(seen->i("status"));
            replay.contentType = seen->s("content_type").toLatin1();
            replay.body = seen->value("body").toByteArray();
            // The stored status, type and body come back with this header so the client can tell a
            // replay.
            replay.headers.append(qMakePair(QByteArray("Idempotent-Replay"), QByteArray("true")));
            return replay;
        }
    }
    Response res = route->handler(req);
    if (claim) {
        // Refusals are not remembered: the client may correct the cause and retry with the same key.
        if (res.status < 400)
            m_db->exec(QStringLiteral("UPDATE idempotency SET status = ?, content_type = ?, body = ? WHERE id = ?"),
                       {res.status, QString::fromLatin1(res.contentType), res.body, claim});
        else
            m_db->exec(QStringLiteral("DELETE FROM idempotency WHERE id = ?"), {claim});
    }
    // A handler's refusal (status 400 or above) still commits, with its claim removed so the key
    // can be used again.
    tx.commit();
    return res;
}

} // namespace veloma::server
