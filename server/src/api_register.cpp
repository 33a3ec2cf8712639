/*
 * Implements the HTTP routes for the vehicle and driver registers: paged lists, single reads, cost
 * and trip sums, creation, edits, a km correction that may only lower the odometer, and
 * deactivation. Each write goes through a helper (vehicleValues or driverValues) that validates
 * the JSON body and returns bound values in a fixed column order. The route then appends its own
 * values, runs the SQL, writes an audit entry and answers with the row re-read by id. Drivers may
 * read but not write. They see only vehicles that are not inactive, and only their own driver
 * record and numbers.
 */
#include "domain.h"
#include "records.h"

namespace veloma::server {

namespace {

// The only vehicle statuses a body may set; any other text is refused with 422 before reaching the
// database.
const QStringList kVehicleStatuses = {QStringLiteral("ACTIVE"), QStringLiteral("INACTIVE"), QStringLiteral("MAINTENANCE")};

// Turns an optional text field into a bound value: a missing or blank field becomes SQL NULL
// rather than an empty string, otherwise the trimmed text.
QVariant optTextVar(const Body& b, const char* key)
{
    const auto v = b.optText(key);
    if (!v || v->trimmed().isEmpty())
        return sqlNull();
    return v->trimmed();
}

// Turns an optional number into a bound value or SQL NULL; a value below min (0 unless given) is
// refused with 422 naming the key, e.g. tankCapacityL = -3.
QVariant optNumVar(const Body& b, const char* key, double min = 0)
{
    const auto v = b.optNumber(key);
    if (!v)
        return sqlNull();
    if (*v < min)
        fail(422, QStringLiteral("Valor invalido em %1").arg(QLatin1String(key)));
    return *v;
}

// Binds an optional date as ISO date text, or SQL NULL when the field is absent.
QVariant optDateVar(const Body& b, const char* key)
{
    const auto d = b.optDate(key);
    return d ? QVariant(isoDate(*d)) : sqlNull();
}

// Column values of a vehicle body, in the order of the INSERT/UPDATE statements below. stored: the
// vehicle as it is before an edit; a maintenance field the body leaves out keeps its stored value.
QVariantList vehicleValues(Db& db, const Body& b, const Request& req, std::optional<qint64> selfId,
                           const Json* stored = nullptr)
{
    // The plate is normalised before any check, so " abc1d23 " and "ABC1D23" collide in the
    // uniqueness test below.
    const QString plate = b.reqText("plate").trimmed().toUpper();
    if (plate.isEmpty())
        fail(422, QStringLiteral("Informe a placa do veiculo"));
    if (plate.size() > 10)
        fail(422, QStringLiteral("Placa invalida"));
    // Uniqueness excludes the vehicle being edited; on creation the excluded id is 0, so every
    // stored plate counts.
    if (db.one(QStringLiteral("SELECT id FROM vehicles WHERE plate = ? AND id <> ?"), {plate, selfId.value_or(0)}))
        fail(409, QStringLiteral("Ja existe um veiculo com a placa %1").arg(plate));
    // An absent currentKm reads as 0. On an edit, the PUT route then refuses it for any vehicle
    // whose stored km is above 0.
    const qint64 currentKm = b.optInt("currentKm").value_or(0);
    if (currentKm < 0)
        fail(422, QStringLiteral("Km atual nao pode ser negativo"));
    // On an edit an omitted lastMaintenanceKm keeps the stored figure; on creation it starts at 0.
    const qint64 lastKm = b.optInt("lastMaintenanceKm").value_or(stored ? stored->value("lastMaintenanceKm", qint64(0)) : 0);
    if (lastKm < 0)
        fail(422, QStringLiteral("Km da ultima revisao nao pode ser negativo"));
    // The interval is 10000 km on creation when omitted; on an edit the stored interval is kept.
    const qint64 interval =
        b.optInt("maintenanceIntervalKm").value_or(stored ? stored->value("maintenanceIntervalKm", qint64(10000)) : 10000);
    if (interval < 1 || interval > 999999)
        fail(422, QStringLiteral("Intervalo de revisao deve ficar entre 1 e 999999 km"));
    const auto year = b.optInt("year");
    // Accepted years run from 1950 to the year after the request's year, so a vehicle for the
    // coming model year is allowed.
    if (year && (*year < 1950 || *year > req.now.date().year() + 1))
        fail(422, QStringLiteral("Ano do veiculo invalido"));
    const QString status = b.optText("status").value_or(QStringLiteral("ACTIVE")).trimmed().toUpper();
    if (!kVehicleStatuses.contains(status))
        fail(422, QStringLiteral("Situacao invalida: use ACTIVE, INACTIVE ou MAINTENANCE"));
    // Twenty-two values in the order of kVehicleColumns: index 0 is the plate, 5 current km and 8
    // status (the PUT route reads these positions), and the last is updated_at.
    return {plate,
            b.optText("brand").value_or(QString()).trimmed(),
            b.optText("model").value_or(QString()).trimmed(),
            opt(year),
            b.optText("department").value_or(QString()).trimmed(),
            currentKm,
            lastKm,
            interval,
            status,
            storedFileAddress(db, req, b, "photoUrl"),
            optTextVar(b, "chassis"),
            optTextVar(b, "renavam"),
            optTextVar(b, "color"),
            optTextVar(b, "category"),
            optTextVar(b, "fuel"),
            optNumVar(b, "tankCapacityL"),
            optDateVar(b, "purchaseDate"),
            optNumVar(b, "purchaseValue"),
            optTextVar(b, "acquisitionType"),
            optTextVar(b, "bidProcess"),
            optDateVar(b, "warrantyUntil"),
            isoDateTime(req.now)};
}

// Must list exactly the 22 columns vehicleValues returns, in the same order; the INSERT appends
// created_at and the UPDATE splits this text on commas to build its SET clause.
const QString kVehicleColumns = QStringLiteral(
    "plate, brand, model, year, department, current_km, last_maintenance_km, maintenance_interval_km, status,"
    " photo_url, chassis, renavam, color, category, fuel, tank_capacity_l, purchase_date, purchase_value,"
    " acquisition_type, bid_process, warranty_until, updated_at");

// Reads a vehicle as JSON, failing with 404 when the id is unknown; routes call it just for that
// check too.
Json vehicleById(Db& db, qint64 id)
{
    return vehicleJson(requireRow(db, kVehicleSelect, QStringLiteral("id"), id, QStringLiteral("Veiculo nao encontrado")));
}

// Same as vehicleById for drivers; the row is looked up by the d.id column of kDriverSelect.
Json driverById(Db& db, qint64 id)
{
    return driverJson(requireRow(db, kDriverSelect, QStringLiteral("d.id"), id, QStringLiteral("Motorista nao encontrado")));
}

// Validates a driver body and returns six values: name, document, phone, department, photo address
// and CNH photo address. The PUT route inserts its flags between them by position.
QVariantList driverValues(Db& db, const Body& b, const Request& req, std::optional<qint64> selfId)
{
    const QString name = b.reqText("name").trimmed();
    if (name.isEmpty())
        fail(422, QStringLiteral("Informe o nome do motorista"));
    const QString document = b.optText("document").value_or(QString()).trimmed();
    // A blank document skips the duplicate check, so several drivers may have no document.
    if (!document.isEmpty()
        && db.one(QStringLiteral("SELECT id FROM drivers WHERE document = ? AND id <> ?"), {document, selfId.value_or(0)}))
        fail(409, QStringLiteral("Ja existe um motorista com o documento %1").arg(document));
    return {name, document, b.optText("phone").value_or(QString()).trimmed(),
            b.optText("department").value_or(QString()).trimmed(), storedFileAddress(db, req, b, "photoUrl"),
            storedFileAddress(db, req, b, "cnhPhotoUrl")};
}

// Sums of a vehicle's or a driver's records. Refuellings rejected on review cost nothing; trips
// count the odometer distance of those that have one.
const QString kTripSums = QStringLiteral(
    "SELECT COUNT(*) AS n, CAST(COALESCE(SUM(CASE WHEN end_km > start_km THEN end_km - start_km ELSE 0 END), 0) AS BIGINT) AS km"
    " FROM trips WHERE %1 = ?");
// Both sum queries take the filter column as %1 (vehicle_id or driver_id). As aggregates without
// GROUP BY they return one row even when nothing matches, which the routes dereference directly.
const QString kFuelSums = QStringLiteral(
    "SELECT COUNT(*) AS n, COALESCE(SUM(total_value), 0) AS cost, COALESCE(SUM(liters), 0) AS liters"
    " FROM fuel_records WHERE %1 = ? AND status <> 'REJECTED'");

} // namespace

// Registers the vehicle and driver routes. Each lambda captures the services by reference, so s
// must outlive the router.
void registerRegisterRoutes(Router& r, Services& s)
{
    // Vehicles: drivers see the vehicles they may take (all but inactive ones).
    r.get(QStringLiteral("/api/vehicles"), Allow::All, [&s](Request& req) {
        // "WHERE 1 = 1" lets each filter append " AND ..." without tracking whether it is the
        // first.
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        QString where = QStringLiteral(" WHERE 1 = 1");
        QVariantList binds;
        if (req.user.isDriver())
            where += QStringLiteral(" AND status <> 'INACTIVE'");
        if (const auto status = req.queryValue(QStringLiteral("status")); status && !status->isEmpty()) {
            where += QStringLiteral(" AND status = ?");
            // The status filter is upper-cased, so ?status=maintenance matches MAINTENANCE.
            binds << status->toUpper();
        }
        // The count uses the same WHERE and binds as the page query, so total matches the rows
        // that paging walks.
        const qint64 total = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles") + where, binds);
        QVariantList pageBinds = binds;
        // LIMIT and OFFSET binds go after the filter binds because their placeholders come last in
        // the SQL.
        pageBinds << page.size << page.offset();
        Cursor rows = s.db.cursor(kVehicleSelect + where + QStringLiteral(" ORDER BY plate LIMIT ? OFFSET ?"), pageBinds);
        return pageResponse(rows, writeVehicles, total, page);
    });

    // Fines are the administrators' alone, so are the costs that hold them.
    r.get(QStringLiteral("/api/vehicles/{id}/costs"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Called only to fail with 404 for an unknown vehicle before the sums are computed.
        vehicleById(s.db, id);
        const Row fuel = *s.db.one(kFuelSums.arg(QStringLiteral("vehicle_id")), {id});
        // Only schedules marked DONE count toward maintenance cost; pending ones have no actual
        // cost yet.
        const double maintenance = s.db.scalarDouble(
            QStringLiteral("SELECT COALESCE(SUM(actual_cost), 0) FROM schedules WHERE vehicle_id = ? AND status = 'DONE'"), {id});
        const Row fines = *s.db.one(
            QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(amount), 0) AS cost FROM fines WHERE vehicle_id = ?"), {id});
        const Row trips = *s.db.one(kTripSums.arg(QStringLiteral("vehicle_id")), {id});
        Json j = objectWithCapacity(8);
        j["fuelCost"] = round2(fuel.d("cost"));
        j["fuelLiters"] = round2(fuel.d("liters"));
        j["fuelCount"] = fuel.i("n");
        j["maintenanceCost"] = round2(maintenance);
        j["fineCost"] = round2(fines.d("cost"));
        j["fineCount"] = fines.i("n");
        j["tripCount"] = trips.i("n");
        j["tripKm"] = trips.i("km");
        return Response::json(j);
    });

    r.get(QStringLiteral("/api/vehicles/{id}"), Allow::All, [&s](Request& req) {
        const Json v = vehicleById(s.db, req.idArg());
        // Inactive vehicles are answered as not found to drivers, the same as the list route hides
        // them.
        if (req.user.isDriver() && v["status"] == "INACTIVE")
            fail(404, QStringLiteral("Veiculo nao encontrado"));
        return Response::json(v);
    });

    r.post(QStringLiteral("/api/vehicles"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        QVariantList values = vehicleValues(s.db, body, req, std::nullopt);
        // created_at is the 23rd bound value, matching the extra column and the 23 placeholders.
        values << isoDateTime(req.now);
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO vehicles (") + kVehicleColumns
                                          + QStringLiteral(", created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                                           " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      values);
        // The audit text takes the plate from values[0], the normalised form stored.
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("VEHICLE"), id,
              QStringLiteral("Veiculo %1 cadastrado").arg(values.first().toString()));
        return Response::json(vehicleById(s.db, id), 201);
    });

    r.put(QStringLiteral("/api/vehicles/{id}"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Also the 404 check; the stored JSON gives vehicleValues the maintenance fields to keep
        // and gives the km and status checks below their old values.
        const Json before = vehicleById(s.db, id);
        const Body body(req.jsonObject());
        QVariantList values = vehicleValues(s.db, body, req, id, &before);
        // An odometer only moves forwards: a lower reading is a typing mistake, and trips, fuel
        // records and the maintenance plan all count on it.
        const qint64 storedKm = before.value("currentKm", qint64(0));
        // Index 5 is currentKm. E.g. stored 52000 and body 51800 is refused here; lowering goes
        // through correct-km.
        if (values.at(5).toLongLong() < storedKm)
            fail(422, QStringLiteral("Km atual nao pode ser menor que o registrado (%1 km)").arg(storedKm));
        // Back in service: the deactivation no longer describes the vehicle.
        const bool reactivated = before.value("status", std::string()) == "INACTIVE" && values.at(8).toString() != QLatin1String("INACTIVE");
        // The id goes last because the SET placeholders come first and "WHERE id = ?" closes the
        // statement.
        values << id;
        QString sets;
        // Builds "plate = ?, brand = ?, ..., updated_at = ?" from the column list, trimming the
        // spaces that follow each comma.
        for (const QString& col : kVehicleColumns.split(QLatin1Char(','))) {
            if (!sets.isEmpty())
                sets += QStringLiteral(", ");
            sets += col.trimmed() + QStringLiteral(" = ?");
        }
        if (reactivated)
            sets += QStringLiteral(", deactivation_date = NULL, deactivation_reason = NULL, sale_value = NULL");
        s.db.exec(QStringLiteral("UPDATE vehicles SET ") + sets + QStringLiteral(" WHERE id = ?"), values);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("VEHICLE"), id,
              QStringLiteral("Veiculo %1 %2").arg(values.first().toString(),
                                                  reactivated ? QStringLiteral("reativado") : QStringLiteral("atualizado")));
        return Response::json(vehicleById(s.db, id));
    });

