/*
 * Streams the long lists from a database cursor straight into a JsonWriter, producing the same
 * element shapes as the Row-based builders without building a Json value per row. Each write
 * function first resolves its column indexes through Columns, then loops over the cursor, writing
 * one object per row and counting the rows. listResponse wraps that output in a bare array.
 * pageResponse writes the rows into a separate writer and splices the finished array into a paged
 * envelope. Any change to a record's shape needs the same change both here and in its Row builder.
 */
#include "records.h"

namespace veloma::server {

namespace {

// Column indexes of a result, found once per list rather than once per row.
struct Columns
{
    // Holds a reference to the cursor, so a Columns must not outlive it; each call asks the cursor
    // for the index of a name.
    explicit Columns(const Cursor& c) : cursor(c) {}
    int operator()(const char* name) const { return cursor.column(name); }
    const Cursor& cursor;
};

// These are the index-based counterparts of the Row helpers: a null column writes neither key nor
// value, leaving the field absent just as the Row builders do.
void putText(JsonWriter& w, const char* key, const Cursor& c, int col)
{
    if (!c.isNull(col))
        w.key(key).text(c.text(col));
}
void putInt(JsonWriter& w, const char* key, const Cursor& c, int col)
{
    if (!c.isNull(col))
        w.key(key).value(c.i(col));
}
void putNum(JsonWriter& w, const char* key, const Cursor& c, int col)
{
    if (!c.isNull(col))
        w.key(key).value(c.d(col));
}

// Resolves the five vehicle reference columns once per list. write then emits the same nested
// object as vehicleRef for the current row, so the cursor's SELECT must carry vehicle_id and the
// v_ aliases.
struct VehicleRefCols
{
    explicit VehicleRefCols(const Columns& col)
        : id(col("vehicle_id")), plate(col("v_plate")), brand(col("v_brand")), model(col("v_model")),
          department(col("v_department"))
    {
    }
    int id, plate, brand, model, department;

