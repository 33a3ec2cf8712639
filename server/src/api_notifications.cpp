#include "domain.h"
#include "records.h"

namespace veloma::server {

namespace {

// Role and driver whose notifications the request may read.
struct Audience
{
    Role role;
    std::optional<qint64> driverId;
};

Audience audienceOf(const Request& req)
{
    Audience a{req.user.role, std::nullopt};
    if (const auto asked = req.queryValue(QStringLiteral("role")); asked && !asked->isEmpty()) {
        const auto role = roleFromText(asked->trimmed().toUpper());
        if (!role)
            fail(400, QStringLiteral("Parametro role invalido"));
        if (*role != req.user.role && !req.user.isAdmin())
            fail(403, QStringLiteral("Voce so pode ver as notificacoes do seu perfil"));
        a.role = *role;
    }
    const auto askedDriver = req.queryInt(QStringLiteral("driverId"));
    if (req.user.isDriver()) {
        if (askedDriver && askedDriver != req.user.driverId)
            fail(403, QStringLiteral("Voce so pode ver as suas notificacoes"));
        a.driverId = req.user.driverId;
    } else {
        a.driverId = askedDriver;
    }
    return a;
}

// One notification per pending schedule that is late or dated within the reminder window, the first
// time the maintenance staff's inbox is read after it became due; the notification itself marks it
// as announced.
void announceDueSchedules(Services& s, const Request& req)
{
    const QDate today = inServiceZone(req.now).date();
    // One statement, so that two inboxes read at once hardly ever announce a schedule twice.
    s.db.exec(QStringLiteral(
                  "INSERT INTO notifications (title, message, target_role, entity_type, entity_id, created_at)"
                  " SELECT CASE WHEN substr(s.scheduled_date, 1, 10) < ? THEN 'Revisao atrasada' ELSE 'Revisao proxima' END,"
                  " 'Revisao de ' || v.plate || ' agendada para ' || substr(s.scheduled_date, 9, 2) || '/'"
                  " || substr(s.scheduled_date, 6, 2) || '/' || substr(s.scheduled_date, 1, 4),"
                  " 'MAINTENANCE', 'SCHEDULE_DUE', s.id, ?"
                  " FROM schedules s JOIN vehicles v ON v.id = s.vehicle_id"
                  " WHERE s.status = 'PENDING' AND substr(s.scheduled_date, 1, 10) <= ?"
                  " AND NOT EXISTS (SELECT 1 FROM notifications n WHERE n.entity_type = 'SCHEDULE_DUE'"
                  " AND n.entity_id = s.id AND n.target_role = 'MAINTENANCE')"),
              {today.toString(Qt::ISODate), isoDateTime(req.now),
               today.addDays(s.config.maintenanceReminderDays).toString(Qt::ISODate)});
}

} // namespace

void registerNotificationRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/notifications/unread"), Allow::All, [&s](Request& req) {
        const Audience a = audienceOf(req);
        if (a.role == Role::Maintenance)
            announceDueSchedules(s, req);
        QString sql = QStringLiteral("SELECT * FROM notifications WHERE read_at IS NULL AND target_role = ?");
        QVariantList binds{roleText(a.role)};
        if (a.role == Role::Driver) {
            // A driver reads what is addressed to him and what is addressed to all drivers.
            sql += QStringLiteral(" AND (target_driver_id IS NULL OR target_driver_id = ?)");
            binds << QVariant::fromValue(a.driverId.value_or(-1));
        }
        sql += QStringLiteral(" ORDER BY id DESC LIMIT 100");
        Cursor rows = s.db.cursor(sql, binds);
        return listResponse(rows, writeNotifications);
    });

    // Marking read is bookkeeping of the inbox, not a change of fleet data: it is not audited.
    r.post(QStringLiteral("/api/notifications/{id}/read"), Allow::All, [&s](Request& req) {
        const qint64 id = req.idArg();
        const auto row = s.db.one(QStringLiteral("SELECT * FROM notifications WHERE id = ?"), {id});
        if (!row)
            fail(404, QStringLiteral("Notificacao nao encontrada"));
        const bool visible = req.user.isAdmin()
            || (row->s("target_role") == roleText(req.user.role)
                && (!req.user.isDriver() || row->isNull("target_driver_id")
                    || row->optI("target_driver_id") == req.user.driverId));
        if (!visible)
            fail(404, QStringLiteral("Notificacao nao encontrada"));
        s.db.exec(QStringLiteral("UPDATE notifications SET read_at = ? WHERE id = ? AND read_at IS NULL"),
                  {isoDateTime(req.now), id});
        return Response::noContent();
    });
}

} // namespace veloma::server