    // The one way a vehicle's km goes down: an administrator correcting a mistyped reading, with the
    // reason kept in the audit trail next to the old and new figures.
    r.post(QStringLiteral("/api/vehicles/{id}/correct-km"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Reads the stored row, failing with 404 for an unknown vehicle.
        const Row vehicle = requireVehicle(s.db, id);
        const Body body(req.jsonObject());
        const qint64 km = body.reqInt("currentKm");
        const QString reason = body.optText("reason").value_or(QString()).trimmed();
        if (reason.isEmpty())
            fail(422, QStringLiteral("Informe o motivo da correcao"));
        if (km < 0)
            fail(422, QStringLiteral("Km atual nao pode ser negativo"));
        const qint64 before = vehicle.i("current_km");
        // Only strict decreases pass: stored 52000 accepts 51800 but refuses 52000 or more,
        // pointing to the vehicle edit instead.
        if (km >= before)
            fail(422, QStringLiteral("A correcao so reduz o km (hoje %1 km); para aumentar, edite o veiculo")
                          .arg(kmText(before)));
        // Only current_km and updated_at change; the maintenance figures stay as stored.
        s.db.exec(QStringLiteral("UPDATE vehicles SET current_km = ?, updated_at = ? WHERE id = ?"),
                  {km, isoDateTime(req.now), id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("VEHICLE"), id,
              QStringLiteral("Km de %1 corrigido de %2 para %3 km: %4")
                  .arg(vehicle.s("plate"), kmText(before), kmText(km), reason));
        return Response::json(vehicleById(s.db, id));
    });

    r.post(QStringLiteral("/api/vehicles/{id}/deactivate"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Json before = vehicleById(s.db, id);
        const Body body(req.jsonObject());
        const auto reason = body.optText("reason");
        const auto saleValue = body.optNumber("saleValue");
        if (saleValue && *saleValue < 0)
            fail(422, QStringLiteral("Valor de venda invalido"));
        // The date is always today, while COALESCE keeps an earlier reason or sale value when the
        // body omits one, e.g. on a second deactivation that only sets a price.
        s.db.exec(QStringLiteral("UPDATE vehicles SET status = 'INACTIVE', deactivation_date = ?,"
                                 " deactivation_reason = COALESCE(?, deactivation_reason),"
                                 " sale_value = COALESCE(?, sale_value), updated_at = ? WHERE id = ?"),
                  {isoDate(req.now.date()), reason ? QVariant(*reason) : sqlNull(), opt(saleValue),
                   isoDateTime(req.now), id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("VEHICLE"), id,
              QStringLiteral("Veiculo %1 inativado").arg(qstr(before["plate"].get<std::string>())));
        return Response::json(vehicleById(s.db, id));
    });

    // Drivers: a driver sees only his own record.
    r.get(QStringLiteral("/api/drivers"), Allow::All, [&s](Request& req) {
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        QString where = QStringLiteral(" WHERE 1 = 1");
        QVariantList binds;
        if (req.user.isDriver()) {
            where += QStringLiteral(" AND d.id = ?");
            // A driver account with no linked driver binds -1, so the filter still holds a value.
            binds << QVariant::fromValue(req.user.driverId.value_or(-1));
        }
        const qint64 total = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM drivers d") + where, binds);
        QVariantList pageBinds = binds;
        pageBinds << page.size << page.offset();
        // d.id breaks ties between equal names, so rows do not shift between pages.
        Cursor rows = s.db.cursor(kDriverSelect + where + QStringLiteral(" ORDER BY d.name, d.id LIMIT ? OFFSET ?"), pageBinds);
        return pageResponse(rows, writeDrivers, total, page);
    });

    r.get(QStringLiteral("/api/drivers/me"), Allow::All, [&s](Request& req) {
        // Any role may call this, but only accounts linked to a driver get a record.
        if (!req.user.driverId)
            fail(404, QStringLiteral("Usuario sem motorista vinculado"));
        return Response::json(driverById(s.db, *req.user.driverId));
    });

    r.get(QStringLiteral("/api/drivers/{id}"), Allow::All, [&s](Request& req) {
        const qint64 id = req.idArg();
        // driverId is optional: an account with no link compares unequal to every id and is
        // refused.
        if (req.user.isDriver() && req.user.driverId != id)
            fail(403, QStringLiteral("Voce so pode ver o seu proprio cadastro"));
        return Response::json(driverById(s.db, id));
    });

    r.get(QStringLiteral("/api/drivers/{id}/stats"), Allow::All, [&s](Request& req) {
        const qint64 id = req.idArg();
        if (req.user.isDriver() && req.user.driverId != id)
            fail(403, QStringLiteral("Voce so pode ver os seus proprios numeros"));
        // Called only to fail with 404 before summing.
        driverById(s.db, id);
        const Row trips = *s.db.one(kTripSums.arg(QStringLiteral("driver_id")), {id});
        const Row fuel = *s.db.one(kFuelSums.arg(QStringLiteral("driver_id")), {id});
        Json j = objectWithCapacity(4);
        j["tripCount"] = trips.i("n");
        j["tripKm"] = trips.i("km");
        j["fuelCount"] = fuel.i("n");
        j["fuelCost"] = round2(fuel.d("cost"));
        return Response::json(j);
    });

    r.post(QStringLiteral("/api/drivers"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        QVariantList values = driverValues(s.db, body, req, std::nullopt);
        // Appends active (defaulting to 1), status (defaulting to AVAILABLE, taken as given) and
        // created_at, making the nine values of the INSERT.
        values << (body.optBool("active", true) ? 1 : 0)
               << body.optText("status").value_or(QStringLiteral("AVAILABLE")) << isoDateTime(req.now);
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO drivers (name, document, phone, department, photo_url,"
                                                     " cnh_photo_url, active, status, created_at)"
                                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      values);
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("DRIVER"), id,
              QStringLiteral("Motorista %1 cadastrado").arg(values.first().toString()));
        return Response::json(driverById(s.db, id), 201);
    });

    r.put(QStringLiteral("/api/drivers/{id}"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Only the 404 check; the stored driver is not needed for the update.
        driverById(s.db, id);
        const Body body(req.jsonObject());
        QVariantList values = driverValues(s.db, body, req, id);
        // Photos, active flag and work status change only when the body names them: an edit of the
        // texts alone keeps them.
        values.insert(4, body.has("photoUrl") ? 1 : 0);
        // After both inserts the list reads name, document, phone, department, photo flag, photo,
        // CNH flag, CNH photo, matching the order of the CASE placeholders.
        values.insert(6, body.has("cnhPhotoUrl") ? 1 : 0);
        // A NULL here makes COALESCE keep the stored active flag or status; the id is appended
        // last for the WHERE clause.
        values << (body.has("active") ? QVariant(body.optBool("active", true) ? 1 : 0) : sqlNull())
               << (body.has("status") ? QVariant(body.reqText("status")) : sqlNull()) << id;
        s.db.exec(QStringLiteral("UPDATE drivers SET name = ?, document = ?, phone = ?, department = ?,"
                                 " photo_url = CASE WHEN ? = 1 THEN ? ELSE photo_url END,"
                                 " cnh_photo_url = CASE WHEN ? = 1 THEN ? ELSE cnh_photo_url END,"
                                 " active = COALESCE(?, active), status = COALESCE(?, status) WHERE id = ?"),
                  values);
        // values[0] is still the trimmed name because both inserts were at positions 4 and later.
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("DRIVER"), id,
              QStringLiteral("Motorista %1 atualizado").arg(values.first().toString()));
        return Response::json(driverById(s.db, id));
    });
}

} // namespace veloma::server
