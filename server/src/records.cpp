/*
 * Turns database rows into the JSON records the server answers with. Each exported SELECT string
 * pairs with one builder. The SELECT brings in the columns that builder reads, under fixed aliases
 * such as v_plate, d_name and template_name, so a builder must be fed rows from its own SELECT.
 * Optional columns go through the put helpers, which leave a key out when its column is null; a
 * few builders write an explicit null instead. requireRow reuses a SELECT to fetch one record by
 * id and calls fail with 404 when no row matches.
 */
#include "records.h"

namespace veloma::server {

namespace {
// Sets j[key] only when the column holds a value, so a null column leaves the key absent rather
// than null. putInt and putNum below follow the same rule for integers and doubles.
void putText(Json& j, const char* key, const Row& r, const char* col)
{
    if (!r.isNull(col))
        j[key] = str(r.s(col));
}
void putInt(Json& j, const char* key, const Row& r, const char* col)
{
    if (!r.isNull(col))
        j[key] = r.i(col);
}
void putNum(Json& j, const char* key, const Row& r, const char* col)
{
    if (!r.isNull(col))
        j[key] = r.d(col);
}
// Builds the compact vehicle object nested inside trips, fuel records, schedules, fines,
// accidents, reservations and inspections. The id comes from idCol, but plate, brand, model and
// department always come from the fixed v_ aliases. Every SELECT whose rows reach this function
// must therefore alias those four vehicle columns exactly so.
Json vehicleRef(const Row& r, const char* idCol)
{
    Json v = objectWithCapacity(5);
    v["id"] = r.i(idCol);
    v["plate"] = str(r.s("v_plate"));
    v["brand"] = str(r.s("v_brand"));
    v["model"] = str(r.s("v_model"));
    v["department"] = str(r.s("v_department"));
    return v;
}
} // namespace

// vehicleJson reads the vehicles table's columns under their own names, so unlike the joined
// SELECTs below this one needs no aliases.
const QString kVehicleSelect = QStringLiteral("SELECT * FROM vehicles");

// Required columns are written as they come, and optional ones may be absent. nextMaintenanceKm is
// derived rather than stored: a last maintenance at 40000 km with a 10000 km interval gives 50000.
Json vehicleJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["plate"] = str(r.s("plate"));
    j["brand"] = str(r.s("brand"));
    j["model"] = str(r.s("model"));
    putInt(j, "year", r, "year");
    j["department"] = str(r.s("department"));
    j["currentKm"] = r.i("current_km");
    j["lastMaintenanceKm"] = r.i("last_maintenance_km");
    j["maintenanceIntervalKm"] = r.i("maintenance_interval_km");
    j["nextMaintenanceKm"] = r.i("last_maintenance_km") + r.i("maintenance_interval_km");
    j["status"] = str(r.s("status"));
    putText(j, "photoUrl", r, "photo_url");
    putText(j, "chassis", r, "chassis");
    putText(j, "renavam", r, "renavam");
    putText(j, "color", r, "color");
    putText(j, "category", r, "category");
    putText(j, "fuel", r, "fuel");
    putNum(j, "tankCapacityL", r, "tank_capacity_l");
    putText(j, "purchaseDate", r, "purchase_date");
    putNum(j, "purchaseValue", r, "purchase_value");
    putText(j, "acquisitionType", r, "acquisition_type");
    putText(j, "bidProcess", r, "bid_process");
    putText(j, "warrantyUntil", r, "warranty_until");
    putText(j, "deactivationDate", r, "deactivation_date");
    putText(j, "deactivationReason", r, "deactivation_reason");
    putNum(j, "saleValue", r, "sale_value");
    return j;
}

// The correlated subquery yields the id of one user linked to the driver; LIMIT 1 keeps it to a
// single value when several users point at the same driver. It is null when no user is linked, and
// driverJson then leaves userId out.
const QString kDriverSelect = QStringLiteral(
    "SELECT d.*, (SELECT u.id FROM users u WHERE u.driver_id = d.id LIMIT 1) AS user_id FROM drivers d");

