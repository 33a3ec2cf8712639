// The yardstick of the server's long lists: the same queries on the same database, written as the
// same JSON by a plain loop over SQLite's C API (no framework, no tree), timed per answer.
//   list_baseline DB trips|fuel [runs] [size] [condition]   prints "median_ms bytes"
//   (condition: the SQL condition of a filtered list, e.g. "t.status = 'COMPLETED'")
// bench/bench_server_lists.cpp includes this file (LIST_BASELINE_NO_MAIN) to run the same loop in-process.
//   list_baseline DB --add-fleet VEHICLES ACTIVE_TRIPS   grows a seeded database for load runs
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// A JSON writer that appends to s. The flag first is true when the next key or value takes no
// comma: open() and key() set it, and each value or close() clears it. For example, open,
// key("id"), integer(5), key("n") gives {"id":5,"n": with exactly one comma.
struct Out
{
    std::string s;
    bool first = true;

    void sep()
    {
        if (!first)
            s += ',';
        first = false;
    }
    void key(const char* k)
    {
        sep();
        s += '"';
        s += k;
        s += "\":";
        first = true;   // the value that follows needs no comma
    }
    void open() { s += '{'; first = true; }
    void close() { s += '}'; first = false; }
    // Bytes that need no escape are copied in runs with one append each. Only control bytes, the
    // quote and the backslash are escaped, and bytes of 0x80 or more pass through as they are. For
    // a"b the loop appends a, then \", sets run to 2, and the final append adds b.
    void str(const unsigned char* p, int n)
    {
        sep();
        s += '"';
        int run = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            s.append(reinterpret_cast<const char*>(p + run), size_t(i - run));
            run = i + 1;
            switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            case '\b': s += "\\b"; break;
            case '\f': s += "\\f"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                s += buf;
            }
            }
        }
        s.append(reinterpret_cast<const char*>(p + run), size_t(n - run));
        s += '"';
        first = false;
    }
    // The longest long long, with its minus sign, is 20 characters, within the 24-byte buffer.
    void integer(long long v)
    {
        sep();
        char buf[24];
        s.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
        first = false;
    }
    // to_chars gives the shortest form that reads back to the same double. When that form has no
    // point or exponent, ".0" is added, so 12.0 prints as 12.0 rather than 12.
    void number(double v)
    {
        sep();
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        s.append(buf, size_t(end - buf));
        if (std::find_if(buf, end, [](char c) { return c == '.' || c == 'e'; }) == end)
            s += ".0";
        first = false;
    }
    void boolean(bool v)
    {
        sep();
        s += v ? "true" : "false";
        first = false;
    }
};

// Columns are found by name on the first row; every later row asks for them in the same order,
// so the k-th lookup of a row is the k-th index found then.
struct Row
{
    sqlite3_stmt* st;
    std::vector<std::string> names;
    // One index per lookup, in call order; mutable because col() is const yet fills it during the
    // first row.
    mutable std::vector<int> found;
    mutable size_t next = 0;
    mutable bool learning = true;

    explicit Row(sqlite3_stmt* s) : st(s)
    {
        for (int k = 0; k < sqlite3_column_count(st); ++k)
            names.emplace_back(sqlite3_column_name(st, k));
    }
    // A row after the first finds next above zero and stops learning. If the first row made 30
    // lookups, the second sets learning to false and next to 0, and its col() calls return
    // found[0] to found[29].
    void startRow() const
    {
        if (next > 0)
            learning = false;
        next = 0;
    }
    // While learning, the search does not stop at a match, so the last column with that name wins;
    // a missing name records -1. After learning, a row must make its lookups in the same order and
    // number as the first row, or indices go to the wrong columns.
    int col(const char* name) const
    {
        if (!learning)
            return found[next++];
        int idx = -1;
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == name)
                idx = int(k);
        found.push_back(idx);
        ++next;
        return idx;
    }
    bool null(int c) const { return sqlite3_column_type(st, c) == SQLITE_NULL; }
    long long i(int c) const { return sqlite3_column_int64(st, c); }
    double d(int c) const { return sqlite3_column_double(st, c); }
    void text(Out& o, int c) const { o.str(sqlite3_column_text(st, c), sqlite3_column_bytes(st, c)); }
    // A NULL column writes neither key nor value, so the field is left out of the object rather
    // than written as null.
    void optText(Out& o, const char* k, int c) const
    {
        if (!null(c)) {
            o.key(k);
            text(o, c);
        }
    }
    void optInt(Out& o, const char* k, int c) const
    {
        if (!null(c)) {
            o.key(k);
            o.integer(i(c));
        }
    }
    void optNum(Out& o, const char* k, int c) const
    {
        if (!null(c)) {
            o.key(k);
            o.number(d(c));
        }
    }
};

