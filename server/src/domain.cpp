/*
 * Shared business steps for the endpoint handlers: audit and notification rows, plausibility
 * checks on odometer readings, odometer advancement with maintenance alerts, lookups that refuse
 * unknown ids, and document expiry reminders. Everything writes through the Db passed in, so it
 * runs inside whatever transaction the caller has open. Refusals go through fail() with an HTTP
 * status and a Portuguese message, whose numbers kmText and durationText format.
 */
#include "domain.h"

#include <algorithm>

namespace veloma::server {

// Empty actor, entity type and description are stored as SQL NULL rather than empty text; the
// optional ids bind through opt().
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
    // A user id of 0 counts as no user and is stored as NULL.
    auditAs(db, isoDateTime(req.now), req.user.userId ? std::optional<qint64>(req.user.userId) : std::nullopt,
            req.user.name, action, entityType, entityId, description);
}

qint64 notify(Db& db, const QString& nowText, const QString& title, const QString& message, Role target,
              std::optional<qint64> targetDriverId, const QString& entityType, std::optional<qint64> entityId)
{
    // Returns the new notification's id from Db::insert; an empty entity type is stored as NULL.
    return db.insert(QStringLiteral("INSERT INTO notifications (title, message, target_role, target_driver_id,"
                                    " entity_type, entity_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {title, message, roleText(target), opt(targetDriverId),
                      entityType.isEmpty() ? sqlNull() : QVariant(entityType), opt(entityId), nowText});
}

QString kmText(qint64 km)
{
    // Groups the absolute value's digits from the right: 1234567 gets a dot at index 4
    // ("1234.567"), then at index 1 ("1.234.567"); the sign is put back in front, so -45300 gives
    // "-45.300".
    QString digits = QString::number(km < 0 ? -km : km);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return km < 0 ? QLatin1Char('-') + digits : digits;
}

QString durationText(qint64 seconds)
{
    // Negative input counts as 0 and seconds are truncated to whole minutes: 7800 s is 130 min,
    // 130 % 60 is 10, giving "2 h 10 min"; 7200 s gives "2 h" and 59 s gives "0 min".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 rest = minutes % 60;
    return rest == 0 ? QStringLiteral("%1 h").arg(minutes / 60) : QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(rest);
}

void checkTripEndKm(const ServerConfig& config, qint64 startKm, qint64 endKm, const QDateTime& startedAt,
                    const QDateTime& finishedAt)
{
    // Without a start time there is nothing to measure against.
    if (!startedAt.isValid() || !finishedAt.isValid())
        return;
    // A finish before the start counts as no elapsed time, leaving only the allowance.
    const qint64 seconds = std::max<qint64>(0, startedAt.secsTo(finishedAt));
    // Distance at top speed over the elapsed time, truncated, plus a fixed allowance: with
    // maxSpeedKmh 100 and 5400 s that is 150 km plus tripKmAllowance, and an end km up to startKm
    // plus that sum passes.
    const qint64 reach = qint64(config.maxSpeedKmh * double(seconds) / 3600.0) + config.tripKmAllowance;
    if (endKm - startKm <= reach)
        return;
    fail(422, QStringLiteral("Km final %1 nao e plausivel: em %2 o veiculo rodaria no maximo %3 km (ate %4 km).")
                  .arg(kmText(endKm), durationText(seconds), kmText(reach), kmText(startKm + reach)));
}

void checkRefuelKm(const ServerConfig& config, qint64 vehicleKm, qint64 odometerKm)
{
    // Only an upward jump is limited; a reading below the vehicle's km passes this check.
    if (odometerKm - vehicleKm <= config.maxRefuelJumpKm)
        return;
    fail(422, QStringLiteral("Km do odometro %1 nao e plausivel: o veiculo esta com %2 km e um abastecimento aceita no"
                             " maximo %3 km a mais (ate %4 km).")
                  .arg(kmText(odometerKm), kmText(vehicleKm), kmText(config.maxRefuelJumpKm),
                       kmText(vehicleKm + config.maxRefuelJumpKm)));
}