Json driverJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["name"] = str(r.s("name"));
    j["document"] = str(r.s("document"));
    j["phone"] = str(r.s("phone"));
    j["department"] = str(r.s("department"));
    j["active"] = r.b("active");
    j["status"] = str(r.s("status"));
    putText(j, "photoUrl", r, "photo_url");
    putText(j, "cnhPhotoUrl", r, "cnh_photo_url");
    putInt(j, "userId", r, "user_id");
    return j;
}

const QString kUserSelect = QStringLiteral("SELECT id, name, email, role, driver_id, active, created_at FROM users");

Json userJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["name"] = str(r.s("name"));
    j["email"] = str(r.s("email"));
    j["role"] = str(r.s("role"));
    // Unlike the put helpers, this always writes driverId: a user with no linked driver gets an
    // explicit null.
    j["driverId"] = r.isNull("driver_id") ? Json() : Json(r.i("driver_id"));
    j["active"] = r.b("active");
    putText(j, "createdAt", r, "created_at");
    return j;
}

// Both joins are inner, so a trip appears only when its vehicle and driver rows exist. Vehicle
// columns arrive as v_ aliases for vehicleRef, and the driver's name arrives as d_name.
const QString kTripSelect = QStringLiteral(
    "SELECT t.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " d.name AS d_name FROM trips t JOIN vehicles v ON v.id = t.vehicle_id JOIN drivers d ON d.id = t.driver_id");

Json tripJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    // The driver is always nested here because the SELECT inner-joins drivers. Fines, accidents
    // and reservations left-join drivers, so they nest a driver only when driver_id is set.
    j["driver"] = Json{{"id", r.i("driver_id")}, {"name", str(r.s("d_name"))}};
    j["origin"] = str(r.s("origin"));
    j["destination"] = str(r.s("destination"));
    j["purpose"] = str(r.s("purpose"));
    j["startKm"] = r.i("start_km");
    j["estimatedDistanceKm"] = r.d("estimated_distance_km");
    putInt(j, "endKm", r, "end_km");
    // The trip's photo is the latest odometer reading; both readings stay available.
    if (!r.isNull("end_photo_url"))
        j["odometerPhotoUrl"] = str(r.s("end_photo_url"));
    else
        putText(j, "odometerPhotoUrl", r, "start_photo_url");
    // All three photo keys can be absent. With neither photo set, odometerPhotoUrl is skipped too,
    // because the fallback also goes through putText.
    putText(j, "startOdometerPhotoUrl", r, "start_photo_url");
    putText(j, "endOdometerPhotoUrl", r, "end_photo_url");
    putText(j, "observations", r, "observations");
    putText(j, "startedAt", r, "started_at");
    putText(j, "finishedAt", r, "finished_at");
    putNum(j, "startLatitude", r, "start_latitude");
    putNum(j, "startLongitude", r, "start_longitude");
    putNum(j, "endLatitude", r, "end_latitude");
    putNum(j, "endLongitude", r, "end_longitude");
    putNum(j, "gpsDistanceKm", r, "gps_distance_km");
    j["status"] = str(r.s("status"));
    j["trackingActive"] = r.b("tracking_active");
    return j;
}

