/*
 * Serves the staff-only maintenance routes: scheduled services, parts stock, checklist templates,
 * workshops and vehicle inspections. A schedule starts as PENDING and is either completed or
 * cancelled. Completion records costs and km, moves the vehicle's maintenance mark and odometer,
 * and for a recurring schedule inserts the next PENDING occurrence dated by nextOccurrence.
 * Cancelling keeps the row with status CANCELLED. The textOrNull, nonNegative and nonNegativeInt
 * helpers turn optional body fields into bind values or fail with 422, and every write is followed
 * by an audit entry.
 */
#include "domain.h"
#include "list_query.h"
#include "records.h"

namespace veloma::server {

namespace {

// Reads the schedule back through the shared select, which joins the vehicle, so responses include
// the plate. An unknown id fails with the not-found message.
Json scheduleById(Db& db, qint64 id)
{
    return scheduleJson(requireRow(db, kScheduleSelect, QStringLiteral("s.id"), id, QStringLiteral("Revisao nao encontrada")));
}

// A missing or blank value gives null, and any other value is stored untrimmed. The length is
// measured before trimming against maxLength, which is 2000 characters unless the caller passes
// another limit.
QVariant textOrNull(const Body& b, const char* key, int maxLength = 2000)
{
    const auto v = b.optText(key);
    if (!v || v->trimmed().isEmpty())
        return sqlNull();
    if (v->size() > maxLength)
        fail(422, QStringLiteral("Texto muito longo em %1").arg(QLatin1String(key)));
    return *v;
}

// An absent number gives null. Zero is accepted and a negative value fails with 422 naming the
// key.
QVariant nonNegative(const Body& b, const char* key)
{
    const auto v = b.optNumber(key);
    if (v && *v < 0)
        fail(422, QStringLiteral("Valor negativo em %1").arg(QLatin1String(key)));
    return opt(v);
}

// The integer form of nonNegative, used for the template intervals.
QVariant nonNegativeInt(const Body& b, const char* key)
{
    const auto v = b.optInt(key);
    if (v && *v < 0)
        fail(422, QStringLiteral("Valor negativo em %1").arg(QLatin1String(key)));
    return opt(v);
}

// Date of the next occurrence of a recurring maintenance: the interval in km at the vehicle's
// average daily distance of the last 90 days, between a week and a year; 180 days without history.
QDate nextOccurrence(Db& db, qint64 vehicleId, qint64 intervalKm, const QDate& today)
{
    // Sums the distance of completed trips that finished on or after the date 90 days ago. The
    // comparison is against a date-only string, so the whole of that day counts.
    const qint64 km = db.scalarInt(QStringLiteral("SELECT COALESCE(SUM(end_km - start_km), 0) FROM trips"
                                                  " WHERE vehicle_id = ? AND status = 'COMPLETED' AND finished_at >= ?"),
                                   {vehicleId, isoDate(today.addDays(-90))});
    // No such distance, or a sum of zero or less, falls back to 180 days from today.
    if (km <= 0)
        return today.addDays(180);
    const double perDay = double(km) / 90.0;
    // For example, 4500 km in 90 days is 50 km a day, so a 10000 km interval gives 200 days. 90000
    // km is 1000 km a day, so a 5000 km interval gives 5 days, which the clamp raises to 7.
    // Fractions of a day are truncated.
    const qint64 days = std::clamp<qint64>(qint64(double(intervalKm) / perDay), 7, 365);
    return today.addDays(days);
}

// Describes schedules to ListQuery. Where the fuel list names a driver column, this one passes
// nullptr, because schedules are tied only to a vehicle. The vehicles join supplies v.plate.
const ListColumns kScheduleColumns{
    QStringLiteral("manutencoes"), "s.status",
    {QStringLiteral("PENDING"), QStringLiteral("DONE"), QStringLiteral("CANCELLED")},
    "s.vehicle_id", nullptr, "s.scheduled_date", true,
    {QStringLiteral("v.plate"), QStringLiteral("s.workshop_name"), QStringLiteral("s.service_type"),
     QStringLiteral("s.description")},
    QStringLiteral("schedules s"), QStringLiteral(" JOIN vehicles v ON v.id = s.vehicle_id")};

// Describes inspections with four statuses. The create route here only ever writes PENDING.
const ListColumns kInspectionColumns{
    QStringLiteral("vistorias"), "i.status",
    {QStringLiteral("PENDING"), QStringLiteral("IN_PROGRESS"), QStringLiteral("COMPLETED"), QStringLiteral("FAILED")},
    "i.vehicle_id", nullptr, "i.created_at", false,
    {QStringLiteral("v.plate"), QStringLiteral("i.inspection_type"), QStringLiteral("i.inspector")},
    QStringLiteral("inspections i"), QStringLiteral(" JOIN vehicles v ON v.id = i.vehicle_id")};

} // namespace

void registerMaintenanceRoutes(Router& r, Services& s)
{
    // A plain array unless a page is asked for (page or size in the query); pages run newest first.
    r.get(QStringLiteral("/api/schedules"), Allow::Staff, [&s](Request& req) {
        // One filter serves both response shapes, so the paged and the plain list hold the same
        // rows.
        const ListQuery filter(req, kScheduleColumns);
        if (wantsPage(req))
            return Response::json(filteredPage(s.db, kScheduleSelect, filter,
                                               QStringLiteral(" ORDER BY s.scheduled_date DESC, s.id DESC"),
                                               pageRequest(req, s.config.maxPageSize), scheduleJson));
        // Example of the order below: pending schedules for days 5 and 10 come first as 5, 10,
        // followed by done schedules from the latest completion to the earliest.
        Json list = Json::array();
        // Pending ones by date; completed ones newest first, so the history shows the latest.
        for (const Row& row : s.db.rows(kScheduleSelect + filter.where()
                                            + QStringLiteral(" ORDER BY CASE WHEN s.status = 'DONE' THEN 1 ELSE 0 END,"
                                                             " CASE WHEN s.status = 'DONE' THEN s.completed_at END DESC,"
                                                             " s.scheduled_date, s.id"),
                                        filter.binds()))
            list.push_back(scheduleJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/schedules"), Allow::Staff, [&s](Request& req) {
        const Body body(req.jsonObject());
        const qint64 vehicleId = body.reqInt("vehicleId");
        // The vehicle must exist before anything is written. Its plate is used again in the audit
        // text.
        const Row vehicle = requireVehicle(s.db, vehicleId);
        const QDate date = body.reqDate("scheduledDate");
        const bool recurring = body.optBool("isRecurring", false);
        const auto interval = body.optInt("recurringIntervalKm");
        // The interval is required only for recurring schedules and must be between 100 and 999999
        // km. For a schedule that does not recur, any interval sent is ignored and null is stored.
        if (recurring && (!interval || *interval < 100 || *interval > 999999))
            fail(422, QStringLiteral("Informe o intervalo em km da manutencao recorrente (100 a 999999)"));
        // Workshop name and service type are limited to 200 characters and the description to the
        // default 2000.
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO schedules (vehicle_id, scheduled_date, workshop_name, service_type, description,"
                           " estimated_cost, status, is_recurring, recurring_interval_km, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, 'PENDING', ?, ?, ?)"),
            {vehicleId, isoDate(date), textOrNull(body, "workshopName", 200), textOrNull(body, "serviceType", 200),
             textOrNull(body, "description"), nonNegative(body, "estimatedCost"), recurring ? 1 : 0,
             recurring ? QVariant(*interval) : sqlNull(), isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("SCHEDULE"), id,
              QStringLiteral("Revisao agendada para %1 em %2").arg(vehicle.s("plate"), date.toString(QStringLiteral("dd/MM/yyyy"))));
        return Response::json(scheduleById(s.db, id), 201);
    });

    r.post(QStringLiteral("/api/schedules/{id}/complete"), Allow::Staff, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row sched = requireRow(s.db, kScheduleSelect, QStringLiteral("s.id"), id, QStringLiteral("Revisao nao encontrada"));
        // Only a pending schedule can be completed. A done or cancelled one fails with 409, so
        // completion and its recurrence run only once per schedule.
        if (sched.s("status") != QLatin1String("PENDING"))
            fail(409, QStringLiteral("Esta revisao nao esta pendente"));
        const Body body(req.jsonObject());
        const auto rating = body.optInt("workshopRating");
        // The workshop rating is optional but must be between 1 and 5 when sent.
        if (rating && (*rating < 1 || *rating > 5))
            fail(422, QStringLiteral("Avaliacao da oficina deve ser de 1 a 5"));
        const auto completedKm = body.optInt("completedKm");
        if (completedKm && *completedKm < 0)
            fail(422, QStringLiteral("Km na conclusao nao pode ser negativo"));
        const QString now = isoDateTime(req.now);
        const qint64 vehicleId = sched.i("vehicle_id");
        // Marks the schedule done with the optional cost, invoice, rating, checklist (up to 20000
        // characters), notes and km.
        s.db.exec(QStringLiteral("UPDATE schedules SET status = 'DONE', actual_cost = ?, invoice_photo_url = ?,"
                                 " workshop_rating = ?, checklist_json = ?, mechanic_notes = ?, completed_km = ?,"
                                 " completed_at = ? WHERE id = ?"),
                  {nonNegative(body, "actualCost"), storedFileAddress(s.db, req, body, "invoicePhotoUrl"), opt(rating),
                   textOrNull(body, "checklistJson", 20000), textOrNull(body, "mechanicNotes"), opt(completedKm), now, id});
        const Row vehicle = requireVehicle(s.db, vehicleId);
        // Without completedKm the vehicle's current km is used. For example, with a current_km of
        // 48200 the mark is set at 48200.
        const qint64 doneAt = completedKm.value_or(vehicle.i("current_km"));
        // A schedule recurs only when it has both the flag and a stored interval.
        const bool recurring = sched.b("is_recurring") && !sched.isNull("recurring_interval_km");
        if (recurring) {
            const qint64 interval = sched.i("recurring_interval_km");
            // The schedule's interval also becomes the vehicle's maintenance interval, together
            // with the new mark.
            s.db.exec(QStringLiteral("UPDATE vehicles SET last_maintenance_km = ?, maintenance_interval_km = ?,"
                                     " updated_at = ? WHERE id = ?"),
                      {doneAt, interval, now, vehicleId});
            // The next date is counted from the completion day, not from the old scheduled date.
            const QDate next = nextOccurrence(s.db, vehicleId, interval, req.now.date());
            // Copies the workshop, service, description and estimated cost into a new recurring
            // row with the same interval, so completing that row creates the next one in turn.
            const qint64 nextId = s.db.insert(
                QStringLiteral("INSERT INTO schedules (vehicle_id, scheduled_date, workshop_name, service_type, description,"
                               " estimated_cost, status, is_recurring, recurring_interval_km, created_at)"
                               " VALUES (?, ?, ?, ?, ?, ?, 'PENDING', 1, ?, ?)"),
                {vehicleId, isoDate(next), sched.value("workshop_name"), sched.value("service_type"),
                 sched.value("description"), sched.value("estimated_cost"), interval, now});
            audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("SCHEDULE"), nextId,
                  QStringLiteral("Proxima revisao recorrente de %1 agendada").arg(sched.s("v_plate")));
        } else {
            // A schedule that does not recur moves only the mark and leaves the vehicle's
            // maintenance interval as it was.
            s.db.exec(QStringLiteral("UPDATE vehicles SET last_maintenance_km = ?, updated_at = ? WHERE id = ?"),
                      {doneAt, now, vehicleId});
        }
        // The new maintenance mark is set before the odometer moves, so the reading taken at the
        // workshop does not count as passing the mark just serviced.
        advanceOdometer(s.db, now, vehicleId, doneAt);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("SCHEDULE"), id,
              QStringLiteral("Revisao de %1 concluida em %2 km").arg(sched.s("v_plate")).arg(doneAt));
        return Response::json(scheduleById(s.db, id));
    });

    // Cancelling keeps the record (status CANCELLED) for the history; lists show it no more.
    r.del(QStringLiteral("/api/schedules/{id}"), Allow::Staff, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row sched = requireRow(s.db, kScheduleSelect, QStringLiteral("s.id"), id, QStringLiteral("Revisao nao encontrada"));
        // Only a done schedule is refused. Any other status is set to CANCELLED and audited.
        if (sched.s("status") == QLatin1String("DONE"))
            fail(409, QStringLiteral("Revisao ja concluida nao pode ser cancelada"));
        // A soft delete: the row and its history stay in the table.
        s.db.exec(QStringLiteral("UPDATE schedules SET status = 'CANCELLED' WHERE id = ?"), {id});
        audit(s.db, req, QStringLiteral("DELETE"), QStringLiteral("SCHEDULE"), id,
              QStringLiteral("Revisao de %1 cancelada").arg(sched.s("v_plate")));
        // Replies with an empty response and no schedule body.
        return Response::noContent();
    });

    r.get(QStringLiteral("/api/parts"), Allow::Staff, [&s](Request&) {
        Json list = Json::array();
        // Ties on name are ordered by id, which keeps the order stable.
        for (const Row& row : s.db.rows(QStringLiteral("SELECT * FROM parts ORDER BY name, id")))
            list.push_back(partJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/parts"), Allow::Staff, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString code = body.reqText("code").trimmed();
        const QString name = body.reqText("name").trimmed();
        // Code and name are required after trimming. A blank value fails with 422.
        if (code.isEmpty() || name.isEmpty())
            fail(422, QStringLiteral("Informe o codigo e o nome da peca"));
        // Defaults when not sent: a minimum stock of 5 and a stock of 0.
        const qint64 minStock = body.optInt("minStock").value_or(5);
        const qint64 stock = body.optInt("stockQuantity").value_or(0);
        if (minStock < 0 || stock < 0)
            fail(422, QStringLiteral("Estoque nao pode ser negativo"));
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO parts (code, name, manufacturer, reference_price,"
                                                     " stock_quantity, min_stock, compatible_vehicles)"
                                                     " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                      {code, name, textOrNull(body, "manufacturer", 200), nonNegative(body, "referencePrice"),
                                       stock, minStock, textOrNull(body, "compatibleVehicles")});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("PART"), id, QStringLiteral("Peca %1 cadastrada").arg(code));
        return Response::json(partJson(*s.db.one(QStringLiteral("SELECT * FROM parts WHERE id = ?"), {id})), 201);
    });

    // Stock counts and the reference price change as parts arrive and are used; code and name stay.
    r.put(QStringLiteral("/api/parts/{id}"), Allow::Staff, [&s](Request& req) {
        const qint64 id = req.idArg();
        // The stored row supplies the value of every field the body leaves out and the code for
        // the audit text.
        const Row part = requireRow(s.db, QStringLiteral("SELECT * FROM parts"), QStringLiteral("id"), id,
                                    QStringLiteral("Peca nao encontrada"));
        const Body body(req.jsonObject());
        // A key left out keeps its value; one sent as null clears it.
        const auto sent = [&body](const char* key) { return body.json().contains(key); };
        // For example, a body of {"stockQuantity": 12} sets the stock to 12 and keeps the minimum,
        // price, manufacturer and compatible vehicles.
        const qint64 stock = body.optInt("stockQuantity").value_or(part.i("stock_quantity"));
        const qint64 minStock = body.optInt("minStock").value_or(part.i("min_stock"));
        if (minStock < 0 || stock < 0)
            fail(422, QStringLiteral("Estoque nao pode ser negativo"));
        // Each optional column is checked again when sent, or else rewritten with its stored
        // value, so one statement covers every case.
        s.db.exec(QStringLiteral("UPDATE parts SET stock_quantity = ?, min_stock = ?, reference_price = ?,"
                                 " manufacturer = ?, compatible_vehicles = ? WHERE id = ?"),
                  {stock, minStock, sent("referencePrice") ? nonNegative(body, "referencePrice") : part.value("reference_price"),
                   sent("manufacturer") ? textOrNull(body, "manufacturer", 200) : part.value("manufacturer"),
                   sent("compatibleVehicles") ? textOrNull(body, "compatibleVehicles") : part.value("compatible_vehicles"),
                   id});
        // The audit records the resulting stock, whether it changed or not.
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("PART"), id,
              QStringLiteral("Estoque da peca %1: %2").arg(part.s("code")).arg(stock));
        return Response::json(partJson(*s.db.one(QStringLiteral("SELECT * FROM parts WHERE id = ?"), {id})));
    });

    r.get(QStringLiteral("/api/templates"), Allow::Staff, [&s](Request&) {
        Json list = Json::array();
        // Ties on name are ordered by id.
        for (const Row& row : s.db.rows(QStringLiteral("SELECT * FROM templates ORDER BY name, id")))
            list.push_back(templateJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/templates"), Allow::Staff, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString name = body.reqText("name").trimmed();
        if (name.isEmpty())
            fail(422, QStringLiteral("Informe o nome do template"));
        // A missing checklist is stored as the text "[]". Its content is not parsed here, only its
        // length is limited to 20000 characters.
        const QString checklist = body.optText("checklistJson").value_or(QStringLiteral("[]"));
        if (checklist.size() > 20000)
            fail(422, QStringLiteral("Checklist muito longo"));
        // The intervals in km and in days are optional, but a value that is sent must not be
        // negative.
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO templates (name, vehicle_category, service_type,"
                                                     " checklist_json, estimated_cost, interval_km, interval_days)"
                                                     " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                      {name, textOrNull(body, "vehicleCategory", 200), textOrNull(body, "serviceType", 200),
                                       checklist, nonNegative(body, "estimatedCost"), nonNegativeInt(body, "intervalKm"),
                                       nonNegativeInt(body, "intervalDays")});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("TEMPLATE"), id, QStringLiteral("Template %1 criado").arg(name));
        return Response::json(templateJson(*s.db.one(QStringLiteral("SELECT * FROM templates WHERE id = ?"), {id})), 201);
    });

    r.del(QStringLiteral("/api/templates/{id}"), Allow::Staff, [&s](Request& req) {
        const qint64 id = req.idArg();
        // The row is loaded first so that an unknown id fails as not found and the audit can name
        // the removed template.
        const Row t = requireRow(s.db, QStringLiteral("SELECT * FROM templates"), QStringLiteral("id"), id,
                                 QStringLiteral("Template nao encontrado"));
        // Unlike schedules, a template is deleted outright.
        s.db.exec(QStringLiteral("DELETE FROM templates WHERE id = ?"), {id});
        audit(s.db, req, QStringLiteral("DELETE"), QStringLiteral("TEMPLATE"), id,
              QStringLiteral("Template %1 removido").arg(t.s("name")));
        return Response::noContent();
    });

    r.get(QStringLiteral("/api/workshops"), Allow::Staff, [&s](Request&) {
        Json list = Json::array();
        // Uses the shared workshop select with the alias w, ordered by name and then id.
        for (const Row& row : s.db.rows(kWorkshopSelect + QStringLiteral(" ORDER BY w.name, w.id")))
            list.push_back(workshopJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/workshops"), Allow::Staff, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString name = body.reqText("name").trimmed();
        if (name.isEmpty())
            fail(422, QStringLiteral("Informe o nome da oficina"));
        // A missing cnpj is stored as an empty string. The other texts have their own length
        // limits: 300, 50, 200 and 500.
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO workshops (cnpj, name, address, phone, contact_name,"
                                                     " specialties, contract_value) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                      {body.optText("cnpj").value_or(QString()).trimmed(), name,
                                       textOrNull(body, "address", 300), textOrNull(body, "phone", 50),
                                       textOrNull(body, "contactName", 200), textOrNull(body, "specialties", 500),
                                       nonNegative(body, "contractValue")});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("WORKSHOP"), id, QStringLiteral("Oficina %1 cadastrada").arg(name));
        // Reads the new row back through the same select that the list uses.
        return Response::json(workshopJson(*s.db.one(kWorkshopSelect + QStringLiteral(" WHERE w.id = ?"), {id})), 201);
    });

    r.get(QStringLiteral("/api/v1/inspections"), Allow::Staff, [&s](Request& req) {
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        const ListQuery filter(req, kInspectionColumns);
        // Inspections are always paged, newest id first.
        return Response::json(filteredPage(s.db, kInspectionSelect, filter, QStringLiteral(" ORDER BY i.id DESC"), page,
                                           inspectionJson));
    });

    r.get(QStringLiteral("/api/v1/inspections/templates"), Allow::Staff, [&s](Request&) {
        Json list = Json::array();
        // Ties on name are ordered by id.
        for (const Row& row : s.db.rows(QStringLiteral("SELECT * FROM inspection_templates ORDER BY name, id")))
            list.push_back(inspectionTemplateJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/v1/inspections"), Allow::Staff, [&s](Request& req) {
        const Body body(req.jsonObject());
        const qint64 vehicleId = body.reqInt("vehicleId");
        const Row vehicle = requireVehicle(s.db, vehicleId);
        const auto templateId = body.optInt("templateId");
        // A templateId that is sent must name an existing inspection template, or the call fails
        // with 422. Without one, null is stored.
        if (templateId && !s.db.one(QStringLiteral("SELECT id FROM inspection_templates WHERE id = ?"), {*templateId}))
            fail(422, QStringLiteral("Template de vistoria nao encontrado"));
        // The type defaults to ROUTINE and is compared case-insensitively after trimming. Only
        // ROUTINE and PRE_TRIP are accepted.
        const QString type = body.optText("inspectionType").value_or(QStringLiteral("ROUTINE")).trimmed().toUpper();
        if (type != QLatin1String("ROUTINE") && type != QLatin1String("PRE_TRIP"))
            fail(422, QStringLiteral("Tipo de vistoria invalido: use ROUTINE ou PRE_TRIP"));
        // The inspector is the name of the user making the request, and every new inspection
        // starts as PENDING.
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO inspections (vehicle_id, template_id, inspection_type,"
                                                     " status, inspector, created_at) VALUES (?, ?, ?, 'PENDING', ?, ?)"),
                                      {vehicleId, opt(templateId), type, req.user.name, isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("INSPECTION"), id,
              QStringLiteral("Vistoria de %1 criada").arg(vehicle.s("plate")));
        return Response::json(inspectionJson(*s.db.one(kInspectionSelect + QStringLiteral(" WHERE i.id = ?"), {id})), 201);
    });
}

} // namespace veloma::server
