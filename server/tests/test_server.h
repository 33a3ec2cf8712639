#pragma once

#include "fleet_server.h"
#include "http.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace veloma::server::test {

struct Reply
{
    int status = 0;
    QByteArray body;
    Json json;   // null when the body is not JSON
    QList<QPair<QByteArray, QByteArray>> headers;

    QString message() const;
    QByteArray header(const QByteArray& name) const;
};

// Accounts and records every test starts with.
struct Fixture
{
    qint64 adminUser = 0;
    qint64 driverUserA = 0, driverA = 0;   // "Ana Motorista", linked
    qint64 driverUserB = 0, driverB = 0;   // "Bruno Motorista", linked
    qint64 maintUser = 0;
    qint64 unlinkedDriverUser = 0;        // a driver account without a driver record
    qint64 vehicle1 = 0, vehicle2 = 0, inactiveVehicle = 0;
    QString adminToken, driverTokenA, driverTokenB, maintToken, unlinkedToken;
};

inline constexpr const char* kPassword = "Senha@123";

// A database of the test's own. When VELOMA_TEST_PG holds a PostgreSQL URL, a fresh schema on
// that database (the connection's search path), dropped at the end; otherwise the SQLite location
// given. Lists sort text byte by byte as SQLite does when the PostgreSQL database collates with "C".
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString& sqliteLocation = QStringLiteral(":memory:"));
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // What --db or ServerConfig::dbPath takes.
    QString location() const { return m_location; }
    bool isPostgres() const { return !m_name.isEmpty(); }

private:
    QString m_location;
    QString m_name;
};

// A fleet server in the test process: a scratch database, a temporary files folder, the cheapest
// password hash and a clock the test moves.
class TestServer
{
public:
    // configure adjusts the test's configuration before the server opens.
    explicit TestServer(const std::function<void(ServerConfig&)>& configure = {});
    ~TestServer();

    FleetServer& server() { return *m_server; }
    QString baseUrl() const;
    void advanceClock(qint64 seconds) { m_offset += seconds; }

    Reply request(const QByteArray& method, const QString& path, const QString& token = QString(),
                  const std::optional<Json>& body = std::nullopt,
                  const QList<QPair<QByteArray, QByteArray>>& headers = {});
    Reply requestRaw(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body,
                     const QByteArray& contentType, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    Reply upload(const QString& token, const QByteArray& bytes, const QString& fileName,
                 const QList<QPair<QByteArray, QByteArray>>& headers = {});
    Reply get(const QString& path, const QString& token) { return request("GET", path, token); }
    Reply post(const QString& path, const QString& token, const Json& body = Json::object()) { return request("POST", path, token, body); }
    Reply put(const QString& path, const QString& token, const Json& body) { return request("PUT", path, token, body); }

    QString login(const QString& email, const QString& password = QString::fromLatin1(kPassword));
    // The "/files/..." address of a freshly uploaded tiny image.
    QString uploadedPhoto(const QString& token);
    qint64 count(const QString& table);

    // Creates the fixture's accounts and records (through SQL for accounts, the API for the rest).
    const Fixture& seedFixture();
    const Fixture& fixture() const { return m_fixture; }

    qint64 createUser(const QString& name, const QString& email, const QString& role, std::optional<qint64> driverId);
    qint64 startTrip(const QString& token, qint64 vehicleId, std::optional<qint64> driverId);
    // Moves the trip's start back by that many seconds: a long trip, whose km are then plausible.
    void backdateTrip(qint64 tripId, qint64 seconds);

private:
    QTemporaryDir m_files;
    ScratchDatabase m_database;
    qint64 m_offset = 0;
    QDateTime m_start;
    std::unique_ptr<FleetServer> m_server;
    quint16 m_port = 0;
    QNetworkAccessManager m_nam;
    Fixture m_fixture;
};

// Tiny valid images for uploads.
QByteArray tinyPng();
QByteArray tinyJpegHeader();

} // namespace veloma::server::test