// Builds the nested vehicle object from the joined v_ columns of the current row.
void vehicleRef(Out& o, const Row& r)
{
    o.open();
    o.key("id"); o.integer(r.i(r.col("vehicle_id")));
    o.key("plate"); r.text(o, r.col("v_plate"));
    o.key("brand"); r.text(o, r.col("v_brand"));
    o.key("model"); r.text(o, r.col("v_model"));
    o.key("department"); r.text(o, r.col("v_department"));
    o.close();
}

void trip(Out& o, const Row& r)
{
    o.open();
    o.key("id"); o.integer(r.i(r.col("id")));
    o.key("vehicle"); vehicleRef(o, r);
    o.key("driver"); o.open();
    o.key("id"); o.integer(r.i(r.col("driver_id")));
    o.key("name"); r.text(o, r.col("d_name"));
    o.close();
    o.key("origin"); r.text(o, r.col("origin"));
    o.key("destination"); r.text(o, r.col("destination"));
    o.key("purpose"); r.text(o, r.col("purpose"));
    o.key("startKm"); o.integer(r.i(r.col("start_km")));
    o.key("estimatedDistanceKm"); o.number(r.d(r.col("estimated_distance_km")));
    r.optInt(o, "endKm", r.col("end_km"));
    // Both photo columns are looked up before either is used, so every row makes the same lookups
    // whatever its data holds.
    const int endPhoto = r.col("end_photo_url"), startPhoto = r.col("start_photo_url");
    // Uses the end photo when there is one, else the start photo; when both are NULL the key is
    // left out.
    r.optText(o, "odometerPhotoUrl", r.null(endPhoto) ? startPhoto : endPhoto);
    r.optText(o, "startOdometerPhotoUrl", startPhoto);
    r.optText(o, "endOdometerPhotoUrl", endPhoto);
    r.optText(o, "observations", r.col("observations"));
    r.optText(o, "startedAt", r.col("started_at"));
    r.optText(o, "finishedAt", r.col("finished_at"));
    r.optNum(o, "startLatitude", r.col("start_latitude"));
    r.optNum(o, "startLongitude", r.col("start_longitude"));
    r.optNum(o, "endLatitude", r.col("end_latitude"));
    r.optNum(o, "endLongitude", r.col("end_longitude"));
    r.optNum(o, "gpsDistanceKm", r.col("gps_distance_km"));
    o.key("status"); r.text(o, r.col("status"));
    // Any non-zero stored value counts as true.
    o.key("trackingActive"); o.boolean(r.i(r.col("tracking_active")) != 0);
    o.close();
}

void fuel(Out& o, const Row& r)
{
    o.open();
    o.key("id"); o.integer(r.i(r.col("id")));
    o.key("vehicle"); vehicleRef(o, r);
    r.optInt(o, "driverId", r.col("driver_id"));
    o.key("driverName"); r.text(o, r.col("driver_name"));
    o.key("odometerKm"); o.integer(r.i(r.col("odometer_km")));
    o.key("fuelType"); r.text(o, r.col("fuel_type"));
    const double liters = r.d(r.col("liters")), total = r.d(r.col("total_value"));
    o.key("liters"); o.number(liters);
    o.key("totalValue"); o.number(total);
    // The price is written only for positive litres, so there is no division by zero. It is
    // rounded to cents: 250.00 over 42 litres is 5.952…, times 100 is 595.2…, rounded to 595,
    // giving 5.95.
    if (liters > 0) {
        o.key("pricePerLiter");
        o.number(std::round(total / liters * 100.0) / 100.0);
    }
    o.key("status"); r.text(o, r.col("status"));
    r.optText(o, "invoiceFileUrl", r.col("invoice_file_url"));
    r.optText(o, "odometerPhotoUrl", r.col("odometer_photo_url"));
    r.optText(o, "nfceKey", r.col("nfce_key"));
    const int tank = r.col("v_tank_capacity_l");
    // False when the tank capacity is NULL or not positive. Otherwise 60 litres in a 55-litre tank
    // gives true.
    o.key("exceedsTankCapacity"); o.boolean(!r.null(tank) && r.d(tank) > 0 && liters > r.d(tank));
    r.optText(o, "createdAt", r.col("created_at"));
    r.optText(o, "reviewedAt", r.col("reviewed_at"));
    o.close();
}