void advanceOdometer(Db& db, const QString& nowText, qint64 vehicleId, qint64 km)
{
    const auto v = db.one(QStringLiteral("SELECT plate, current_km, last_maintenance_km, maintenance_interval_km"
                                         " FROM vehicles WHERE id = ?"),
                          {vehicleId});
    // A missing vehicle or a reading that is not higher leaves everything unchanged, so the
    // odometer never goes back.
    if (!v || km <= v->i("current_km"))
        return;
    const qint64 before = v->i("current_km");
    const qint64 mark = v->i("last_maintenance_km") + v->i("maintenance_interval_km");
    db.exec(QStringLiteral("UPDATE vehicles SET current_km = ?, updated_at = ? WHERE id = ?"), {km, nowText, vehicleId});
    // Alerts only when this move crosses the mark: last maintenance 40000 with interval 10000
    // gives mark 50000, so 49800 to 50100 alerts, while a later 50100 to 50300 does not because
    // before is already past it.
    if (before < mark && km >= mark) {
        const QString plate = v->s("plate");
        const QString text = QStringLiteral("Veiculo %1 atingiu %2 km e passou da revisao prevista para %3 km.")
                                 .arg(plate).arg(km).arg(mark);
        // One notification per role, with the same title and text.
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

void remindDueDocuments(Db& db, const QDateTime& now, int windowDays, std::optional<qint64> documentId)
{
    // "Today" is the date in the service time zone, so expiry checks and day counts follow that
    // zone, not the host's.
    const QDate today = inServiceZone(now).date();
    QString sql = QStringLiteral("SELECT doc.id, doc.document_type, doc.expiry_date, v.plate FROM documents doc"
                                 " JOIN vehicles v ON v.id = doc.vehicle_id WHERE doc.expiry_date <= ?");
    // Selects each document expiring by today plus windowDays, already expired ones included.
    QVariantList binds{isoDate(today.addDays(windowDays))};
    if (documentId) {
        sql += QStringLiteral(" AND doc.id = ?");
        binds << *documentId;
    }
    const QString nowText = isoDateTime(now);
    for (const Row& doc : db.rows(sql + QStringLiteral(" ORDER BY doc.expiry_date, doc.id"), binds)) {
        // Only the first ten characters are parsed, so a value with a time after the date still
        // reads; any other unparsable date is skipped.
        const QDate expiry = QDate::fromString(doc.s("expiry_date").left(10), Qt::ISODate);
        if (!expiry.isValid())
            continue;
        const bool expired = expiry < today;
        const QString title = (expired ? QStringLiteral("Documento vencido: %1 de %2")
                                       : QStringLiteral("Documento vencendo: %1 de %2"))
                                  .arg(doc.s("document_type"), doc.s("plate"));
        // Document id plus exact title identifies a reminder; since due and overdue titles differ,
        // each document gets at most one of each.
        if (db.one(QStringLiteral("SELECT id FROM notifications WHERE entity_type = 'DOCUMENT' AND entity_id = ? AND title = ?"),
                   {doc.i("id"), title}))
            continue;
        const qint64 days = today.daysTo(expiry);
        const QString date = expiry.toString(QStringLiteral("dd/MM/yyyy"));
        // days is 0 only on the expiry day itself; 3 days ahead gives "Vence em dd/MM/yyyy (3
        // dias)." with the date filled in.
        const QString message = expired     ? QStringLiteral("Venceu em %1.").arg(date)
                                : days == 0 ? QStringLiteral("Vence hoje.")
                                            : QStringLiteral("Vence em %1 (%2 dias).").arg(date).arg(days);
        notify(db, nowText, title, message, Role::Admin, std::nullopt, QStringLiteral("DOCUMENT"), doc.i("id"));
    }
}

} // namespace veloma::server
