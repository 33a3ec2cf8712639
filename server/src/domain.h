#pragma once

#include "db.h"
#include "http.h"
#include "router.h"
#include "security.h"
#include "server_config.h"

#include <QString>

#include <optional>

namespace veloma::server {

class Gazetteer;

// What the endpoint groups share: the database, the settings, the token store, the places.
struct Services
{
    Db& db;
    const ServerConfig& config;
    TokenStore& tokens;
    const Gazetteer& places;
    QString filesDir;
};

// Audit trail of sign-ins and changes; written in the request's transaction.
void audit(Db& db, const Request& req, const QString& action, const QString& entityType,
           std::optional<qint64> entityId, const QString& description);
void auditAs(Db& db, const QString& nowText, std::optional<qint64> userId, const QString& actor,
             const QString& action, const QString& entityType, std::optional<qint64> entityId,
             const QString& description);

qint64 notify(Db& db, const QString& nowText, const QString& title, const QString& message, Role target,
              std::optional<qint64> targetDriverId, const QString& entityType, std::optional<qint64> entityId);

// Date-based reminders for the administrators: each vehicle document due within `windowDays` gets
// one "Documento vencendo" notification, and one "Documento vencido" once its day has passed. A
// reminder is known by its document and its title, so each is made once however often this runs.
// `documentId` limits the round to one document.
void remindDueDocuments(Db& db, const QDateTime& now, int windowDays, std::optional<qint64> documentId = std::nullopt);

// Moves a vehicle's odometer forward (never back). When the move crosses the next maintenance
// mark, maintenance staff and administrators are told once.
void advanceOdometer(Db& db, const QString& nowText, qint64 vehicleId, qint64 km);
// A km figure as users write it: 45300 -> "45.300".
QString kmText(qint64 km);
// A duration as "45 min", "2 h" or "2 h 10 min" (whole minutes).
QString durationText(qint64 seconds);
// Refuses (422) a trip's end km above what the time between start and finish allows.
void checkTripEndKm(const ServerConfig& config, qint64 startKm, qint64 endKm, const QDateTime& startedAt,
                    const QDateTime& finishedAt);
// Refuses (422) a refuelling's reading too far above the vehicle's km.
void checkRefuelKm(const ServerConfig& config, qint64 vehicleKm, qint64 odometerKm);

// The driver record of a signed-in driver; 403 when the account is not linked to one.
qint64 ownDriverId(const Request& req);

// The vehicle row; 422 with a message when the id names no vehicle.
Row requireVehicle(Db& db, qint64 id);
Row requireDriver(Db& db, qint64 id);

// Endpoint groups.
void registerAuthRoutes(Router& r, Services& s);
void registerUserRoutes(Router& r, Services& s);
void registerRegisterRoutes(Router& r, Services& s);
void registerTripRoutes(Router& r, Services& s);
void registerFuelRoutes(Router& r, Services& s);
void registerFileRoutes(Router& r, Services& s);
void registerMaintenanceRoutes(Router& r, Services& s);
void registerComplianceRoutes(Router& r, Services& s);
void registerNotificationRoutes(Router& r, Services& s);
void registerDashboardRoutes(Router& r, Services& s);
void registerAdminRoutes(Router& r, Services& s);
void registerTileRoutes(Router& r, Services& s);

} // namespace veloma::server

namespace veloma::server {
// "png" or "jpg" from the magic bytes; empty for anything else.
QString detectImageExtension(const QByteArray& data);
// A photo or file address sent by a client: null when absent, null or blank; otherwise it must be
// the "/files/<name>" address of a file this server stored (an absolute address on this server's
// own host is reduced to it). Anything else is a 422: a stored address is opened by every client.
QVariant storedFileAddress(Db& db, const Request& req, const Body& body, const char* key);
// Stores an image under a random name in the files folder; returns its "/files/..." path.
QString storeImageFile(Db& db, const QString& filesDir, const QByteArray& data, std::optional<qint64> userId,
                       const QString& nowText);
// A 429 answer when one more upload of that many bytes would take the account past its uploads per
// minute or its bytes per day; none when it may go on.
std::optional<Response> uploadLimitRefusal(Db& db, const ServerConfig& config, qint64 userId, const QDateTime& now,
                                           qint64 bytes);
// Deletes the uploaded files (rows and files) that no record names and that are older than
// minAgeSeconds; returns how many. Younger ones may still be waiting for the record they belong to.
qint64 removeOrphanFiles(Db& db, const QString& filesDir, const QDateTime& now, qint64 minAgeSeconds);
}
