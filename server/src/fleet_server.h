#pragma once

#include "db.h"
#include "domain.h"
#include "gazetteer.h"
#include "router.h"
#include "security.h"
#include "server_config.h"

#include <QHostAddress>
#include <QObject>

#include <memory>
#include <optional>

class QHttpServer;
class QTimer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace veloma::server {

// Values of --trusted-proxy (and the settings file's trusted-proxy): addresses or subnets
// ("10.0.0.0/8"), each value possibly a comma list. None, with a reason, when one is not an address.
std::optional<QList<QPair<QHostAddress, int>>> parseTrustedProxies(const QStringList& values, QString* error);

// The address a request is counted by (sign-in throttling): the peer, unless it is a trusted proxy;
// then the X-Forwarded-For entries are read from the right, past further trusted proxies, and the
// first other address is the client.
QString clientAddress(const QHostAddress& peer, const QByteArray& forwardedFor,
                      const QList<QPair<QHostAddress, int>>& trustedProxies);

// Where uploaded and generated images go without --files: "veloma-server/files" in the account's
// data folder ($XDG_DATA_HOME, usually ~/.local/share).
QString defaultFilesDir();

// The fleet server: database, routes and the HTTP listener. Also usable in-process (tests,
// benchmarks) through handle(), which runs one request without a socket.
class FleetServer : public QObject
{
public:
    explicit FleetServer(ServerConfig config, QObject* parent = nullptr);
    ~FleetServer() override;

    // Opens the database and brings its schema up to date; false with a reason on failure.
    bool open(QString* error);
    // Port actually bound (the chosen one when 0 was asked), 0 on failure.
    quint16 listen();

    Response handle(Request req);
    // Periodic housekeeping (every cleanupIntervalSeconds once open): expired tokens, uploaded
    // files that no record names, and the reminders of documents about to expire.
    void cleanup();

    Db& db() { return *m_db; }
    const ServerConfig& config() const { return m_config; }
    const Gazetteer& places() const { return m_places; }
    QString filesDir() const { return m_filesDir; }
    QDateTime now() const;

private:
    void onRequest(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    Response dispatch(Request& req);
    void authenticate(Request& req);

    ServerConfig m_config;
    Gazetteer m_places;
    QString m_filesDir;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<TokenStore> m_tokens;
    std::unique_ptr<Services> m_services;
    Router m_router;
    QHttpServer* m_http = nullptr;
    QTimer* m_cleanupTimer = nullptr;
};

} // namespace veloma::server
