#include "domain.h"

namespace veloma::server {

void auditAs(Db& db, const QString& nowText, std::optional<qint64> userId, const QString& actor,
             const QString& action, const QString& entityType, std::optional<qint64> entityId,
             const QString& description)
{
    db.insert(QStringLiteral("INSERT INTO audit_log (created_at, user_id, actor, action, entity_type, entity_id,"
                             " description) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {nowText, opt(userId), actor.isEmpty() ? sqlNull() : QVariant(actor), action,
               entityType.isEmpty() ? sqlNull() : QVariant(entityType), opt(entityId),
               description.isEmpty() ? sqlNull() : QVariant(description)});
}

void audit(Db& db, const Request& req, const QString& action, const QString& entityType,
           std::optional<qint64> entityId, const QString& description)
{
    auditAs(db, isoDateTime(req.now), req.user.userId ? std::optional<qint64>(req.user.userId) : std::nullopt,
            req.user.name, action, entityType, entityId, description);
}

qint64 notify(Db& db, const QString& nowText, const QString& title, const QString& message, Role target,
              std::optional<qint64> targetDriverId, const QString& entityType, std::optional<qint64> entityId)
{
    return db.insert(QStringLiteral("INSERT INTO notifications (title, message, target_role, target_driver_id,"
                                    " entity_type, entity_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {title, message, roleText(target), opt(targetDriverId),
                      entityType.isEmpty() ? sqlNull() : QVariant(entityType), opt(entityId), nowText});
}

void advanceOdometer(Db& db, const QString& nowText, qint64 vehicleId, qint64 km)
{
    const auto v = db.one(QStringLiteral("SELECT plate, current_km, last_maintenance_km, maintenance_interval_km"
                                         " FROM vehicles WHERE id = ?"),
                          {vehicleId});
    if (!v || km <= v->i("current_km"))
        return;
    const qint64 before = v->i("current_km");
    const qint64 mark = v->i("last_maintenance_km") + v->i("maintenance_interval_km");
    db.exec(QStringLiteral("UPDATE vehicles SET current_km = ?, updated_at = ? WHERE id = ?"), {km, nowText, vehicleId});
    if (before < mark && km >= mark) {
        const QString plate = v->s("plate");
        const QString text = QStringLiteral("Veiculo %1 atingiu %2 km e passou da revisao prevista para %3 km.")
                                 .arg(plate).arg(km).arg(mark);
        notify(db, nowText, QStringLiteral("Revisao vencida: %1").arg(plate), text, Role::Maintenance,
               std::nullopt, QStringLiteral("VEHICLE"), vehicleId);
        notify(db, nowText, QStringLiteral("Revisao vencida: %1").arg(plate), text, Role::Admin,
               std::nullopt, QStringLiteral("VEHICLE"), vehicleId);
    }
}

qint64 ownDriverId(const Request& req)
{
    // A state of the account an administrator fixes, not a refused session: 401/403 would make the
    // client renew its token and repeat the request.
    if (!req.user.driverId)
        fail(409, QStringLiteral("Usuario sem motorista vinculado. Procure o administrador."));
    return *req.user.driverId;
}

Row requireVehicle(Db& db, qint64 id)
{
    auto row = db.one(QStringLiteral("SELECT * FROM vehicles WHERE id = ?"), {id});
    if (!row)
        fail(422, QStringLiteral("Veiculo nao encontrado"));
    return *row;
}

Row requireDriver(Db& db, qint64 id)
{
    auto row = db.one(QStringLiteral("SELECT * FROM drivers WHERE id = ?"), {id});
    if (!row)
        fail(422, QStringLiteral("Motorista nao encontrado"));
    return *row;
}

} // namespace veloma::server