// The count and page statements of one list and condition, prepared once.
struct ListStatements
{
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* rows = nullptr;
};

// Keeps the prepared pair for each list kind, join flag and condition in a static cache that is
// searched linearly, so each pair is prepared once and reused by every later call. The returned
// reference points into the vector, which a later insertion may move; answer copies the two
// pointers at once.
ListStatements& statements(sqlite3* db, bool trips, const std::string& condition, bool countJoins)
{
    static std::vector<std::pair<std::string, ListStatements>> cache;
    // For example, trips with joins and condition t.status = 'COMPLETED' gives key "tjt.status =
    // 'COMPLETED'", and fuel with no joins and no condition gives "f".
    const std::string key = std::string(trips ? "t" : "f") + (countJoins ? "j" : "") + condition;
    for (auto& [k, s] : cache)
        if (k == key)
            return s;
    // An empty condition becomes 1 = 1, so the WHERE clause is always well-formed. The condition
    // text is pasted into the SQL as given.
    const std::string where = " WHERE " + (condition.empty() ? std::string("1 = 1") : condition);
    const std::string joins = trips ? " JOIN vehicles v ON v.id = t.vehicle_id JOIN drivers d ON d.id = t.driver_id"
                                    : " JOIN vehicles v ON v.id = f.vehicle_id";
    ListStatements s;
    // Without countJoins the count reads the base table alone. A condition naming v. or d. columns
    // then fails to prepare, and prepare() ends the process.
    s.count = prepare(db, ((trips ? "SELECT COUNT(*) FROM trips t" : "SELECT COUNT(*) FROM fuel_records f")
                           + (countJoins ? joins : std::string()) + where).c_str());
    // Rows come newest first by id, with parameter 1 as LIMIT and parameter 2 as OFFSET.
    s.rows = prepare(db, ((trips ? std::string("SELECT t.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model,"
                                               " v.department AS v_department, d.name AS d_name FROM trips t")
                                 : std::string("SELECT f.*, v.plate AS v_plate, v.brand AS v_brand, v.model AS v_model,"
                                               " v.department AS v_department, v.tank_capacity_l AS v_tank_capacity_l"
                                               " FROM fuel_records f"))
                          + joins + where + (trips ? " ORDER BY t.id DESC" : " ORDER BY f.id DESC") + " LIMIT ? OFFSET ?")
                             .c_str());
    cache.emplace_back(key, s);
    return cache.back().second;
}

std::string answer(sqlite3* db, bool trips, int size, const std::string& condition = std::string(),
                   bool countJoins = false)
{
    const ListStatements& st = statements(db, trips, condition, countJoins);
    sqlite3_stmt* count = st.count;
    sqlite3_stmt* rows = st.rows;
    // The count query gives one row. The reset lets the cached statement run again on the next
    // call.
    sqlite3_step(count);
    const long long total = sqlite3_column_int64(count, 0);
    sqlite3_reset(count);

    Out content;
    // Reserves about 600 bytes per record for the array text.
    content.s.reserve(600 * size_t(size));
    content.s += '[';
    long long n = 0;
    // The offset is always 0, so the answer is always the first page.
    sqlite3_bind_int(rows, 1, size);
    sqlite3_bind_int(rows, 2, 0);
    // The Row is made afresh for each answer, so the column lookups are learned again on every
    // call.
    const Row r(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        r.startRow();
        // content.first starts true, so the first record has no comma before it; each later record
        // gets one.
        content.sep();
        trips ? trip(content, r) : fuel(content, r);
        content.first = false;
        ++n;
    }
    sqlite3_reset(rows);
    content.s += ']';

    // This rounds up: 2,500 rows at size 1,000 give 3 pages, and 0 rows give 0 pages. main keeps
    // size at 1 or more.
    const long long pages = (total + size - 1) / size;
    // The page fields are fixed for page 0: number 0 and first true, while last is true when there
    // is at most one page, including zero.
    std::string out = "{\"totalElements\":" + std::to_string(total) + ",\"totalPages\":" + std::to_string(pages)
        + ",\"size\":" + std::to_string(size) + ",\"number\":0,\"numberOfElements\":" + std::to_string(n)
        + ",\"first\":true,\"last\":" + (1 >= pages ? "true" : "false") + ",\"empty\":" + (n == 0 ? "true" : "false")
        + ",\"content\":";
    out += content.s;
    out += '}';
    return out;
}

