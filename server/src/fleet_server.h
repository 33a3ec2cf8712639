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

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace veloma::server {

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
};

} // namespace veloma::server
