/*
 * Brings a database's schema up to date by running numbered versions of DDL statement lists in
 * order and recording each version in a schema_version table. migrateSchema reads the highest
 * recorded version. It runs each later version's statements through db.ddl in their own
 * transaction and adds that version's row, all inside one outer transaction. A list's position in
 * the steps vector fixes its version number, so new versions can only be appended. On PostgreSQL
 * an advisory lock taken first makes servers starting together migrate one after another.
 */
#include "db.h"
#include "list_query.h"

#include <QStringList>

namespace veloma::server {

namespace {

// Any fixed number shared by every server on a database; "veloma" in ASCII.
constexpr qint64 kMigrationLock = 0x76656c6f6d61;

// Version 1: the whole fleet model. Later versions append steps; a step never changes once shipped.
QStringList schemaV1(const Db& db)
{
    // The id column's definition comes from db, so the same statements serve both SQLite and
    // PostgreSQL; config alone keys on its own text column instead.
    const QString id = db.idColumn();
    // Uniqueness rules live here, not in the handlers: one user per email, one vehicle per plate,
    // one budget per department and year, one stored idempotent answer per user and key, one file
    // per name.
    return {
        "CREATE TABLE users (id " + id + ", name TEXT NOT NULL, email TEXT NOT NULL UNIQUE,"
        " password_hash TEXT NOT NULL, role TEXT NOT NULL, driver_id INTEGER, active INTEGER NOT NULL DEFAULT 1,"
        " created_at TEXT NOT NULL)",
        "CREATE TABLE sessions (id " + id + ", user_id INTEGER NOT NULL, created_at TEXT NOT NULL)",
        "CREATE TABLE tokens (id " + id + ", token_hash TEXT NOT NULL UNIQUE, session_id INTEGER NOT NULL,"
        " user_id INTEGER NOT NULL, kind TEXT NOT NULL, expires_at INTEGER NOT NULL)",
        "CREATE INDEX tokens_user ON tokens(user_id)",
        "CREATE TABLE vehicles (id " + id + ", plate TEXT NOT NULL UNIQUE, brand TEXT NOT NULL DEFAULT '',"
        " model TEXT NOT NULL DEFAULT '', year INTEGER, department TEXT NOT NULL DEFAULT '',"
        " current_km INTEGER NOT NULL DEFAULT 0, last_maintenance_km INTEGER NOT NULL DEFAULT 0,"
        " maintenance_interval_km INTEGER NOT NULL DEFAULT 10000, status TEXT NOT NULL DEFAULT 'ACTIVE',"
        " photo_url TEXT, chassis TEXT, renavam TEXT, color TEXT, category TEXT, fuel TEXT, tank_capacity_l REAL,"
        " purchase_date TEXT, purchase_value REAL, acquisition_type TEXT, bid_process TEXT, warranty_until TEXT,"
        " deactivation_date TEXT, deactivation_reason TEXT, sale_value REAL, created_at TEXT NOT NULL,"
        " updated_at TEXT NOT NULL)",
        "CREATE TABLE drivers (id " + id + ", name TEXT NOT NULL, document TEXT NOT NULL DEFAULT '',"
        " phone TEXT NOT NULL DEFAULT '', department TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1,"
        " status TEXT NOT NULL DEFAULT 'AVAILABLE', photo_url TEXT, cnh_photo_url TEXT, created_at TEXT NOT NULL)",
        "CREATE TABLE trips (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " driver_id INTEGER NOT NULL REFERENCES drivers(id), origin TEXT NOT NULL DEFAULT '',"
        " destination TEXT NOT NULL DEFAULT '', purpose TEXT NOT NULL DEFAULT '', start_km INTEGER NOT NULL DEFAULT 0,"
        " estimated_distance_km REAL NOT NULL DEFAULT 0, end_km INTEGER, start_photo_url TEXT, end_photo_url TEXT,"
        " observations TEXT, started_at TEXT NOT NULL, finished_at TEXT, start_latitude REAL, start_longitude REAL,"
        " end_latitude REAL, end_longitude REAL, gps_distance_km REAL, status TEXT NOT NULL,"
        " tracking_active INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL)",
        "CREATE INDEX trips_driver ON trips(driver_id)",
        "CREATE INDEX trips_vehicle ON trips(vehicle_id)",
        "CREATE TABLE tracking_points (id " + id + ", trip_id INTEGER NOT NULL REFERENCES trips(id),"
        " latitude REAL NOT NULL, longitude REAL NOT NULL, speed_kmh REAL, accuracy REAL, bearing REAL,"
        " recorded_at TEXT NOT NULL)",
        "CREATE INDEX tracking_points_trip ON tracking_points(trip_id, id)",
        "CREATE TABLE fuel_records (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " driver_id INTEGER REFERENCES drivers(id), driver_name TEXT NOT NULL DEFAULT '', odometer_km INTEGER NOT NULL,"
        " fuel_type TEXT NOT NULL, liters REAL NOT NULL, total_value REAL NOT NULL, invoice_file_url TEXT,"
        " odometer_photo_url TEXT, status TEXT NOT NULL DEFAULT 'PENDING', created_at TEXT NOT NULL,"
        " reviewed_at TEXT, reviewed_by INTEGER)",
        "CREATE INDEX fuel_records_driver ON fuel_records(driver_id)",
        "CREATE TABLE fuel_stations (id " + id + ", cnpj TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '',"
        " brand TEXT, address TEXT, phone TEXT, reference_gasoline_price REAL, reference_diesel_price REAL,"
        " reference_ethanol_price REAL, active INTEGER NOT NULL DEFAULT 1)",
        "CREATE TABLE accidents (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " driver_id INTEGER REFERENCES drivers(id), accident_date TEXT NOT NULL, location_description TEXT NOT NULL DEFAULT '',"
        " description TEXT NOT NULL DEFAULT '', vehicle_damage TEXT NOT NULL DEFAULT '', has_victims INTEGER NOT NULL DEFAULT 0,"
        " police_report_number TEXT, created_at TEXT NOT NULL)",
        "CREATE TABLE schedules (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " scheduled_date TEXT NOT NULL, workshop_name TEXT, service_type TEXT, description TEXT,"
        " estimated_cost REAL, actual_cost REAL, status TEXT NOT NULL DEFAULT 'PENDING',"
        " is_recurring INTEGER NOT NULL DEFAULT 0, recurring_interval_km INTEGER, invoice_photo_url TEXT,"
        " workshop_rating INTEGER, checklist_json TEXT, mechanic_notes TEXT, completed_km INTEGER,"
        " completed_at TEXT, created_at TEXT NOT NULL)",
        "CREATE TABLE parts (id " + id + ", code TEXT NOT NULL, name TEXT NOT NULL, manufacturer TEXT,"
        " reference_price REAL, stock_quantity INTEGER NOT NULL DEFAULT 0, min_stock INTEGER NOT NULL DEFAULT 5,"
        " compatible_vehicles TEXT)",
        "CREATE TABLE templates (id " + id + ", name TEXT NOT NULL, vehicle_category TEXT, service_type TEXT,"
        " checklist_json TEXT NOT NULL DEFAULT '[]', estimated_cost REAL, interval_km INTEGER, interval_days INTEGER)",
        "CREATE TABLE workshops (id " + id + ", cnpj TEXT NOT NULL DEFAULT '', name TEXT NOT NULL, address TEXT,"
        " phone TEXT, contact_name TEXT, specialties TEXT, contract_value REAL)",
        "CREATE TABLE inspection_templates (id " + id + ", name TEXT NOT NULL, items_json TEXT NOT NULL DEFAULT '[]')",
        "CREATE TABLE inspections (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " template_id INTEGER REFERENCES inspection_templates(id), inspection_type TEXT NOT NULL,"
        " status TEXT NOT NULL DEFAULT 'PENDING', inspector TEXT, created_at TEXT NOT NULL, completed_at TEXT)",
        "CREATE TABLE fines (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " driver_id INTEGER REFERENCES drivers(id), fine_date TEXT NOT NULL, amount REAL NOT NULL,"
        " infraction TEXT NOT NULL DEFAULT '', location TEXT, paid INTEGER NOT NULL DEFAULT 0, paid_at TEXT,"
        " created_at TEXT NOT NULL)",
        "CREATE TABLE documents (id " + id + ", vehicle_id INTEGER NOT NULL REFERENCES vehicles(id),"
        " document_type TEXT NOT NULL, expiry_date TEXT NOT NULL, description TEXT, file_url TEXT,"
        " created_at TEXT NOT NULL)",
        "CREATE TABLE reservations (id " + id + ", vehicle_id INTEGER REFERENCES vehicles(id),"
        " driver_id INTEGER REFERENCES drivers(id), title TEXT NOT NULL, start_datetime TEXT NOT NULL,"
        " end_datetime TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'PENDING', created_at TEXT NOT NULL)",
        "CREATE TABLE budgets (id " + id + ", department TEXT NOT NULL, year INTEGER NOT NULL,"
        " monthly_budget REAL NOT NULL, UNIQUE(department, year))",
        "CREATE TABLE config (config_key TEXT PRIMARY KEY, config_value TEXT)",
        "CREATE TABLE notifications (id " + id + ", title TEXT NOT NULL, message TEXT NOT NULL,"
        " target_role TEXT NOT NULL, target_driver_id INTEGER, entity_type TEXT, entity_id INTEGER,"
        " created_at TEXT NOT NULL, read_at TEXT)",
        "CREATE INDEX notifications_target ON notifications(target_role, read_at)",
        "CREATE TABLE audit_log (id " + id + ", created_at TEXT NOT NULL, user_id INTEGER, actor TEXT,"
        " action TEXT NOT NULL, entity_type TEXT, entity_id INTEGER, description TEXT)",
        "CREATE TABLE idempotency (id " + id + ", user_id INTEGER NOT NULL, idem_key TEXT NOT NULL,"
        " fingerprint TEXT NOT NULL, status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB,"
        " created_at TEXT NOT NULL, UNIQUE(user_id, idem_key))",
        "CREATE TABLE files (id " + id + ", name TEXT NOT NULL UNIQUE, content_type TEXT NOT NULL,"
        " size INTEGER NOT NULL, user_id INTEGER, created_at TEXT NOT NULL)",
    };
}

// Version 2: points carry their fix time; trails and live positions are read in that order.
QStringList schemaV2()
{
    // Added next to the version 1 index on (trip_id, id), so a trip's points can be read in
    // fix-time order without a sort.
    return {
        "CREATE INDEX tracking_points_trip_time ON tracking_points(trip_id, recorded_at)",
    };
}

// Version 3: a refuelling remembers its receipt's access key; one receipt, one refuelling.
QStringList schemaV3()
{
    // The column is added nullable, so existing rows get NULL. A unique index lets NULLs repeat in
    // both SQLite and PostgreSQL, so only records that carry a key are held to one each.
    return {
        "ALTER TABLE fuel_records ADD COLUMN nfce_key TEXT",
        "CREATE UNIQUE INDEX fuel_records_nfce_key ON fuel_records(nfce_key)",
    };
}

// Version 4: every list's filters and order are served by an index (the status filters, the
// drivers' account link read per driver row, the date orders of the paged lists).
QStringList schemaV4()
{
    // IF NOT EXISTS lets these statements succeed on a database where an index of the same name
    // already exists; version 7 later drops several of them.
    return {
        "CREATE INDEX IF NOT EXISTS trips_status ON trips(status)",
        "CREATE INDEX IF NOT EXISTS fuel_records_status ON fuel_records(status)",
        "CREATE INDEX IF NOT EXISTS fuel_records_vehicle ON fuel_records(vehicle_id)",
        "CREATE INDEX IF NOT EXISTS vehicles_status ON vehicles(status)",
        "CREATE INDEX IF NOT EXISTS drivers_name ON drivers(name, id)",
        "CREATE INDEX IF NOT EXISTS users_driver ON users(driver_id)",
        "CREATE INDEX IF NOT EXISTS schedules_vehicle ON schedules(vehicle_id)",
        "CREATE INDEX IF NOT EXISTS schedules_workshop ON schedules(workshop_name)",
        "CREATE INDEX IF NOT EXISTS fines_date ON fines(fine_date, id)",
        "CREATE INDEX IF NOT EXISTS accidents_date ON accidents(accident_date, id)",
        "CREATE INDEX IF NOT EXISTS documents_expiry ON documents(expiry_date, id)",
        "CREATE INDEX IF NOT EXISTS reservations_start ON reservations(start_datetime, id)",
        "CREATE INDEX IF NOT EXISTS reservations_driver ON reservations(driver_id)",
        "CREATE INDEX IF NOT EXISTS audit_log_created ON audit_log(created_at, id)",
    };
}

// Version 5: failed sign-ins per account and per client address (times in seconds since the epoch).
QStringList schemaV5()
{
    // The primary key allows one counter row per scope and subject, so a failure updates that row
    // instead of adding another.
    return {
        "CREATE TABLE sign_in_failures (scope TEXT NOT NULL, subject TEXT NOT NULL, failures INTEGER NOT NULL,"
        " window_start INTEGER NOT NULL, blocked_until INTEGER NOT NULL, PRIMARY KEY (scope, subject))",
    };
}

// Version 6: refresh tokens are spent by their refresh; the spent one keeps its answer, sealed.
QStringList schemaV6()
{
    // Existing tokens get NULL in both new columns, which refresh reads as not yet spent. The
    // session index serves the deletes by session_id in endSession and revokeUser.
    return {
        "ALTER TABLE tokens ADD COLUMN used_at INTEGER",
        "ALTER TABLE tokens ADD COLUMN successor TEXT",
        "CREATE INDEX tokens_session ON tokens(session_id)",
    };
}

// Version 7: each long list's filters (status, vehicle, driver, date) lead an index that also gives
// its order, so a filtered page is read in order and stops at its last row; the text query's
// folding function on PostgreSQL (SQLite gets it on every connection). In SQLite every index ends
// in the row id, so the single-column indexes these replace served the id order there already.
QStringList schemaV7(const Db& db)
{
    // Each DROP removes a single-column index from version 1 or 4 before a composite one takes
    // over its filter. IF EXISTS keeps the step from failing when that index is absent.
    QStringList steps = {
        "DROP INDEX IF EXISTS trips_status",
        "DROP INDEX IF EXISTS trips_driver",
        "DROP INDEX IF EXISTS trips_vehicle",
        "CREATE INDEX trips_status_id ON trips(status, id)",
        "CREATE INDEX trips_driver_id ON trips(driver_id, id)",
        "CREATE INDEX trips_vehicle_id ON trips(vehicle_id, id)",
        "CREATE INDEX trips_started ON trips(started_at, id)",
        "DROP INDEX IF EXISTS fuel_records_status",
        "DROP INDEX IF EXISTS fuel_records_driver",
        "DROP INDEX IF EXISTS fuel_records_vehicle",
        "CREATE INDEX fuel_records_status_id ON fuel_records(status, id)",
        "CREATE INDEX fuel_records_driver_id ON fuel_records(driver_id, id)",
        "CREATE INDEX fuel_records_vehicle_id ON fuel_records(vehicle_id, id)",
        "CREATE INDEX fuel_records_created ON fuel_records(created_at, id)",
        "CREATE INDEX fines_vehicle_date ON fines(vehicle_id, fine_date, id)",
        "CREATE INDEX fines_driver_date ON fines(driver_id, fine_date, id)",
        "CREATE INDEX accidents_vehicle_date ON accidents(vehicle_id, accident_date, id)",
        "CREATE INDEX accidents_driver_date ON accidents(driver_id, accident_date, id)",
        "CREATE INDEX inspections_status_id ON inspections(status, id)",
        "CREATE INDEX inspections_vehicle_id ON inspections(vehicle_id, id)",
        "CREATE INDEX inspections_created ON inspections(created_at, id)",
        "DROP INDEX IF EXISTS reservations_driver",
        "CREATE INDEX reservations_status_start ON reservations(status, start_datetime, id)",
        "CREATE INDEX reservations_vehicle_start ON reservations(vehicle_id, start_datetime, id)",
        "CREATE INDEX reservations_driver_start ON reservations(driver_id, start_datetime, id)",
        "DROP INDEX IF EXISTS schedules_vehicle",
        "CREATE INDEX schedules_date ON schedules(scheduled_date, id)",
        "CREATE INDEX schedules_status_date ON schedules(status, scheduled_date, id)",
        "CREATE INDEX schedules_vehicle_date ON schedules(vehicle_id, scheduled_date, id)",
    };
    // Appended last, so on PostgreSQL the fold function is created in the same version and
    // transaction as the indexes.
    if (!db.isSqlite())
        steps << foldFunctionDdl();
    return steps;
}

// Version 8: the fuel review's order (what is still to look at first, then the approved records,
// each newest first) read along an index instead of sorting the whole table.
QStringList schemaV8()
{
    // An expression index serves a query only when its ORDER BY repeats this CASE expression
    // exactly. Read backwards, a PENDING record (key 1) comes before an APPROVED one (key 0), and
    // higher ids come first within each key.
    return {
        "CREATE INDEX fuel_records_review ON fuel_records((CASE WHEN status = 'APPROVED' THEN 0 ELSE 1 END), id)",
    };
}

} // namespace

// Must run before anything else uses the tables; on an up-to-date database it only takes the lock
// and reads the version.
void migrateSchema(Db& db)
{
    // One migration at a time when several servers start on one database: the others wait here
    // and then find the schema current.
    Transaction all(db);
    // pg_advisory_xact_lock holds until the outer transaction ends, so a second server blocks here
    // until the first has committed every version, then reads the new maximum.
    if (!db.isSqlite())
        db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock});
    // Created outside the versioned steps, because the version query below needs the table on a
    // brand-new database.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    // On a new database the table has no rows, and the loop has to start at 0 for version 1 to
    // run.
    qint64 version = db.scalarInt(QStringLiteral("SELECT MAX(version) FROM schema_version"));

    // Index i holds version i + 1. A recorded version of 5 runs steps[5], steps[6] and steps[7],
    // that is versions 6, 7 and 8.
    const std::vector<QStringList> steps = {schemaV1(db), schemaV2(), schemaV3(), schemaV4(), schemaV5(), schemaV6(),
                                             schemaV7(db), schemaV8()};
    for (qint64 v = version; v < qint64(steps.size()); ++v) {
        // Each version's statements and its schema_version row are committed through their own
        // Transaction, nested in the outer one.
        Transaction tx(db);
        // db.ddl adapts each statement to the connected database before it runs; a statement that
        // throws leaves tx uncommitted.
        for (const QString& sql : steps[size_t(v)])
            db.exec(db.ddl(sql));
        // v is zero-based, so v + 1 is the version whose steps just ran, and the next MAX() finds
        // it.
        db.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {v + 1});
        tx.commit();
    }
    // The advisory lock is released only here, after every version has been recorded.
    all.commit();
}

} // namespace veloma::server