// Besides the v_ aliases for vehicleRef, this brings the tank capacity as v_tank_capacity_l for
// the exceedsTankCapacity check. There is no drivers join, so driverName comes from the record's
// own driver_name column.
const QString kFuelSelect = QStringLiteral(
    "SELECT f.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " v.tank_capacity_l AS v_tank_capacity_l FROM fuel_records f JOIN vehicles v ON v.id = f.vehicle_id");

Json fuelJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    putInt(j, "driverId", r, "driver_id");
    j["driverName"] = str(r.s("driver_name"));
    j["odometerKm"] = r.i("odometer_km");
    j["fuelType"] = str(r.s("fuel_type"));
    j["liters"] = r.d("liters");
    j["totalValue"] = r.d("total_value");
    const double liters = r.d("liters");
    // The guard keeps zero or negative liters from dividing; such records simply lack
    // pricePerLiter. Example: 200.00 total over 40 liters gives 5 before round2 is applied.
    if (liters > 0)
        j["pricePerLiter"] = round2(r.d("total_value") / liters);
    j["status"] = str(r.s("status"));
    putText(j, "invoiceFileUrl", r, "invoice_file_url");
    putText(j, "odometerPhotoUrl", r, "odometer_photo_url");
    putText(j, "nfceKey", r, "nfce_key");
    // False whenever the capacity is null or not positive, so an unknown tank never flags a
    // record. Example: 55 liters against a 50 liter tank gives true, while 50 against 50 gives
    // false.
    j["exceedsTankCapacity"] = !r.isNull("v_tank_capacity_l") && r.d("v_tank_capacity_l") > 0 &&
                               liters > r.d("v_tank_capacity_l");
    putText(j, "createdAt", r, "created_at");
    putText(j, "reviewedAt", r, "reviewed_at");
    return j;
}

const QString kScheduleSelect = QStringLiteral(
    "SELECT s.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department"
    " FROM schedules s JOIN vehicles v ON v.id = s.vehicle_id");

Json scheduleJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    j["scheduledDate"] = str(r.s("scheduled_date"));
    putText(j, "workshopName", r, "workshop_name");
    putText(j, "serviceType", r, "service_type");
    putText(j, "description", r, "description");
    j["estimatedCost"] = r.d("estimated_cost");
    putNum(j, "actualCost", r, "actual_cost");
    j["status"] = str(r.s("status"));
    j["isRecurring"] = r.b("is_recurring");
    putInt(j, "recurringIntervalKm", r, "recurring_interval_km");
    putText(j, "invoicePhotoUrl", r, "invoice_photo_url");
    putInt(j, "workshopRating", r, "workshop_rating");
    putText(j, "checklistJson", r, "checklist_json");
    putText(j, "mechanicNotes", r, "mechanic_notes");
    putInt(j, "completedKm", r, "completed_km");
    putText(j, "completedAt", r, "completed_at");
    return j;
}

// The vehicle join is inner but the driver join is left, so a fine may have no driver. In that
// case driver_id is null and fineJson leaves the driver key out.
const QString kFineSelect = QStringLiteral(
    "SELECT f.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " d.name AS d_name FROM fines f JOIN vehicles v ON v.id = f.vehicle_id LEFT JOIN drivers d ON d.id = f.driver_id");

Json fineJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    if (!r.isNull("driver_id"))
        j["driver"] = Json{{"id", r.i("driver_id")}, {"name", str(r.s("d_name"))}};
    j["fineDate"] = str(r.s("fine_date"));
    j["amount"] = r.d("amount");
    j["infraction"] = str(r.s("infraction"));
    putText(j, "location", r, "location");
    j["paid"] = r.b("paid");
    putText(j, "paidAt", r, "paid_at");
    return j;
}

const QString kDocumentSelect = QStringLiteral(
    "SELECT doc.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department"
    " FROM documents doc JOIN vehicles v ON v.id = doc.vehicle_id");

Json documentJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    // This is a lighter vehicle reference than vehicleRef, with only id and plate, although
    // kDocumentSelect also selects brand, model and department.
    j["vehicle"] = Json{{"id", r.i("vehicle_id")}, {"plate", str(r.s("v_plate"))}};
    j["documentType"] = str(r.s("document_type"));
    j["expiryDate"] = str(r.s("expiry_date"));
    putText(j, "description", r, "description");
    putText(j, "fileUrl", r, "file_url");
    return j;
}

