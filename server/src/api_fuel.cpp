/*
 * Serves the HTTP routes for fuel records and fuel stations. A driver or admin posts a refuel,
 * which is checked (odometer, fuel type, liters, total, receipt key), stored as PENDING, moves the
 * vehicle's odometer forward and notifies admins. An admin then approves or rejects it through
 * review, which notifies the record's driver when there is one. The record list is paged and
 * filtered by ListQuery, drivers see only their own records, and fuelOrder picks the order.
 * Stations are created and edited from the eight values that stationValues builds, and both routes
 * depend on the positions of those values.
 */
#include "domain.h"
#include "list_query.h"
#include "records.h"

#include <QRegularExpression>

namespace veloma::server {

namespace {

// Accepted fuel types. The create route trims and upper-cases the sent type before this lookup, so
// "diesel " is accepted and stored as DIESEL.
const QStringList kFuelTypes = {QStringLiteral("GASOLINA"), QStringLiteral("DIESEL"), QStringLiteral("ETANOL"),
                                QStringLiteral("GNV")};

// Reads the record back through the shared select, so the response carries the joined vehicle
// columns. An unknown id fails with the not-found message.
Json fuelById(Db& db, qint64 id)
{
    return fuelJson(requireRow(db, kFuelSelect, QStringLiteral("f.id"), id, QStringLiteral("Abastecimento nao encontrado")));
}

// The receipt's access key: 44 digits (blanks and the printed grouping spaces are dropped), or null.
QVariant nfceKeyVar(const std::optional<QString>& v)
{
    // A key that is not sent is stored as null and is not an error.
    if (!v)
        return sqlNull();
    QString key = *v;
    // Only the space character is removed, and this happens before the empty check, so a key of
    // nothing but spaces also becomes null. A key printed as eleven groups of four digits becomes
    // the 44 digits.
    key.remove(QLatin1Char(' '));
    if (key.isEmpty())
        return sqlNull();
    // The pattern is anchored and static, so it is compiled once. Exactly 44 ASCII digits pass,
    // and 43 digits, 45 digits or any letter fail with 422.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{44}$"));
    if (!digits.match(key).hasMatch())
        fail(422, QStringLiteral("Chave de acesso da NFC-e invalida: use os 44 digitos"));
    return key;
}

// Review of a pending record; repeating the same decision is harmless, reversing it is refused.
Response review(Services& s, Request& req, const QString& target)
{
    // The row is loaded first because the status check, the notification text (liters, v_plate)
    // and the recipient (driver_id) all come from it.
    const qint64 id = req.idArg();
    const Row rec = requireRow(s.db, kFuelSelect, QStringLiteral("f.id"), id, QStringLiteral("Abastecimento nao encontrado"));
    const QString status = rec.s("status");
    // Sending the same decision again returns the current record and writes no update, audit entry
    // or notification.
    if (status == target)
        return Response::json(fuelJson(rec));
    // Any status other than PENDING at this point means the opposite decision was already taken,
    // so the call fails with 409.
    if (status != QLatin1String("PENDING"))
        fail(409, QStringLiteral("Abastecimento ja revisado"));
    const QString now = isoDateTime(req.now);
    // Stores the decision together with the reviewing user and the request time.
    s.db.exec(QStringLiteral("UPDATE fuel_records SET status = ?, reviewed_at = ?, reviewed_by = ? WHERE id = ?"),
              {target, now, req.user.userId, id});
    const bool approved = target == QLatin1String("APPROVED");
    audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("FUEL_RECORD"), id,
          approved ? QStringLiteral("Abastecimento marcado como cadastrado") : QStringLiteral("Abastecimento rejeitado"));
    // A record stored without a driver id, with only a typed driver name, has no driver to notify.
    if (!rec.isNull("driver_id")) {
        // Liters are shown with one decimal, so 45.27 appears as "45.3".
        notify(s.db, now, approved ? QStringLiteral("Abastecimento cadastrado") : QStringLiteral("Abastecimento rejeitado"),
               QStringLiteral("Seu abastecimento de %1 L em %2 foi %3.")
                   .arg(QString::number(rec.d("liters"), 'f', 1), rec.s("v_plate"),
                        approved ? QStringLiteral("cadastrado") : QStringLiteral("rejeitado")),
               Role::Driver, rec.i("driver_id"), QStringLiteral("FUEL_RECORD"), id);
    }
    // The record is reloaded because rec still holds the status from before the update.
    return Response::json(fuelById(s.db, id));
}

// Returns the bind values in the column order that both station routes use: cnpj, name, brand,
// address, phone, then the gasoline, diesel and ethanol prices. The routes read the name at index
// 1 and the prices at indexes 5 to 7.
QVariantList stationValues(const Body& b)
{
    // The name is required. A missing or whitespace-only name fails with 422.
    const QString name = b.optText("name").value_or(QString()).trimmed();
    if (name.isEmpty())
        fail(422, QStringLiteral("Informe o nome do posto"));
    // Optional texts are trimmed, and a missing or blank value becomes null.
    auto text = [&b](const char* key) -> QVariant {
        const auto v = b.optText(key);
        return v && !v->trimmed().isEmpty() ? QVariant(v->trimmed()) : sqlNull();
    };
    // A negative price fails with 422 and the message names the key. Zero is accepted, and a
    // missing price becomes null.
    auto price = [&b](const char* key) -> QVariant {
        const auto v = b.optNumber(key);
        if (v && *v < 0)
            fail(422, QStringLiteral("Preco invalido em %1").arg(QLatin1String(key)));
        return opt(v);
    };
    // A missing cnpj is stored as an empty string, not as null.
    return {b.optText("cnpj").value_or(QString()).trimmed(), name, text("brand"), text("address"), text("phone"),
            price("referenceGasolinePrice"), price("referenceDieselPrice"), price("referenceEthanolPrice")};
}

// Describes fuel_records to ListQuery. The three statuses are the ones that create and review
// write. The plate is read from the joined vehicles table, which is why the join is part of the
// description.
const ListColumns kFuelColumns{
    QStringLiteral("abastecimentos"), "f.status",
    {QStringLiteral("PENDING"), QStringLiteral("APPROVED"), QStringLiteral("REJECTED")},
    "f.vehicle_id", "f.driver_id", "f.created_at", false,
    {QStringLiteral("v.plate"), QStringLiteral("f.driver_name"), QStringLiteral("f.fuel_type")},
    QStringLiteral("fuel_records f"), QStringLiteral(" JOIN vehicles v ON v.id = f.vehicle_id")};

// The list's order: newest first, or with sort=review the records still to look at (pending and
// rejected) before the approved ones, each part newest first. Both are read along an index
// (fuel_records_review for the second, whose expression this must repeat exactly).
QString fuelOrder(const Request& req)
{
    // A missing or blank sort parameter gives the default order.
    const QString sort = req.queryValue(QStringLiteral("sort")).value_or(QString()).trimmed();
    if (sort.isEmpty())
        return QStringLiteral(" ORDER BY f.id DESC");
    if (sort == QLatin1String("review"))
        return QStringLiteral(" ORDER BY (CASE WHEN f.status = 'APPROVED' THEN 0 ELSE 1 END) DESC, f.id DESC");
    // Any other sort value fails with 422.
    fail(422, QStringLiteral("Ordem invalida: use sort=review ou nenhuma"));
}

} // namespace