// Runs the SQL, which may hold several statements. On any error it prints SQLite's message and
// exits with status 1.
void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", err);
        std::exit(1);
    }
}

// Vehicles with distinct plates and trips under way, each with a short trail of points.
void addFleet(sqlite3* db, int vehicles, int activeTrips)
{
    // All three inserts run in one transaction.
    exec(db, "BEGIN");
    // A recursive CTE counts k from 1 to vehicles. Plates are CRG plus k padded to five digits, so
    // k = 7 gives CRG00007, and the year runs from 2020 to 2024 by k % 5.
    exec(db, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(vehicles) + ")"
             " INSERT INTO vehicles (plate, brand, model, year, department, current_km, status, category, fuel,"
             " tank_capacity_l, created_at, updated_at)"
             " SELECT printf('CRG%05d', k), 'Fiat', 'Strada', 2020 + k % 5, 'Obras', 1000 * k, 'ACTIVE', 'Pickup',"
             " 'GASOLINA', 55, datetime('now'), datetime('now') FROM n");
    // Trip k takes the vehicle whose plate has number k. Its driver is the first one with an id of
    // at least the lowest id plus k % 50, so k = 53 takes the lowest id plus 3.
    exec(db, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(activeTrips) + ")"
             " INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km, started_at, status,"
             " tracking_active, created_at)"
             " SELECT (SELECT id FROM vehicles WHERE plate = printf('CRG%05d', k)),"
             " (SELECT d.id FROM drivers d WHERE d.id >= (SELECT MIN(id) FROM drivers) + k % 50 ORDER BY d.id LIMIT 1),"
             " 'Garagem', 'Centro', 'Outro', 1000 * k, datetime('now'), 'IN_PROGRESS', 1, datetime('now') FROM n");
    // Adds 20 points to every in-progress trip from 'Garagem', including any such trips already
    // there. Latitude steps by 0.001, and times run from 99 seconds ago (k = 1) to 80 seconds ago
    // (k = 20).
    exec(db, "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 20)"
             " INSERT INTO tracking_points (trip_id, latitude, longitude, speed_kmh, recorded_at)"
             " SELECT t.id, -22.9 + n.k * 0.001, -47.06, 40, datetime('now', printf('-%d seconds', 100 - n.k))"
             " FROM trips t, n WHERE t.status = 'IN_PROGRESS' AND t.origin = 'Garagem'");
    exec(db, "COMMIT");
}

} // namespace

#ifndef LIST_BASELINE_NO_MAIN
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DB trips|fuel [runs] [size] | DB --add-fleet VEHICLES ACTIVE_TRIPS\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    if (std::strcmp(argv[2], "--add-fleet") == 0) {
        // The defaults are 5,000 vehicles and 200 active trips.
        addFleet(db, argc > 3 ? std::atoi(argv[3]) : 5000, argc > 4 ? std::atoi(argv[4]) : 200);
        sqlite3_close(db);
        return 0;
    }
    // Any word other than trips selects the fuel list.
    const bool trips = std::strcmp(argv[2], "trips") == 0;
    // Runs and size are held to at least 1, so a non-number, which atoi reads as 0, becomes 1, and
    // the page count never divides by zero.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
    const int size = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1000;
    const std::string condition = argc > 5 ? argv[5] : "";
    std::vector<double> ms;
    size_t bytes = 0;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        // Statements are prepared inside the first timed run only, since later runs reuse the
        // cache.
        const std::string body = answer(db, trips, size, condition);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        bytes = body.size();
        // When LIST_BASELINE_DUMP is set, the first body goes to stderr for inspection.
        if (k == 0 && std::getenv("LIST_BASELINE_DUMP"))
            std::fwrite(body.data(), 1, body.size(), stderr);
    }
    std::sort(ms.begin(), ms.end());
    // For an even count this takes the upper middle: with 50 runs it is ms[25]. The bytes are
    // those of the last run.
    std::printf("%.2f %zu\n", ms[ms.size() / 2], bytes);
    sqlite3_close(db);
    return 0;
}
#endif