const QString kAccidentSelect = QStringLiteral(
    "SELECT a.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " d.name AS d_name FROM accidents a JOIN vehicles v ON v.id = a.vehicle_id LEFT JOIN drivers d ON d.id = a.driver_id");

Json accidentJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["accidentDate"] = str(r.s("accident_date"));
    j["locationDescription"] = str(r.s("location_description"));
    j["description"] = str(r.s("description"));
    j["vehicleDamage"] = str(r.s("vehicle_damage"));
    j["hasVictims"] = r.b("has_victims");
    putText(j, "policeReportNumber", r, "police_report_number");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    if (!r.isNull("driver_id"))
        j["driver"] = Json{{"id", r.i("driver_id")}, {"name", str(r.s("d_name"))}};
    return j;
}

// Both joins are left, so a reservation may lack a vehicle, a driver or both. reservationJson
// nests each one only when its id column is set.
const QString kReservationSelect = QStringLiteral(
    "SELECT r.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " d.name AS d_name FROM reservations r LEFT JOIN vehicles v ON v.id = r.vehicle_id"
    " LEFT JOIN drivers d ON d.id = r.driver_id");

Json reservationJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["title"] = str(r.s("title"));
    j["status"] = str(r.s("status"));
    if (!r.isNull("vehicle_id"))
        j["vehicle"] = vehicleRef(r, "vehicle_id");
    if (!r.isNull("driver_id"))
        j["driver"] = Json{{"id", r.i("driver_id")}, {"name", str(r.s("d_name"))}};
    j["startDatetime"] = str(r.s("start_datetime"));
    j["endDatetime"] = str(r.s("end_datetime"));
    putText(j, "createdAt", r, "created_at");
    return j;
}

// template_name comes from a left join, so an inspection without a matching template row still
// lists, just without templateName.
const QString kInspectionSelect = QStringLiteral(
    "SELECT i.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model, v.department AS v_department,"
    " it.name AS template_name FROM inspections i JOIN vehicles v ON v.id = i.vehicle_id"
    " LEFT JOIN inspection_templates it ON it.id = i.template_id");

Json inspectionJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["vehicle"] = vehicleRef(r, "vehicle_id");
    putInt(j, "templateId", r, "template_id");
    putText(j, "templateName", r, "template_name");
    j["inspectionType"] = str(r.s("inspection_type"));
    j["status"] = str(r.s("status"));
    putText(j, "inspector", r, "inspector");
    putText(j, "createdAt", r, "created_at");
    putText(j, "completedAt", r, "completed_at");
    return j;
}

// average_rating is the mean of the non-null workshop_rating values of schedules whose
// workshop_name equals this workshop's name. The match is by name text, not by id. AVG yields null
// when no rated schedule matches.
const QString kWorkshopSelect = QStringLiteral(
    "SELECT w.*, (SELECT AVG(s.workshop_rating) FROM schedules s WHERE s.workshop_name = w.name"
    " AND s.workshop_rating IS NOT NULL) AS average_rating FROM workshops w");

Json workshopJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["cnpj"] = str(r.s("cnpj"));
    j["name"] = str(r.s("name"));
    putText(j, "address", r, "address");
    putText(j, "phone", r, "phone");
    putText(j, "contactName", r, "contact_name");
    putText(j, "specialties", r, "specialties");
    putNum(j, "contractValue", r, "contract_value");
    // A workshop with no rated schedules gets no averageRating key rather than zero; otherwise the
    // mean passes through round1.
    if (!r.isNull("average_rating"))
        j["averageRating"] = round1(r.d("average_rating"));
    return j;
}

// No SELECT constant accompanies this builder. readAt is always present and is null when read_at
// is null, whereas the target and entity fields are left out when null.
Json notificationJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["title"] = str(r.s("title"));
    j["message"] = str(r.s("message"));
    j["targetRole"] = str(r.s("target_role"));
    putInt(j, "targetDriverId", r, "target_driver_id");
    putText(j, "entityType", r, "entity_type");
    putInt(j, "entityId", r, "entity_id");
    j["createdAt"] = str(r.s("created_at"));
    j["readAt"] = r.isNull("read_at") ? Json() : Json(str(r.s("read_at")));
    return j;
}