// Every handler captures s by reference, so Services must live as long as the router uses these
// handlers.
void registerFuelRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/fuel-records"), Allow::All, [&s](Request& req) {
        const PageRequest page = pageRequest(req, s.config.maxPageSize);
        ListQuery filter(req, kFuelColumns);
        // Drivers are limited to their own records. A driver account without a driver id is
        // limited to -1 and is not left unrestricted.
        if (req.user.isDriver())
            filter.restrictToDriver(req.user.driverId.value_or(-1));
        const QString where = filter.where();
        const QVariantList binds = filter.binds();
        // The total is counted with the same where clause and binds before paging, so it counts
        // every match and not just this page.
        const qint64 total = s.db.scalarInt(filter.countSql(), binds);
        QVariantList pageBinds = binds;
        // The size and the offset go after the filter binds to fill the trailing LIMIT ? OFFSET ?
        // placeholders in that order.
        pageBinds << page.size << page.offset();
        Cursor rows = s.db.cursor(kFuelSelect + where + fuelOrder(req) + QStringLiteral(" LIMIT ? OFFSET ?"), pageBinds);
        return pageResponse(rows, writeFuelRecords, total, page);
    });

    r.get(QStringLiteral("/api/fuel-records/{id}"), Allow::All, [&s](Request& req) {
        const Row rec = requireRow(s.db, kFuelSelect, QStringLiteral("f.id"), req.idArg(),
                                   QStringLiteral("Abastecimento nao encontrado"));
        // A driver asking for a record that carries a different driver id is refused with 403.
        // Other roles can read any record.
        if (req.user.isDriver() && req.user.driverId != rec.optI("driver_id"))
            fail(403, QStringLiteral("Este abastecimento pertence a outro motorista"));
        return Response::json(fuelJson(rec));
    });

    r.post(QStringLiteral("/api/fuel-records"), Allow::Admin | Allow::Driver, [&s](Request& req) {
        const Body body(req.jsonObject());
        const qint64 vehicleId = body.reqInt("vehicleId");
        std::optional<qint64> driverId = body.optInt("driverId");
        // Drivers always record under their own id. Naming another driver fails with 422, and
        // leaving the id out fills in their own.
        if (req.user.isDriver()) {
            const qint64 own = ownDriverId(req);
            if (driverId && *driverId != own)
                fail(422, QStringLiteral("Motoristas so podem registrar abastecimentos em seu proprio nome"));
            driverId = own;
        }
        const Row vehicle = requireVehicle(s.db, vehicleId);
        QString driverName = body.optText("driverName").value_or(QString()).trimmed();
        // When there is a driver id, the stored name comes from the driver row and replaces any
        // driverName sent. The typed name is kept only for records without a driver.
        if (driverId)
            driverName = requireDriver(s.db, *driverId).s("name");
        const qint64 odometer = body.reqInt("odometerKm");
        if (odometer < 0)
            fail(422, QStringLiteral("Km do odometro nao pode ser negativo"));
        // The reading is checked against the vehicle's current km under the configured rules
        // before anything is written.
        checkRefuelKm(s.config, vehicle.i("current_km"), odometer);
        const QString fuelType = body.reqText("fuelType").trimmed().toUpper();
        if (!kFuelTypes.contains(fuelType))
            fail(422, QStringLiteral("Combustivel invalido: use GASOLINA, DIESEL, ETANOL ou GNV"));
        const double liters = body.reqNumber("liters");
        // Liters must be greater than 0 and at most 2000. The total must be between 0 and 100000,
        // so a zero total is allowed.
        if (liters <= 0 || liters > 2000)
            fail(422, QStringLiteral("Quantidade de litros invalida"));
        const double total = body.reqNumber("totalValue");
        if (total < 0 || total > 100000)
            fail(422, QStringLiteral("Valor total invalido"));
        const QVariant nfceKey = nfceKeyVar(body.optText("nfceKey"));
        // The same receipt key can be stored only once. A key that is already present fails with
        // 409, and records without a key are not checked.
        if (!nfceKey.isNull() &&
            s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fuel_records WHERE nfce_key = ?"), {nfceKey}) > 0)
            fail(409, QStringLiteral("Esta nota fiscal ja foi registrada"));
        const QString now = isoDateTime(req.now);
        // New records always start as PENDING and wait for an admin to approve or reject them
        // through review.
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type, liters,"
                           " total_value, invoice_file_url, odometer_photo_url, nfce_key, status, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'PENDING', ?)"),
            {vehicleId, opt(driverId), driverName, odometer, fuelType, liters, total,
             storedFileAddress(s.db, req, body, "invoiceFileUrl"), storedFileAddress(s.db, req, body, "odometerPhotoUrl"), nfceKey, now});
        // Runs after the insert, so the odometer moves only when the record has been stored.
        advanceOdometer(s.db, now, vehicleId, odometer);
        // Addressed to the Admin role and not to any one user. Without a name, the text shows
        // "Motorista".
        notify(s.db, now, QStringLiteral("Novo abastecimento: %1").arg(vehicle.s("plate")),
               QStringLiteral("%1 registrou %2 L (R$ %3) em %4")
                   .arg(driverName.isEmpty() ? QStringLiteral("Motorista") : driverName,
                        QString::number(liters, 'f', 1), QString::number(total, 'f', 2), vehicle.s("plate")),
               Role::Admin, std::nullopt, QStringLiteral("FUEL_RECORD"), id);
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("FUEL_RECORD"), id,
              QStringLiteral("Abastecimento de %1 L em %2").arg(QString::number(liters, 'f', 1), vehicle.s("plate")));
        return Response::json(fuelById(s.db, id), 201);
    });

    // Approving and rejecting share review and differ only in the target status.
    r.post(QStringLiteral("/api/fuel-records/{id}/mark-registered"), Allow::Admin, [&s](Request& req) {
        return review(s, req, QStringLiteral("APPROVED"));
    });

    r.post(QStringLiteral("/api/fuel-records/{id}/reject"), Allow::Admin, [&s](Request& req) {
        return review(s, req, QStringLiteral("REJECTED"));
    });

    r.get(QStringLiteral("/api/fuel-stations"), Allow::All, [&s](Request&) {
        Json list = Json::array();
        // Ties on name are ordered by id, which keeps the order stable between calls.
        for (const Row& row : s.db.rows(QStringLiteral("SELECT * FROM fuel_stations ORDER BY name, id")))
            list.push_back(stationJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/fuel-stations"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        QVariantList values = stationValues(body);
        // The active flag defaults to true and is stored as 1 or 0. It is the ninth value, after
        // the eight from stationValues.
        values << (body.optBool("active", true) ? 1 : 0);
        const qint64 id = s.db.insert(QStringLiteral("INSERT INTO fuel_stations (cnpj, name, brand, address, phone,"
                                                     " reference_gasoline_price, reference_diesel_price,"
                                                     " reference_ethanol_price, active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      values);
        // Index 1 holds the trimmed station name.
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("FUEL_STATION"), id,
              QStringLiteral("Posto %1 cadastrado").arg(values.at(1).toString()));
        return Response::json(stationJson(*s.db.one(QStringLiteral("SELECT * FROM fuel_stations WHERE id = ?"), {id})), 201);
    });

    // A price left out keeps the stored one (an edit never wipes a price by omission); a price sent as
    // null clears it.
    r.put(QStringLiteral("/api/fuel-stations/{id}"), Allow::Admin, [&s](Request& req) {
        // The station must exist before the body is validated, so an unknown id fails as not found
        // even when the body is invalid.
        const qint64 id = req.idArg();
        requireRow(s.db, QStringLiteral("SELECT * FROM fuel_stations"), QStringLiteral("id"), id,
                   QStringLiteral("Posto nao encontrado"));
        const Body body(req.jsonObject());
        const QVariantList station = stationValues(body);
        // The first five values (cnpj, name, brand, address, phone) always overwrite the stored
        // ones.
        QVariantList values = station.mid(0, 5);
        const char* const prices[] = {"referenceGasolinePrice", "referenceDieselPrice", "referenceEthanolPrice"};
        // Each price becomes a flag and value pair for CASE WHEN ? = 1. For example, a body
        // holding only "referenceDieselPrice": null sends gasoline (0, null), diesel (1, null) and
        // ethanol (0, null), so only the diesel price is cleared.
        for (int i = 0; i < 3; ++i)
            values << (body.json().contains(prices[i]) ? 1 : 0) << station.at(5 + i);
        // A missing active flag binds null, so COALESCE keeps the stored value. The station id is
        // the last bind, for the WHERE clause.
        values << (body.has("active") ? QVariant(body.optBool("active", true) ? 1 : 0) : sqlNull()) << id;
        s.db.exec(QStringLiteral("UPDATE fuel_stations SET cnpj = ?, name = ?, brand = ?, address = ?, phone = ?,"
                                 " reference_gasoline_price = CASE WHEN ? = 1 THEN ? ELSE reference_gasoline_price END,"
                                 " reference_diesel_price = CASE WHEN ? = 1 THEN ? ELSE reference_diesel_price END,"
                                 " reference_ethanol_price = CASE WHEN ? = 1 THEN ? ELSE reference_ethanol_price END,"
                                 " active = COALESCE(?, active) WHERE id = ?"),
                  values);
        // Index 1 still holds the trimmed name, because the first five values were copied in the
        // same order.
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("FUEL_STATION"), id,
              QStringLiteral("Posto %1 atualizado").arg(values.at(1).toString()));
        return Response::json(stationJson(*s.db.one(QStringLiteral("SELECT * FROM fuel_stations WHERE id = ?"), {id})));
    });
}

} // namespace veloma::server
