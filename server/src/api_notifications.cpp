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

} // namespace

// Date-based reminders, made when the administrators next look at their notifications: each
// document due within the window gets one "vencendo" reminder, and one "vencido" once its day has
// passed. A reminder is known by its document and its title, so each is made once.
static void remindDueDocuments(Db& db, const QDateTime& now, int windowDays)
{
    const QDate today = inServiceZone(now).date();
    const auto due = db.rows(QStringLiteral("SELECT doc.id, doc.document_type, doc.expiry_date, v.plate FROM documents doc"
                                            " JOIN vehicles v ON v.id = doc.vehicle_id WHERE doc.expiry_date <= ?"
                                            " ORDER BY doc.expiry_date, doc.id"),
                             {isoDate(today.addDays(windowDays))});
    const QString nowText = isoDateTime(now);
    for (const Row& doc : due) {
        const QDate expiry = QDate::fromString(doc.s("expiry_date").left(10), Qt::ISODate);
        if (!expiry.isValid())
            continue;
        const bool expired = expiry < today;
        const QString title = (expired ? QStringLiteral("Documento vencido: %1 de %2")
                                       : QStringLiteral("Documento vencendo: %1 de %2"))
                                  .arg(doc.s("document_type"), doc.s("plate"));
        if (db.one(QStringLiteral("SELECT id FROM notifications WHERE entity_type = 'DOCUMENT' AND entity_id = ? AND title = ?"),
                   {doc.i("id"), title}))
            continue;
        const qint64 days = today.daysTo(expiry);
        const QString message = expired ? QStringLiteral("Venceu em %1.").arg(expiry.toString(QStringLiteral("dd/MM/yyyy")))
                                : days == 0 ? QStringLiteral("Vence hoje.")
                                            : QStringLiteral("Vence em %1 (%2 dias).")
                                                  .arg(expiry.toString(QStringLiteral("dd/MM/yyyy")))
                                                  .arg(days);
        notify(db, nowText, title, message, Role::Admin, std::nullopt, QStringLiteral("DOCUMENT"), doc.i("id"));
    }
}

void registerNotificationRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/notifications/unread"), Allow::All, [&s](Request& req) {
        const Audience a = audienceOf(req);
        if (a.role == Role::Admin)
            remindDueDocuments(s.db, req.now, s.config.documentReminderDays);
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