    void write(JsonWriter& w, const Cursor& c) const
    {
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("plate").text(c.text(plate));
        w.key("brand").text(c.text(brand));
        w.key("model").text(c.text(model));
        w.key("department").text(c.text(department));
        w.endObject();
    }
};

} // namespace

// Resolving all 25 indexes before the loop means a 1000-row list makes 25 name lookups instead of
// 25000. The loop body mirrors vehicleJson key for key, including the derived nextMaintenanceKm.
qint64 writeVehicles(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const int id = col("id"), plate = col("plate"), brand = col("brand"), model = col("model"), year = col("year"),
              department = col("department"), currentKm = col("current_km"), lastKm = col("last_maintenance_km"),
              intervalKm = col("maintenance_interval_km"), status = col("status"), photo = col("photo_url"),
              chassis = col("chassis"), renavam = col("renavam"), color = col("color"), category = col("category"),
              fuel = col("fuel"), tank = col("tank_capacity_l"), purchaseDate = col("purchase_date"),
              purchaseValue = col("purchase_value"), acquisition = col("acquisition_type"),
              bid = col("bid_process"), warranty = col("warranty_until"), deactivationDate = col("deactivation_date"),
              deactivationReason = col("deactivation_reason"), saleValue = col("sale_value");
    qint64 n = 0;
    // n counts rows as they are written and becomes the return value, which pageResponse reports
    // as numberOfElements.
    while (c.next()) {
        ++n;
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("plate").text(c.text(plate));
        w.key("brand").text(c.text(brand));
        w.key("model").text(c.text(model));
        putInt(w, "year", c, year);
        w.key("department").text(c.text(department));
        w.key("currentKm").value(c.i(currentKm));
        w.key("lastMaintenanceKm").value(c.i(lastKm));
        w.key("maintenanceIntervalKm").value(c.i(intervalKm));
        w.key("nextMaintenanceKm").value(c.i(lastKm) + c.i(intervalKm));
        w.key("status").text(c.text(status));
        putText(w, "photoUrl", c, photo);
        putText(w, "chassis", c, chassis);
        putText(w, "renavam", c, renavam);
        putText(w, "color", c, color);
        putText(w, "category", c, category);
        putText(w, "fuel", c, fuel);
        putNum(w, "tankCapacityL", c, tank);
        putText(w, "purchaseDate", c, purchaseDate);
        putNum(w, "purchaseValue", c, purchaseValue);
        putText(w, "acquisitionType", c, acquisition);
        putText(w, "bidProcess", c, bid);
        putText(w, "warrantyUntil", c, warranty);
        putText(w, "deactivationDate", c, deactivationDate);
        putText(w, "deactivationReason", c, deactivationReason);
        putNum(w, "saleValue", c, saleValue);
        w.endObject();
    }
    return n;
}

// This needs the user_id column that kDriverSelect adds; userId is skipped when that column is
// null.
qint64 writeDrivers(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const int id = col("id"), name = col("name"), document = col("document"), phone = col("phone"),
              department = col("department"), active = col("active"), status = col("status"),
              photo = col("photo_url"), cnhPhoto = col("cnh_photo_url"), userId = col("user_id");
    qint64 n = 0;
    while (c.next()) {
        ++n;
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("name").text(c.text(name));
        w.key("document").text(c.text(document));
        w.key("phone").text(c.text(phone));
        w.key("department").text(c.text(department));
        w.key("active").value(c.b(active));
        w.key("status").text(c.text(status));
        putText(w, "photoUrl", c, photo);
        putText(w, "cnhPhotoUrl", c, cnhPhoto);
        putInt(w, "userId", c, userId);
        w.endObject();
    }
    return n;
}

// The vehicle and driver objects are written inline, keeping the shape tripJson gives; the driver
// object is always present, as the trip SELECT inner-joins drivers.
qint64 writeTrips(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const VehicleRefCols vehicle(col);
    const int id = col("id"), driverId = col("driver_id"), driverName = col("d_name"), origin = col("origin"),
              destination = col("destination"), purpose = col("purpose"), startKm = col("start_km"),
              estimate = col("estimated_distance_km"), endKm = col("end_km"), startPhoto = col("start_photo_url"),
              endPhoto = col("end_photo_url"), observations = col("observations"), startedAt = col("started_at"),
              finishedAt = col("finished_at"), startLat = col("start_latitude"), startLng = col("start_longitude"),
              endLat = col("end_latitude"), endLng = col("end_longitude"), gps = col("gps_distance_km"),
              status = col("status"), tracking = col("tracking_active");
    qint64 n = 0;
    while (c.next()) {
        ++n;
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("vehicle");
        vehicle.write(w, c);
        w.key("driver");
        w.beginObject();
        w.key("id").value(c.i(driverId));
        w.key("name").text(c.text(driverName));
        w.endObject();
        w.key("origin").text(c.text(origin));
        w.key("destination").text(c.text(destination));
        w.key("purpose").text(c.text(purpose));
        w.key("startKm").value(c.i(startKm));
        w.key("estimatedDistanceKm").value(c.d(estimate));
        putInt(w, "endKm", c, endKm);
        // The fallback chooses which column index goes to putText: the end photo when present,
        // otherwise the start photo. putText still skips the key if the start photo is null too.
        putText(w, "odometerPhotoUrl", c, c.isNull(endPhoto) ? startPhoto : endPhoto);
        putText(w, "startOdometerPhotoUrl", c, startPhoto);
        putText(w, "endOdometerPhotoUrl", c, endPhoto);
        putText(w, "observations", c, observations);
        putText(w, "startedAt", c, startedAt);
        putText(w, "finishedAt", c, finishedAt);
        putNum(w, "startLatitude", c, startLat);
        putNum(w, "startLongitude", c, startLng);
        putNum(w, "endLatitude", c, endLat);
        putNum(w, "endLongitude", c, endLng);
        putNum(w, "gpsDistanceKm", c, gps);
        w.key("status").text(c.text(status));
        w.key("trackingActive").value(c.b(tracking));
        w.endObject();
    }
    return n;
}

qint64 writeFuelRecords(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const VehicleRefCols vehicle(col);
    const int id = col("id"), driverId = col("driver_id"), driverName = col("driver_name"),
              odometer = col("odometer_km"), fuelType = col("fuel_type"), litersCol = col("liters"),
              total = col("total_value"), status = col("status"), invoice = col("invoice_file_url"),
              photo = col("odometer_photo_url"), nfceKey = col("nfce_key"), tank = col("v_tank_capacity_l"),
              createdAt = col("created_at"), reviewedAt = col("reviewed_at");
    qint64 n = 0;
    while (c.next()) {
        ++n;
        // liters is read once per row because the price and tank checks below reuse it.
        const double liters = c.d(litersCol);
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("vehicle");
        vehicle.write(w, c);
        putInt(w, "driverId", c, driverId);
        w.key("driverName").text(c.text(driverName));
        w.key("odometerKm").value(c.i(odometer));
        w.key("fuelType").text(c.text(fuelType));
        w.key("liters").value(liters);
        w.key("totalValue").value(c.d(total));
        // This uses the same zero guard as fuelJson: there is no pricePerLiter when liters is zero
        // or negative.
        if (liters > 0)
            w.key("pricePerLiter").value(round2(c.d(total) / liters));
        w.key("status").text(c.text(status));
        putText(w, "invoiceFileUrl", c, invoice);
        putText(w, "odometerPhotoUrl", c, photo);
        putText(w, "nfceKey", c, nfceKey);
        // As in fuelJson, an unknown or non-positive capacity never flags a record; 55 liters
        // against 50 gives true.
        w.key("exceedsTankCapacity").value(!c.isNull(tank) && c.d(tank) > 0 && liters > c.d(tank));
        putText(w, "createdAt", c, createdAt);
        putText(w, "reviewedAt", c, reviewedAt);
        w.endObject();
    }
    return n;
}

qint64 writeNotifications(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const int id = col("id"), title = col("title"), message = col("message"), role = col("target_role"),
              driver = col("target_driver_id"), entityType = col("entity_type"), entityId = col("entity_id"),
              createdAt = col("created_at"), readAt = col("read_at");
    qint64 n = 0;
    while (c.next()) {
        ++n;
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("title").text(c.text(title));
        w.key("message").text(c.text(message));
        w.key("targetRole").text(c.text(role));
        putInt(w, "targetDriverId", c, driver);
        putText(w, "entityType", c, entityType);
        putInt(w, "entityId", c, entityId);
        w.key("createdAt").text(c.text(createdAt));
        // readAt is the one field in this element written as an explicit null rather than left
        // out, matching notificationJson.
        w.key("readAt");
        if (c.isNull(readAt))
            w.null();
        else
            w.text(c.text(readAt));
        w.endObject();
    }
    return n;
}

qint64 writeTrackingPoints(JsonWriter& w, Cursor& c)
{
    const Columns col(c);
    const int id = col("id"), lat = col("latitude"), lng = col("longitude"), speed = col("speed_kmh"),
              accuracy = col("accuracy"), bearing = col("bearing"), recordedAt = col("recorded_at");
    qint64 n = 0;
    while (c.next()) {
        ++n;
        w.beginObject();
        w.key("id").value(c.i(id));
        w.key("latitude").value(c.d(lat));
        w.key("longitude").value(c.d(lng));
        putNum(w, "speedKmh", c, speed);
        putNum(w, "accuracy", c, accuracy);
        putNum(w, "bearing", c, bearing);
        w.key("recordedAt").text(c.text(recordedAt));
        w.endObject();
    }
    return n;
}

// The row count returned by write is not used here; an empty cursor yields [].
Response listResponse(Cursor& c, qint64 (*write)(JsonWriter&, Cursor&))
{
    JsonWriter w;
    w.beginArray();
    write(w, c);
    w.endArray();
    Response r;
    r.body = w.take();
    return r;
}

Response pageResponse(Cursor& c, qint64 (*write)(JsonWriter&, Cursor&), qint64 total, const PageRequest& page)
{
    // The count leads the rows in the answer, so the rows are written first and spliced in.
    JsonWriter rows;
    rows.beginArray();
    const qint64 count = write(rows, c);
    rows.endArray();
    // Ceiling division: 45 rows in pages of 20 gives (45 + 19) / 20 = 3. A page size of zero gives
    // 0 pages instead of dividing by zero.
    const qint64 totalPages = page.size > 0 ? (total + page.size - 1) / page.size : 0;
    JsonWriter w(rows.data().size() + 200);
    w.beginObject();
    w.key("totalElements").value(total);
    w.key("totalPages").value(totalPages);
    w.key("size").value(page.size);
    w.key("number").value(page.page);
    w.key("numberOfElements").value(count);
    // Pages are numbered from zero.
    w.key("first").value(page.page == 0);
    // True for the final page and any page past it: with totalPages 3, page 2 is last. With no
    // rows, totalPages is 0, so page 0 is both first and last.
    w.key("last").value(page.page + 1 >= totalPages);
    w.key("empty").value(count == 0);
    // The already-written array is inserted through raw, so its bytes go in as written instead of
    // being encoded again.
    w.key("content").raw(rows.data());
    w.endObject();
    Response r;
    r.body = w.take();
    return r;
}

} // namespace veloma::server