// Every optional field here is written as an explicit null instead of being left out, so a station
// always carries the same set of keys.
Json stationJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["cnpj"] = str(r.s("cnpj"));
    j["name"] = str(r.s("name"));
    j["brand"] = r.isNull("brand") ? Json() : Json(str(r.s("brand")));
    j["address"] = r.isNull("address") ? Json() : Json(str(r.s("address")));
    j["phone"] = r.isNull("phone") ? Json() : Json(str(r.s("phone")));
    j["referenceGasolinePrice"] = r.isNull("reference_gasoline_price") ? Json() : Json(r.d("reference_gasoline_price"));
    j["referenceDieselPrice"] = r.isNull("reference_diesel_price") ? Json() : Json(r.d("reference_diesel_price"));
    j["referenceEthanolPrice"] = r.isNull("reference_ethanol_price") ? Json() : Json(r.d("reference_ethanol_price"));
    j["active"] = r.b("active");
    return j;
}

Json partJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["code"] = str(r.s("code"));
    j["name"] = str(r.s("name"));
    putText(j, "manufacturer", r, "manufacturer");
    putNum(j, "referencePrice", r, "reference_price");
    j["stockQuantity"] = r.i("stock_quantity");
    j["minStock"] = r.i("min_stock");
    putText(j, "compatibleVehicles", r, "compatible_vehicles");
    return j;
}

Json templateJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["name"] = str(r.s("name"));
    putText(j, "vehicleCategory", r, "vehicle_category");
    putText(j, "serviceType", r, "service_type");
    j["checklistJson"] = str(r.s("checklist_json"));
    putNum(j, "estimatedCost", r, "estimated_cost");
    putInt(j, "intervalKm", r, "interval_km");
    putInt(j, "intervalDays", r, "interval_days");
    return j;
}

Json inspectionTemplateJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["name"] = str(r.s("name"));
    // parse runs without a callback and with exceptions off, so malformed text yields a non-array
    // value instead of throwing. That value, and any well-formed non-array such as an object,
    // becomes an empty items array.
    Json items = Json::parse(str(r.s("items_json")), nullptr, false);
    j["items"] = items.is_array() ? items : Json::array();
    return j;
}

Json auditJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["action"] = str(r.s("action"));
    putText(j, "actor", r, "actor");
    putInt(j, "userId", r, "user_id");
    putText(j, "entityType", r, "entity_type");
    putInt(j, "entityId", r, "entity_id");
    putText(j, "description", r, "description");
    j["createdAt"] = str(r.s("created_at"));
    return j;
}

Json budgetJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["department"] = str(r.s("department"));
    j["year"] = r.i("year");
    j["monthlyBudget"] = r.d("monthly_budget");
    return j;
}

Json trackingPointJson(const Row& r)
{
    Json j = objectWithCapacity(32);
    j["id"] = r.i("id");
    j["latitude"] = r.d("latitude");
    j["longitude"] = r.d("longitude");
    putNum(j, "speedKmh", r, "speed_kmh");
    putNum(j, "accuracy", r, "accuracy");
    putNum(j, "bearing", r, "bearing");
    j["recordedAt"] = str(r.s("recorded_at"));
    return j;
}

// Appends " WHERE idColumn = ?" to the SELECT and binds id, so the SELECT must be able to take a
// trailing WHERE. For example, kFuelSelect with f.id ends in "ON v.id = f.vehicle_id WHERE f.id =
// ?". With joined SELECTs, a qualified name keeps the column unambiguous. When db.one returns
// nothing, fail is called with 404 and the caller's message.
Row requireRow(Db& db, const QString& select, const QString& idColumn, qint64 id, const QString& notFound)
{
    auto row = db.one(select + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ?"), {id});
    if (!row)
        fail(404, notFound);
    return *row;
}

} // namespace veloma::server
