/*
 * Implements the fleet-compliance endpoints: traffic fines, vehicle documents, accidents, vehicle
 * reservations, and a driver score ranking. Each route validates its Body against the database,
 * inserts or updates rows, writes an audit entry, and answers with the stored record read back
 * through the shared `k…Select` queries and `…Json` builders. List routes combine a ListQuery
 * built from a ListColumns description with `filteredPage` for filtering and paging. When a fine
 * or accident names no driver, one is inferred from the vehicle's trips. Reservations pass through
 * PENDING, then APPROVED or CANCELLED, with overlap checks and notifications to the people
 * concerned.
 */
#include "domain.h"
#include "list_query.h"
#include "records.h"

#include <map>

namespace veloma::server {

namespace {

// Absent or blank text becomes SQL NULL. The length limit is checked before trimming and the
// stored value is trimmed. With maxLength 300, 301 characters answer 422, while "  " stores NULL.
QVariant textOrNull(const Body& b, const char* key, int maxLength = 2000)
{
    const auto v = b.optText(key);
    if (!v || v->trimmed().isEmpty())
        return sqlNull();
    if (v->size() > maxLength)
        fail(422, QStringLiteral("Texto muito longo em %1").arg(QLatin1String(key)));
    return v->trimmed();
}

// The driver of the vehicle on the fine's day: the latest trip of it that started before the day
// ended and ended (or, still open, started) after the day began, in the service's time zone.
std::optional<qint64> probableFineDriver(Db& db, qint64 vehicleId, const QDate& day)
{
    // Both bounds come from `startOfServiceDay`, so the day runs from its local midnight to the
    // next one, not by UTC.
    const QString dayStart = isoDateTime(startOfServiceDay(day));
    const QString dayEnd = isoDateTime(startOfServiceDay(day.addDays(1)));
    // Picks the latest trip that overlaps the day. A trip from 22:00 the day before to 01:00 on
    // the fine's day counts. A trip still open counts only if it started within the day, because
    // its end falls back to its start.
    const auto trip = db.one(QStringLiteral("SELECT driver_id FROM trips WHERE vehicle_id = ? AND driver_id IS NOT NULL"
                                            " AND started_at IS NOT NULL AND started_at < ?"
                                            " AND COALESCE(finished_at, started_at) > ?"
                                            " ORDER BY started_at DESC, id DESC LIMIT 1"),
                             {vehicleId, dayEnd, dayStart});
    if (!trip)
        return std::nullopt;
    return trip->i("driver_id");
}

Json fineById(Db& db, qint64 id)
{
    return fineJson(requireRow(db, kFineSelect, QStringLiteral("f.id"), id, QStringLiteral("Multa nao encontrada")));
}

// Driver scores over the last 90 days, from the data:
// each completed trip starts at 100 and loses 2 points per tracking point above 80 km/h (at most 40)
// and 10 points when the GPS distance and the odometer distance differ by more than 20 %;
// the driver's score is the mean of his trips minus 5 per fine and 10 per accident in the period,
// kept between 0 and 100. Tiers: EXCELENTE from 90, BOM from 75, REGULAR from 60, else RUIM.
Json leaderboard(Db& db, const QDate& today)
{
    // The window starts 90 days before today by date. Trips are compared by `finished_at` and
    // fines and accidents by their own dates, all against that one date string.
    const QString since = isoDate(today.addDays(-90));
    struct Score
    {
        QString name, department;
        double sum = 0;
        int trips = 0;
        int fines = 0;
        int accidents = 0;
    };
    std::map<qint64, Score> scores;
    // Only active drivers get an entry, so trips, fines and accidents of inactive drivers are
    // skipped by the `find` checks below.
    for (const Row& d : db.rows(QStringLiteral("SELECT id, name, department FROM drivers WHERE active = 1")))
        scores[d.i("id")] = Score{d.s("name"), d.s("department")};
    const auto trips = db.rows(
        QStringLiteral("SELECT t.driver_id, t.start_km, t.end_km, t.gps_distance_km,"
                       " (SELECT COUNT(*) FROM tracking_points p WHERE p.trip_id = t.id AND p.speed_kmh > 80) AS speeding"
                       " FROM trips t WHERE t.status = 'COMPLETED' AND t.finished_at >= ?"),
        {since});
    for (const Row& t : trips) {
        auto it = scores.find(t.i("driver_id"));
        if (it == scores.end())
            continue;
        // Example: 25 tracking points above 80 km/h cost 50, capped at 40, leaving 60. If the
        // odometer shows 100 km and GPS 125 km, the gap of 25 is over 20, so the trip ends at 50.
        double score = 100.0 - std::min<qint64>(40, 2 * t.i("speeding"));
        const double odo = double(t.i("end_km") - t.i("start_km"));
        // The distance penalty is skipped when there is no GPS distance or the odometer shows no
        // forward distance, since there is then no base to compare with.
        if (!t.isNull("gps_distance_km") && odo > 0 && std::abs(t.d("gps_distance_km") - odo) > 0.2 * odo)
            score -= 10;
        it->second.sum += score;
        it->second.trips += 1;
    }
    for (const Row& f : db.rows(QStringLiteral("SELECT driver_id, COUNT(*) AS n FROM fines WHERE driver_id IS NOT NULL"
                                               " AND fine_date >= ? GROUP BY driver_id"), {since})) {
        if (auto it = scores.find(f.i("driver_id")); it != scores.end())
            it->second.fines = int(f.i("n"));
    }
    for (const Row& a : db.rows(QStringLiteral("SELECT driver_id, COUNT(*) AS n FROM accidents WHERE driver_id IS NOT NULL"
                                               " AND accident_date >= ? GROUP BY driver_id"), {since})) {
        if (auto it = scores.find(a.i("driver_id")); it != scores.end())
            it->second.accidents = int(a.i("n"));
    }
    std::vector<Json> rows;
    for (const auto& [id, sc] : scores) {
        // Drivers with no completed trip in the window are left out, even if they have fines or
        // accidents.
        if (sc.trips == 0)
            continue;
        // Example: trips scoring 90 and 50 give a mean of 70. One fine takes it to 65, which is
        // REGULAR. Three accidents would go below 0 and are clamped to 0.
        const double value = std::clamp(sc.sum / sc.trips - 5.0 * sc.fines - 10.0 * sc.accidents, 0.0, 100.0);
        const double rounded = round1(value);
        // The tier is chosen from the rounded value, so 89.96 rounds to 90.0 and is EXCELENTE.
        const char* tier = rounded >= 90 ? "EXCELENTE" : rounded >= 75 ? "BOM" : rounded >= 60 ? "REGULAR" : "RUIM";
        rows.push_back(Json{{"driverId", id}, {"name", str(sc.name)}, {"department", str(sc.department)},
                            {"avg_score", rounded}, {"current_tier", tier}, {"trips", sc.trips}, {"fines", sc.fines},
                            {"accidents", sc.accidents}});
    }
    // Highest score first; ties are ordered by name, then keep the driver-id order of the map
    // because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        if (a["avg_score"] != b["avg_score"])
            return a["avg_score"].get<double>() > b["avg_score"].get<double>();
        return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    return Json(rows);
}

// Fine status is derived from the paid flag, so the status filter accepts only OPEN and PAID.
// Vehicles are inner-joined and drivers left-joined, so fines with no driver still appear.
const ListColumns kFineColumns{
    QStringLiteral("multas"), "(CASE WHEN f.paid = 1 THEN 'PAID' ELSE 'OPEN' END)",
    {QStringLiteral("OPEN"), QStringLiteral("PAID")}, "f.vehicle_id", "f.driver_id", "f.fine_date", true,
    {QStringLiteral("v.plate"), QStringLiteral("d.name"), QStringLiteral("f.infraction"), QStringLiteral("f.location")},
    QStringLiteral("fines f"),
    QStringLiteral(" JOIN vehicles v ON v.id = f.vehicle_id LEFT JOIN drivers d ON d.id = f.driver_id")};

// Accidents have no status expression and an empty status list. The listed text columns include
// the police report number.
const ListColumns kAccidentColumns{
    QStringLiteral("acidentes"), nullptr, {}, "a.vehicle_id", "a.driver_id", "a.accident_date", false,
    {QStringLiteral("v.plate"), QStringLiteral("d.name"), QStringLiteral("a.location_description"),
     QStringLiteral("a.description"), QStringLiteral("a.police_report_number")},
    QStringLiteral("accidents a"),
    QStringLiteral(" JOIN vehicles v ON v.id = a.vehicle_id LEFT JOIN drivers d ON d.id = a.driver_id")};

// Both vehicle and driver are left-joined because a reservation may name neither.
const ListColumns kReservationColumns{
    QStringLiteral("reservas"), "r.status",
    {QStringLiteral("PENDING"), QStringLiteral("APPROVED"), QStringLiteral("REJECTED"), QStringLiteral("CANCELLED")},
    "r.vehicle_id", "r.driver_id", "r.start_datetime", false,
    {QStringLiteral("r.title"), QStringLiteral("v.plate"), QStringLiteral("d.name")},
    QStringLiteral("reservations r"),
    QStringLiteral(" LEFT JOIN vehicles v ON v.id = r.vehicle_id LEFT JOIN drivers d ON d.id = r.driver_id")};

} // namespace

void registerComplianceRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/fines"), Allow::Admin, [&s](Request& req) {
        // The list is always paged here, with a limit of 1000 passed to `pageRequest` alongside
        // the configured maximum.
        const PageRequest page = pageRequest(req, s.config.maxPageSize, 1000);
        const ListQuery filter(req, kFineColumns);
        return Response::json(filteredPage(s.db, kFineSelect, filter, QStringLiteral(" ORDER BY f.fine_date DESC, f.id DESC"), page,
                                           fineJson));
    });

    r.post(QStringLiteral("/api/fines"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        const Row vehicle = requireVehicle(s.db, body.reqInt("vehicleId"));
        auto driverId = body.optInt("driverId");
        if (driverId)
            requireDriver(s.db, *driverId);
        const QDate date = body.reqDate("fineDate");
        // Only the date is compared, so a fine dated today is accepted whatever the hour.
        if (date > req.now.date())
            fail(422, QStringLiteral("Data da multa no futuro"));
        // With no driver named, the fine goes to whoever drove the vehicle that day, or to no one
        // if no trip matches.
        if (!driverId)
            driverId = probableFineDriver(s.db, vehicle.i("id"), date);
        const double amount = body.reqNumber("amount");
        // Accepts amounts above 0 and up to 1,000,000 inclusive; zero and negative values answer
        // 422.
        if (amount <= 0 || amount > 1000000)
            fail(422, QStringLiteral("Valor da multa invalido"));
        const QString infraction = body.optText("infraction").value_or(QString()).trimmed();
        if (infraction.isEmpty())
            fail(422, QStringLiteral("Informe a infracao"));
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO fines (vehicle_id, driver_id, fine_date, amount, infraction,"
                                                     " location, paid, created_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                                      {vehicle.i("id"), opt(driverId), isoDate(date), amount, infraction,
                                       textOrNull(body, "location", 300), isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("FINE"), id,
              QStringLiteral("Multa de R$ %1 para %2").arg(QString::number(amount, 'f', 2), vehicle.s("plate")));
        return Response::json(fineById(s.db, id), 201);
    });

    r.post(QStringLiteral("/api/fines/{id}/pay"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Json fine = fineById(s.db, id);
        // Paying twice is not an error. An already paid fine is returned unchanged, and its
        // `paid_at` and audit trail are not touched again.
        if (!fine["paid"].get<bool>()) {
            s.db.exec(QStringLiteral("UPDATE fines SET paid = 1, paid_at = ? WHERE id = ?"), {isoDateTime(req.now), id});
            audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("FINE"), id, QStringLiteral("Multa paga"));
        }
        return Response::json(fineById(s.db, id));
    });

    r.get(QStringLiteral("/api/documents"), Allow::Admin, [&s](Request&) {
        Json list = Json::array();
        for (const Row& row : s.db.rows(kDocumentSelect + QStringLiteral(" ORDER BY doc.expiry_date, doc.id")))
            list.push_back(documentJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/documents"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        const Row vehicle = requireVehicle(s.db, body.reqInt("vehicleId"));
        const QString type = body.reqText("documentType").trimmed();
        if (type.isEmpty())
            fail(422, QStringLiteral("Informe o tipo do documento"));
        const QDate expiry = body.reqDate("expiryDate");
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO documents (vehicle_id, document_type, expiry_date,"
                                                     " description, file_url, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                                      {vehicle.i("id"), type, isoDate(expiry), textOrNull(body, "description", 500),
                                       storedFileAddress(s.db, req, body, "fileUrl"), isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("DOCUMENT"), id,
              QStringLiteral("%1 de %2 vence em %3").arg(type, vehicle.s("plate"), expiry.toString(QStringLiteral("dd/MM/yyyy"))));
        // Runs after the insert so the new document's id can be passed in.
        remindDueDocuments(s.db, req.now, s.config.documentReminderDays, id);
        return Response::json(documentJson(*s.db.one(kDocumentSelect + QStringLiteral(" WHERE doc.id = ?"), {id})), 201);
    });

    // A plain array unless a page is asked for (page or size in the query).
    r.get(QStringLiteral("/api/accidents"), Allow::Admin, [&s](Request& req) {
        const ListQuery filter(req, kAccidentColumns);
        const QString order = QStringLiteral(" ORDER BY a.accident_date DESC, a.id DESC");
        // The same filter feeds both branches, so the paged and unpaged answers contain the same
        // rows in the same order.
        if (wantsPage(req))
            return Response::json(filteredPage(s.db, kAccidentSelect, filter, order, pageRequest(req, s.config.maxPageSize), accidentJson));
        Json list = Json::array();
        for (const Row& row : s.db.rows(kAccidentSelect + filter.where() + order, filter.binds()))
            list.push_back(accidentJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/accidents"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        const Row vehicle = requireVehicle(s.db, body.reqInt("vehicleId"));
        // With no accidentDate the accident is dated at the moment of the request.
        const QDateTime when = body.optDateTime("accidentDate").value_or(req.now);
        std::optional<qint64> driverId = body.optInt("driverId");
        if (driverId) {
            requireDriver(s.db, *driverId);
        } else {
            // Without a named driver, the one whose trip with this vehicle covers the moment.
            const QString at = isoDateTime(when);
            // Unlike fines, this matches the exact moment: the trip must have started by then and
            // be unfinished or finished at or after it.
            if (const auto t = s.db.one(QStringLiteral("SELECT driver_id FROM trips WHERE vehicle_id = ? AND started_at <= ?"
                                                       " AND (finished_at IS NULL OR finished_at >= ?)"
                                                       " ORDER BY started_at DESC LIMIT 1"),
                                        {vehicle.i("id"), at, at}))
                driverId = t->i("driver_id");
        }
        const auto report = body.optText("policeReportNumber");
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO accidents (vehicle_id, driver_id, accident_date, location_description, description,"
                           " vehicle_damage, has_victims, police_report_number, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {vehicle.i("id"), opt(driverId), isoDateTime(when), body.optText("locationDescription").value_or(QString()).trimmed(),
             body.optText("description").value_or(QString()).trimmed(),
             body.optText("vehicleDamage").value_or(QString()).trimmed(), body.optBool("hasVictims", false) ? 1 : 0,
             report && !report->trimmed().isEmpty() ? QVariant(report->trimmed()) : sqlNull(), isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("ACCIDENT"), id,
              QStringLiteral("Acidente registrado com %1").arg(vehicle.s("plate")));
        return Response::json(accidentJson(*s.db.one(kAccidentSelect + QStringLiteral(" WHERE a.id = ?"), {id})), 201);
    });

    r.get(QStringLiteral("/api/v1/reservations"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        ListQuery filter(req, kReservationColumns);
        // A driver may filter only by their own driver id, and the filter is then forced to it. -1
        // is passed when the user has no linked driver.
        if (req.user.isDriver()) {
            if (filter.driverId() && filter.driverId() != req.user.driverId)
                fail(403, QStringLiteral("Voce so pode ver as suas reservas"));
            filter.restrictToDriver(req.user.driverId.value_or(-1));
        }
        return Response::json(filteredPage(s.db, kReservationSelect, filter, QStringLiteral(" ORDER BY r.start_datetime DESC, r.id DESC"),
                                           page, reservationJson));
    });

    r.post(QStringLiteral("/api/v1/reservations"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString title = body.reqText("title").trimmed();
        if (title.isEmpty())
            fail(422, QStringLiteral("Informe o motivo da reserva"));
        std::optional<qint64> driverId = body.optInt("driverId");
        // For drivers the reservation is always made in their own name. Administrators may name
        // any existing driver or none.
        if (req.user.isDriver()) {
            const qint64 own = ownDriverId(req);
            if (driverId && *driverId != own)
                fail(422, QStringLiteral("Motoristas so podem reservar em seu proprio nome"));
            driverId = own;
        } else if (driverId) {
            requireDriver(s.db, *driverId);
        }
        const auto vehicleId = body.optInt("vehicleId");
        std::optional<Row> vehicle;
        if (vehicleId) {
            vehicle = requireVehicle(s.db, *vehicleId);
            if (vehicle->s("status") == QLatin1String("INACTIVE"))
                fail(422, QStringLiteral("Veiculo %1 esta inativo").arg(vehicle->s("plate")));
        }
        const QDateTime start = body.reqDateTime("startDatetime");
        const QDateTime end = body.reqDateTime("endDatetime");
        if (end <= start)
            fail(422, QStringLiteral("O fim da reserva deve ser depois do inicio"));
        // The intervals are half-open: an existing 10:00–12:00 booking does not block a new
        // 12:00–14:00 one, because 12:00 > 12:00 is false. Any status but CANCELLED and REJECTED
        // counts, PENDING included.
        if (vehicleId
            && s.db.one(QStringLiteral("SELECT id FROM reservations WHERE vehicle_id = ? AND status NOT IN ('CANCELLED', 'REJECTED')"
                                       " AND start_datetime < ? AND end_datetime > ?"),
                        {*vehicleId, isoDateTime(end), isoDateTime(start)}))
            fail(409, QStringLiteral("Veiculo ja reservado neste periodo"));
        const QString now = isoDateTime(req.now);
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO reservations (vehicle_id, driver_id, title, start_datetime,"
                                                     " end_datetime, status, created_at) VALUES (?, ?, ?, ?, ?, 'PENDING', ?)"),
                                      {opt(vehicleId), opt(driverId), title, isoDateTime(start), isoDateTime(end), now});
        // The request is announced to administrators by role; the recipient slot is left empty.
        notify(s.db, now, QStringLiteral("Nova reserva: %1").arg(title),
               QStringLiteral("Pedido de reserva%1 de %2 a %3")
                   .arg(vehicle ? QStringLiteral(" de ") + vehicle->s("plate") : QString(),
                        start.toString(QStringLiteral("dd/MM HH:mm")), end.toString(QStringLiteral("dd/MM HH:mm"))),
               Role::Admin, std::nullopt, QStringLiteral("RESERVATION"), id);
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("RESERVATION"), id, QStringLiteral("Reserva solicitada: %1").arg(title));
        return Response::json(reservationJson(*s.db.one(kReservationSelect + QStringLiteral(" WHERE r.id = ?"), {id})), 201);
    });

    // Administrators approve a pending request; it must still not overlap another live reservation
    // of the vehicle. The driver is told.
    r.post(QStringLiteral("/api/v1/reservations/{id}/approve"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row row = requireRow(s.db, kReservationSelect, QStringLiteral("r.id"), id, QStringLiteral("Reserva nao encontrada"));
        if (row.s("status") != QLatin1String("PENDING"))
            fail(409, QStringLiteral("Somente reservas pendentes podem ser aprovadas"));
        // At approval only APPROVED and IN_USE reservations block; other pending requests on the
        // same slot do not. The stored start and end strings are compared as they are.
        if (!row.isNull("vehicle_id")
            && s.db.one(QStringLiteral("SELECT id FROM reservations WHERE vehicle_id = ? AND id <> ? AND status IN ('APPROVED', 'IN_USE')"
                                       " AND start_datetime < ? AND end_datetime > ?"),
                        {row.i("vehicle_id"), id, row.s("end_datetime"), row.s("start_datetime")}))
            fail(409, QStringLiteral("Veiculo ja reservado neste periodo"));
        const QString now = isoDateTime(req.now);
        s.db.exec(QStringLiteral("UPDATE reservations SET status = 'APPROVED' WHERE id = ?"), {id});
        // A reservation with no driver is approved without notifying anyone.
        if (!row.isNull("driver_id"))
            notify(s.db, now, QStringLiteral("Reserva aprovada: %1").arg(row.s("title")),
                   QStringLiteral("Sua reserva%1 foi aprovada")
                       .arg(row.isNull("vehicle_id") ? QString() : QStringLiteral(" de ") + row.s("v_plate")),
                   Role::Driver, row.i("driver_id"), QStringLiteral("RESERVATION"), id);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("RESERVATION"), id,
              QStringLiteral("Reserva aprovada: %1").arg(row.s("title")));
        return Response::json(reservationJson(*s.db.one(kReservationSelect + QStringLiteral(" WHERE r.id = ?"), {id})));
    });

    // Administrators cancel a pending or approved reservation; a driver cancels only his own pending one.
    r.post(QStringLiteral("/api/v1/reservations/{id}/cancel"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row row = requireRow(s.db, kReservationSelect, QStringLiteral("r.id"), id, QStringLiteral("Reserva nao encontrada"));
        const QString status = row.s("status");
        if (req.user.isDriver()) {
            // A reservation with no driver cannot be cancelled by any driver.
            if (row.isNull("driver_id") || row.i("driver_id") != ownDriverId(req))
                fail(403, QStringLiteral("Voce so pode cancelar as suas reservas"));
            if (status != QLatin1String("PENDING"))
                fail(409, QStringLiteral("Somente reservas pendentes podem ser canceladas"));
        } else if (status != QLatin1String("PENDING") && status != QLatin1String("APPROVED")) {
            fail(409, QStringLiteral("Esta reserva nao pode ser cancelada"));
        }
        const QString now = isoDateTime(req.now);
        s.db.exec(QStringLiteral("UPDATE reservations SET status = 'CANCELLED' WHERE id = ?"), {id});
        // Drivers are notified only when an administrator cancels. A driver cancelling their own
        // reservation gets no message.
        if (!req.user.isDriver() && !row.isNull("driver_id"))
            notify(s.db, now, QStringLiteral("Reserva cancelada: %1").arg(row.s("title")),
                   QStringLiteral("Sua reserva%1 foi cancelada pela administracao")
                       .arg(row.isNull("vehicle_id") ? QString() : QStringLiteral(" de ") + row.s("v_plate")),
                   Role::Driver, row.i("driver_id"), QStringLiteral("RESERVATION"), id);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("RESERVATION"), id,
              QStringLiteral("Reserva cancelada: %1").arg(row.s("title")));
        return Response::json(reservationJson(*s.db.one(kReservationSelect + QStringLiteral(" WHERE r.id = ?"), {id})));
    });

    r.get(QStringLiteral("/api/v1/scoring/leaderboard"), Allow::Admin, [&s](Request& req) {
        // Scores are computed from the stored data on every call, with today taken from the
        // request time.
        return Response::json(leaderboard(s.db, req.now.date()));
    });
}

} // namespace veloma::server
