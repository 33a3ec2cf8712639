/*
 * Computes fleet indicators for the admin dashboard routes and stores department budgets. Each
 * request resolves a Period from its query through askedPeriod. fleetFigures then builds one
 * VehicleFigures per vehicle row by running grouped SQL sums over that period's half-open [from,
 * to) text range, and the route handlers total, rank or filter those figures into JSON. Odometer
 * readings from fuel records and completed trips are merged per vehicle before km is set, so km
 * needs both queries to have run. The monthly series and the live counters read the tables
 * directly instead of going through fleetFigures.
 */
#include "domain.h"
#include "records.h"

#include <QRegularExpression>

#include <array>
#include <map>

namespace veloma::server {

// Figures of the indicator endpoints, all computed from the stored records:
// - Periods are calendar years of the server's local time ("this year" unless a year is asked), or
//   the days from `from` to `to` (ISO dates, both included) when either is given; a missing `from`
//   is the first day of `to`'s year, a missing `to` is today.
// - Fuel cost and litres: fuel records not rejected, dated by their creation.
// - Maintenance cost: actual cost of completed schedules, dated by completion.
// - Fines cost: fine amounts, dated by the fine.
// - Km driven by a vehicle: the spread of its odometer readings in the period (fuel records and
//   trips together: highest reading minus lowest).
// - Consumption (km/L): the odometer spread of the fuel records divided by the litres of every
//   refuelling but the first (the first fill was burnt before the period); needs two records.
//   The fleet figure is the sum of those distances over the sum of those litres.
// - Cost per km: (fuel + maintenance) divided by km driven, for vehicles that drove.
// - Utilisation: days (Monday to Saturday) with at least one trip started, divided by the working
//   days from the first trip of the fleet in that year up to today (or the year's end), in percent.
// - Overdue maintenance: vehicles not inactive whose odometer reached their next maintenance mark.
// - Expired documents: expiry date before today; expiring: today up to 30 days ahead.

namespace {

// A half-open span of ISO date text that SQL compares against stored timestamp text, plus the
// working days that utilisation divides by.
struct Period
{
    QString from;   // inclusive, ISO text
    QString to;     // exclusive
    // Working days from the fleet's first trip in the span up to today or the span's last day,
    // whichever is earlier. It stays 0 when no trip started in the span or the first one is after
    // today.
    int elapsedDays = 0;
};

int workingDays(const QDate& from, const QDate& to)   // Monday to Saturday, both ends included
{
    int n = 0;
    // Walks the span one day at a time; for example, Monday the 1st to Sunday the 14th counts 12.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (d.dayOfWeek() != 7)
            ++n;
    }
    return n;
}

Period dayPeriod(Db& db, const QDate& fromDay, const QDate& lastDay, const QDate& today)
{
    Period p;
    p.from = isoDate(fromDay);
    // The end is the day after lastDay, so timestamps anywhere on lastDay, such as
    // 2024-03-10T18:00, still compare below 2024-03-11.
    p.to = isoDate(lastDay.addDays(1));
    // Only the earliest trip start in the span matters. Utilisation counts days from that start
    // rather than from the span's first day, so a fleet whose trips begin in March isn't measured
    // against January and February.
    const auto first = db.one(QStringLiteral("SELECT MIN(started_at) AS first FROM trips WHERE started_at >= ? AND started_at < ?"),
                              {p.from, p.to});
    const auto firstDay = first && !first->isNull("first") ? parseDate(first->s("first")) : std::nullopt;
    const QDate last = std::min(today, lastDay);
    if (firstDay && *firstDay <= last)
        p.elapsedDays = workingDays(*firstDay, last);
    return p;
}

Period yearPeriod(Db& db, int year, const QDate& today)
{
    return dayPeriod(db, QDate(year, 1, 1), QDate(year, 12, 31), today);
}

// Per-vehicle totals for one Period. Money and litres are sums, km and consumptionKm are odometer
// differences, tripDays counts distinct start dates and trips counts completed trips.
struct VehicleFigures
{
    qint64 id = 0;
    QString plate, model, brand, department, status;
    double fuelCost = 0, liters = 0, maintenanceCost = 0, finesCost = 0;
    qint64 km = 0;
    qint64 consumptionKm = 0;       // odometer spread of the fuel records
    double consumptionLiters = 0;   // litres of those records but the first
    qint64 tripDays = 0;
    qint64 trips = 0;
};

// Starts from every vehicle row, so vehicles with no activity still appear with zeros. Rows of the
// activity queries whose vehicle_id has no vehicle row are dropped. The map is ordered by id,
// which is the tie order the callers' stable sorts keep.
std::map<qint64, VehicleFigures> fleetFigures(Db& db, const Period& p)
{
    std::map<qint64, VehicleFigures> out;
    for (const Row& v : db.rows(QStringLiteral("SELECT id, plate, model, brand, department, status FROM vehicles"))) {
        VehicleFigures f;
        f.id = v.i("id");
        f.plate = v.s("plate");
        f.model = v.s("model");
        f.brand = v.s("brand");
        f.department = v.s("department");
        f.status = v.s("status");
        out[f.id] = f;
    }
    // Runs one grouped query bound to the period and hands each row to apply for its vehicle.
    // Every query passed here needs two placeholders, from then to, and a vehicle_id column.
    auto each = [&](const QString& sql, auto apply) {
        for (const Row& row : db.rows(sql, {p.from, p.to})) {
            auto it = out.find(row.i("vehicle_id"));
            if (it != out.end())
                apply(it->second, row);
        }
    };
    each(QStringLiteral("SELECT vehicle_id, SUM(total_value) AS cost, SUM(liters) AS liters FROM fuel_records"
                        " WHERE status <> 'REJECTED' AND created_at >= ? AND created_at < ? GROUP BY vehicle_id"),
         [](VehicleFigures& f, const Row& r) { f.fuelCost = r.d("cost"); f.liters = r.d("liters"); });
    each(QStringLiteral("SELECT vehicle_id, SUM(actual_cost) AS cost FROM schedules WHERE status = 'DONE'"
                        " AND completed_at >= ? AND completed_at < ? GROUP BY vehicle_id"),
         [](VehicleFigures& f, const Row& r) { f.maintenanceCost = r.d("cost"); });
    each(QStringLiteral("SELECT vehicle_id, SUM(amount) AS cost FROM fines WHERE fine_date >= ? AND fine_date < ?"
                        " GROUP BY vehicle_id"),
         [](VehicleFigures& f, const Row& r) { f.finesCost = r.d("cost"); });
    // Kept apart from out so that fuel readings and trip readings can widen the same range before
    // km is taken; a vehicle with no reading keeps km 0.
    std::map<qint64, std::pair<qint64, qint64>> spread;   // lowest and highest odometer reading
    auto widen = [&spread](qint64 vehicle, qint64 lo, qint64 hi) {
        // try_emplace seeds the range with the first reading; later readings only stretch it.
        auto [it, fresh] = spread.try_emplace(vehicle, lo, hi);
        if (!fresh) {
            it->second.first = std::min(it->second.first, lo);
            it->second.second = std::max(it->second.second, hi);
        }
    };
    {
        qint64 current = -1;
        qint64 firstOdo = 0;
        // Ordered by vehicle and then reading, so each vehicle's rows are contiguous and its first
        // row is its lowest reading, which the loop treats as the starting fill.
        for (const Row& row : db.rows(QStringLiteral("SELECT vehicle_id, odometer_km, liters FROM fuel_records"
                                                     " WHERE status <> 'REJECTED' AND created_at >= ? AND created_at < ?"
                                                     " ORDER BY vehicle_id, odometer_km, id"),
                                      {p.from, p.to})) {
            const qint64 vehicle = row.i("vehicle_id");
            const qint64 odo = row.i("odometer_km");
            // Every fuel reading counts toward km, including the first fill that consumption
            // leaves out.
            widen(vehicle, odo, odo);
            auto it = out.find(vehicle);
            if (it == out.end())
                continue;
            // The first row of a vehicle only marks the starting reading, because its litres were
            // burnt before the period. For example, readings 1000 (40 L), 1400 (35 L) and 1800 (30
            // L) give 800 km over 65 L, about 12.3 km/L.
            if (vehicle != current) {
                current = vehicle;
                firstOdo = odo;
                continue;
            }
            // Reassigned on every later row, so it ends as the last reading minus the first. With
            // a single record it stays 0, and the vehicle has no consumption.
            it->second.consumptionKm = odo - firstOdo;
            it->second.consumptionLiters += row.d("liters");
        }
    }
    // Completed trips are dated by their finishing time; their lowest start reading and highest
    // end reading join the fuel readings in the spread.
    each(QStringLiteral("SELECT vehicle_id, MIN(start_km) AS lo, MAX(end_km) AS hi, COUNT(*) AS trips FROM trips"
                        " WHERE status = 'COMPLETED' AND finished_at >= ? AND finished_at < ? GROUP BY vehicle_id"),
         [&widen](VehicleFigures& f, const Row& r) {
             f.trips = r.i("trips");
             widen(f.id, r.i("lo"), r.i("hi"));
         });
    // Counts distinct calendar dates taken from the first ten characters of started_at, whatever
    // the trip status, so several trips on one day count once.
    each(QStringLiteral("SELECT vehicle_id, COUNT(DISTINCT substr(started_at, 1, 10)) AS days FROM trips"
                        " WHERE started_at >= ? AND started_at < ? GROUP BY vehicle_id"),
         [](VehicleFigures& f, const Row& r) { f.tripDays = r.i("days"); });
    // For example, fuel readings 1000 and 1800 plus a trip from 900 to 1900 give a range of 900 to
    // 1900, so km is 1000.
    for (auto& [id, f] : out) {
        if (const auto it = spread.find(id); it != spread.end())
            f.km = it->second.second - it->second.first;
    }
    return out;
}

double utilizationPct(const VehicleFigures& f, const Period& p)
{
    // Capped at 100, and 0 when the span has no working days; for example, 40 trip days over 250
    // working days gives 16.0.
    return p.elapsedDays > 0 ? round1(std::min(100.0, 100.0 * double(f.tripDays) / p.elapsedDays)) : 0.0;
}

qint64 overdueVehicles(Db& db)
{
    // Counts vehicles at or past their next maintenance mark (last_maintenance_km plus
    // maintenance_interval_km), leaving out inactive ones; used by both the dashboard and the
    // executive KPIs.
    return db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles WHERE status <> 'INACTIVE'"
                                       " AND current_km >= last_maintenance_km + maintenance_interval_km"));
}

int askedYear(const Request& req)
{
    // Without a year parameter, the request's current year is used.
    const auto y = req.queryInt(QStringLiteral("year"));
    if (!y)
        return req.now.date().year();
    if (*y < 2000 || *y > 2100)
        fail(400, QStringLiteral("Ano invalido"));
    return int(*y);
}

std::optional<QDate> askedDay(const Request& req, const char* key)
{
    // A missing or blank parameter means no bound. Anything else must be exactly a YYYY-MM-DD date
    // that parseDate accepts, within 2000 to 2100, or the request fails with 422.
    const QString text = req.queryValue(QLatin1String(key)).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const auto day = dateOnly.match(text).hasMatch() ? parseDate(text) : std::nullopt;
    if (!day || day->year() < 2000 || day->year() > 2100)
        fail(422, QStringLiteral("Filtro %1 invalido: use a data AAAA-MM-DD").arg(QLatin1String(key)));
    return day;
}

// The days asked with from/to, or none when neither is given.
std::optional<std::pair<QDate, QDate>> askedDays(const Request& req)
{
    const auto from = askedDay(req, "from");
    const auto to = askedDay(req, "to");
    if (!from && !to)
        return std::nullopt;
    // For example, to=2024-03-10 alone gives 2024-01-01 to 2024-03-10, while from alone runs to
    // today.
    const QDate last = to.value_or(req.now.date());
    const QDate first = from.value_or(QDate(last.year(), 1, 1));
    // Equal days are allowed and give a one-day span.
    if (first > last)
        fail(422, QStringLiteral("Periodo invalido: a data inicial (from) e posterior a final (to)"));
    return std::pair{first, last};
}

Period askedPeriod(Db& db, const Request& req)
{
    const QDate today = req.now.date();
    // Explicit days take precedence, and a year parameter is then ignored.
    if (const auto days = askedDays(req))
        return dayPeriod(db, days->first, days->second, today);
    return yearPeriod(db, askedYear(req), today);
}

// Months shown by the monthly costs: those of the asked days (at most the last 36), or the last 12.
std::pair<QDate, int> monthRange(const Request& req)
{
    const QDate today = req.now.date();
    if (const auto days = askedDays(req)) {
        const QDate first(days->first.year(), days->first.month(), 1);
        const QDate last(days->second.year(), days->second.month(), 1);
        // Inclusive month count; for example, 2021-01-15 to 2024-06-03 gives (2024 - 2021) * 12 +
        // 6 - 1 + 1 = 42.
        const int count = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
        constexpr int kMostMonths = 36;
        // Over the cap, the range keeps the newest months: for the 42 above it starts 35 months
        // before 2024-06, at 2021-07, and shows 36.
        return count > kMostMonths ? std::pair{last.addMonths(1 - kMostMonths), kMostMonths} : std::pair{first, count};
    }
    // The current month and the 11 before it; for example, in 2024-05 this starts at 2023-06.
    return {QDate(today.year(), today.month(), 1).addMonths(-11), 12};
}

} // namespace

void registerDashboardRoutes(Router& r, Services& s)
{
    // Builds the whole dashboard in one response: period totals from fleetFigures, live counters
    // from direct queries, the monthly series, department and vehicle rankings, and
    // overdue-maintenance alerts.
    r.get(QStringLiteral("/api/dashboard"), Allow::Admin, [&s](Request& req) {
        const QDate today = req.now.date();
        const Period period = askedPeriod(s.db, req);
        const auto figures = fleetFigures(s.db, period);

        double fuel = 0, consumptionLiters = 0, maintenance = 0, fines = 0;
        qint64 km = 0;
        qint64 consumptionKm = 0;
        std::map<QString, Json> departments;
        std::vector<const VehicleFigures*> ranking;
        for (const auto& [id, f] : figures) {
            fuel += f.fuelCost;
            consumptionKm += f.consumptionKm;
            consumptionLiters += f.consumptionLiters;
            maintenance += f.maintenanceCost;
            fines += f.finesCost;
            km += f.km;
            // Vehicles without a department are grouped under one shared name instead of an empty
            // key.
            const QString dept = f.department.isEmpty() ? QStringLiteral("Indefinido") : f.department;
            Json& d = departments[dept];
            // A default-constructed Json is null, so the first vehicle of a department seeds its
            // object with zeros before the sums below.
            if (d.is_null())
                d = Json{{"department", str(dept)}, {"totalFuelCost", 0.0}, {"totalMaintenanceCost", 0.0},
                         {"vehicleCount", 0}};
            d["totalFuelCost"] = d["totalFuelCost"].get<double>() + f.fuelCost;
            d["totalMaintenanceCost"] = d["totalMaintenanceCost"].get<double>() + f.maintenanceCost;
            d["vehicleCount"] = d["vehicleCount"].get<int>() + 1;
            // Pointers into figures stay valid because the map isn't changed after this loop.
            ranking.push_back(&f);
        }

        Json out = Json::object();
        // Counters from here on reflect current state and aren't limited to the period.
        out["activeVehicles"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles WHERE status = 'ACTIVE'"));
        out["openTrips"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE status IN ('OPEN', 'IN_PROGRESS')"));
        out["pendingFuelRecords"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fuel_records WHERE status = 'PENDING'"));
        const qint64 overdue = overdueVehicles(s.db);
        out["overdueMaintenance"] = overdue;
        // Documents already expired as of today, whatever the period.
        out["expiredDocuments"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents WHERE expiry_date < ?"),
                                                 {isoDate(today)});
        out["totalFuelCost"] = round2(fuel);
        out["totalMaintenanceCost"] = round2(maintenance);
        // Fleet km/L is the sum of distances over the sum of litres, not an average of per-vehicle
        // ratios, so vehicles that used more fuel weigh more.
        out["avgConsumption"] = consumptionLiters > 0 ? round1(double(consumptionKm) / consumptionLiters) : 0.0;

        Json monthly = Json::array();
        const auto [firstMonth, monthCount] = monthRange(req);
        // Slots 0, 1 and 2 hold the fuel, maintenance and fines cost of a month, keyed by yyyy-MM:
        // the same seven characters the queries cut from ISO timestamps.
        std::map<QString, std::array<double, 3>> byMonth;
        // Whole months; with asked days, cut to those days at both ends.
        const bool daysAsked = askedDays(req).has_value();
        // Without asked days, the series covers whole months and ignores a year parameter. With
        // asked days, it uses the exact period bounds, so its first and last months may be
        // partial. Months returned outside the shown range are never read.
        const QString from = daysAsked ? period.from : isoDate(firstMonth);
        const QString to = daysAsked ? period.to : isoDate(firstMonth.addMonths(monthCount));
        auto addMonthly = [&](const QString& sql, int slot) {
            for (const Row& row : s.db.rows(sql, {from, to}))
                byMonth[row.s("ym")][size_t(slot)] = row.d("cost");
        };
        addMonthly(QStringLiteral("SELECT substr(created_at, 1, 7) AS ym, SUM(total_value) AS cost FROM fuel_records"
                                  " WHERE status <> 'REJECTED' AND created_at >= ? AND created_at < ? GROUP BY ym"), 0);
        addMonthly(QStringLiteral("SELECT substr(completed_at, 1, 7) AS ym, SUM(actual_cost) AS cost FROM schedules"
                                  " WHERE status = 'DONE' AND completed_at >= ? AND completed_at < ? GROUP BY ym"), 1);
        addMonthly(QStringLiteral("SELECT substr(fine_date, 1, 7) AS ym, SUM(amount) AS cost FROM fines"
                                  " WHERE fine_date >= ? AND fine_date < ? GROUP BY ym"), 2);
        for (int i = 0; i < monthCount; ++i) {
            const QDate m = firstMonth.addMonths(i);
            // operator[] yields zeros for months with no rows, so every shown month appears even
            // when it has no costs.
            const auto costs = byMonth[m.toString(QStringLiteral("yyyy-MM"))];
            monthly.push_back(Json{{"month", m.month()}, {"year", m.year()}, {"fuelCost", round2(costs[0])},
                                   {"maintenanceCost", round2(costs[1])}, {"finesCost", round2(costs[2])}});
        }
        out["monthlyCosts"] = std::move(monthly);

        Json depts = Json::array();
        // Rounded only after all vehicles are added, so the sums don't accumulate rounding.
        for (auto& [name, d] : departments) {
            d["totalFuelCost"] = round2(d["totalFuelCost"].get<double>());
            d["totalMaintenanceCost"] = round2(d["totalMaintenanceCost"].get<double>());
            depts.push_back(d);
        }
        // departments is ordered by name, so this stable sort leaves departments with equal fuel
        // cost in name order.
        std::stable_sort(depts.begin(), depts.end(), [](const Json& a, const Json& b) {
            return a["totalFuelCost"].get<double>() > b["totalFuelCost"].get<double>();
        });
        out["departmentComparison"] = std::move(depts);

        // Highest total cost first, with ties kept in vehicle id order; only the first ten are
        // returned.
        std::stable_sort(ranking.begin(), ranking.end(), [](const VehicleFigures* a, const VehicleFigures* b) {
            return a->fuelCost + a->maintenanceCost + a->finesCost > b->fuelCost + b->maintenanceCost + b->finesCost;
        });
        Json rank = Json::array();
        for (size_t i = 0; i < ranking.size() && i < 10; ++i) {
            const VehicleFigures& f = *ranking[i];
            rank.push_back(Json{{"vehicleId", f.id}, {"plate", str(f.plate)}, {"model", str(f.model)},
                                {"department", str(f.department)},
                                {"totalCost", round2(f.fuelCost + f.maintenanceCost + f.finesCost)},
                                {"fuelCost", round2(f.fuelCost)}, {"maintenanceCost", round2(f.maintenanceCost)},
                                {"finesCost", round2(f.finesCost)}});
        }
        out["vehicleRanking"] = std::move(rank);

        out["totalVehicles"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles"));
        out["totalDrivers"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM drivers WHERE active = 1"));
        out["totalFuelRecords"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fuel_records"));
        // Counts vehicles up to 500 km short of their mark as well as overdue ones; for example,
        // last 10000, interval 10000 and current 19600 give 20100 >= 20000, so that vehicle
        // counts.
        out["totalMaintenanceAlerts"] = s.db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM vehicles WHERE status <> 'INACTIVE'"
                           " AND current_km + 500 >= last_maintenance_km + maintenance_interval_km"));
        out["totalTrips"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips"));
        out["totalFinesCost"] = round2(fines);
        // Sum of every vehicle's odometer spread in the period.
        out["totalKmDriven"] = km;
        Json alerts = Json::array();
        // Only vehicles already at or past the mark produce an alert, in plate order, under the
        // same condition as overdueVehicles.
        for (const Row& v : s.db.rows(QStringLiteral("SELECT id, plate, current_km, last_maintenance_km + maintenance_interval_km"
                                                     " AS next_km FROM vehicles WHERE status <> 'INACTIVE'"
                                                     " AND current_km >= last_maintenance_km + maintenance_interval_km"
                                                     " ORDER BY plate"))) {
            alerts.push_back(Json{{"type", "MAINTENANCE_OVERDUE"}, {"vehicleId", v.i("id")}, {"plate", str(v.s("plate"))},
                                  {"message", str(QStringLiteral("%1: revisao vencida (%2 km, prevista %3 km)")
                                                      .arg(v.s("plate")).arg(v.i("current_km")).arg(v.i("next_km")))}});
        }
        out["criticalAlerts"] = std::move(alerts);
        return Response::json(out);
    });

    // Cost here is fuel plus maintenance only; fines are left out, unlike the KPI cost per km.
    r.get(QStringLiteral("/api/dashboard/cost-per-km"), Allow::Admin, [&s](Request& req) {
        const Period p = askedPeriod(s.db, req);
        std::vector<Json> rows;
        for (const auto& [id, f] : fleetFigures(s.db, p)) {
            // Vehicles with no odometer spread are skipped, so there is no division by zero.
            if (f.km <= 0)
                continue;
            const double cost = f.fuelCost + f.maintenanceCost;
            rows.push_back(Json{{"vehicleId", f.id}, {"plate", str(f.plate)}, {"model", str(f.model)},
                                {"department", str(f.department)}, {"totalCost", round2(cost)}, {"totalKm", f.km},
                                {"costPerKm", round2(cost / double(f.km))}});
        }
        // Most expensive per km first; ties keep vehicle id order.
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            return a["costPerKm"].get<double>() > b["costPerKm"].get<double>();
        });
        return Response::json(Json(rows));
    });

    r.get(QStringLiteral("/api/dashboard/consumption"), Allow::Admin, [&s](Request& req) {
        const Period p = askedPeriod(s.db, req);
        std::vector<Json> rows;
        for (const auto& [id, f] : fleetFigures(s.db, p)) {
            // Needs at least two fuel records with different readings, and some litres after the
            // first fill.
            if (f.consumptionKm <= 0 || f.consumptionLiters <= 0)
                continue;
            rows.push_back(Json{{"vehicleId", f.id}, {"plate", str(f.plate)}, {"model", str(f.model)},
                                {"department", str(f.department)}, {"totalKm", f.consumptionKm},
                                {"totalLiters", round2(f.consumptionLiters)},
                                {"kmPerLiter", round2(double(f.consumptionKm) / f.consumptionLiters)}});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            return a["kmPerLiter"].get<double>() > b["kmPerLiter"].get<double>();
        });
        return Response::json(Json(rows));
    });

    r.get(QStringLiteral("/api/dashboard/utilization"), Allow::Admin, [&s](Request& req) {
        const Period p = askedPeriod(s.db, req);
        std::vector<Json> rows;
        for (const auto& [id, f] : fleetFigures(s.db, p)) {
            // Inactive vehicles are listed only if they still started trips in the period.
            if (f.status == QLatin1String("INACTIVE") && f.tripDays == 0)
                continue;
            rows.push_back(Json{{"vehicleId", f.id}, {"plate", str(f.plate)}, {"model", str(f.model)},
                                {"department", str(f.department)}, {"tripDays", f.tripDays},
                                {"availableDays", p.elapsedDays}, {"utilizationPct", utilizationPct(f, p)}});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            return a["utilizationPct"].get<double>() > b["utilizationPct"].get<double>();
        });
        return Response::json(Json(rows));
    });

    // Always the current calendar year to date; query parameters aren't read.
    r.get(QStringLiteral("/api/v1/executive-dashboard/kpi"), Allow::Admin, [&s](Request& req) {
        const QDate today = req.now.date();
        const Period p = yearPeriod(s.db, today.year(), today);
        double cost = 0;
        qint64 km = 0;
        qint64 trips = 0;
        double utilSum = 0;
        int utilCount = 0;
        for (const auto& [id, f] : fleetFigures(s.db, p)) {
            cost += f.fuelCost + f.maintenanceCost + f.finesCost;
            km += f.km;
            trips += f.trips;
            if (f.status != QLatin1String("INACTIVE")) {
                // Fleet utilisation is the plain mean of each non-inactive vehicle's already
                // rounded percentage.
                utilSum += utilizationPct(f, p);
                ++utilCount;
            }
        }
        Json out = Json::object();
        out["totalVehicles"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles"));
        out["activeVehicles"] = s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles WHERE status = 'ACTIVE'"));
        out["fleetUtilizationPct"] = utilCount > 0 ? round1(utilSum / utilCount) : 0.0;
        out["totalCostYtd"] = round2(cost);
        out["totalKmYtd"] = km;
        // Unlike the cost-per-km route, this cost includes fines.
        out["costPerKmYtd"] = km > 0 ? round2(cost / double(km)) : 0.0;
        out["totalTripsYtd"] = trips;
        out["pendingInspections"] = s.db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM inspections WHERE status IN ('PENDING', 'IN_PROGRESS')"));
        // Both ends are inclusive: from today to 30 days ahead.
        out["expiringDocuments"] = s.db.scalarInt(
            QStringLiteral("SELECT COUNT(*) FROM documents WHERE expiry_date >= ? AND expiry_date <= ?"),
            {isoDate(today), isoDate(today.addDays(30))});
        // Compliance checks still open: expired documents, unpaid fines and overdue maintenance.
        out["pendingComplianceChecks"] =
            s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents WHERE expiry_date < ?"), {isoDate(today)})
            + s.db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fines WHERE paid = 0")) + overdueVehicles(s.db);
        return Response::json(out);
    });

    r.get(QStringLiteral("/api/budgets"), Allow::Admin, [&s](Request& req) {
        Json list = Json::array();
        // Budgets of the asked year (the current year by default), ordered by department.
        for (const Row& row : s.db.rows(QStringLiteral("SELECT * FROM budgets WHERE year = ? ORDER BY department"),
                                        {askedYear(req)}))
            list.push_back(budgetJson(row));
        return Response::json(list);
    });

    // One budget per department and year: saving again replaces the amount.
    r.post(QStringLiteral("/api/budgets"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        // Trimmed before the lookup, so surrounding spaces don't create a second budget for the
        // same department.
        const QString department = body.reqText("department").trimmed();
        if (department.isEmpty())
            fail(422, QStringLiteral("Informe a secretaria"));
        const qint64 year = body.reqInt("year");
        if (year < 2000 || year > 2100)
            fail(422, QStringLiteral("Ano invalido"));
        const double amount = body.reqNumber("monthlyBudget");
        // Zero is accepted.
        if (amount < 0)
            fail(422, QStringLiteral("Orcamento nao pode ser negativo"));
        // Matched by exact department text and year: a hit updates that row, otherwise a new row
        // is inserted.
        const auto existing = s.db.one(QStringLiteral("SELECT id FROM budgets WHERE department = ? AND year = ?"),
                                       {department, year});
        qint64 id = 0;
        if (existing) {
            id = existing->i("id");
            s.db.exec(QStringLiteral("UPDATE budgets SET monthly_budget = ? WHERE id = ?"), {amount, id});
        } else {
            id = s.db.insert(QStringLiteral("INSERT INTO budgets (department, year, monthly_budget) VALUES (?, ?, ?)"),
                             {department, year, amount});
        }
        // The audit entry records whether the budget was created or replaced, with the amount at
        // two decimals.
        audit(s.db, req, existing ? QStringLiteral("UPDATE") : QStringLiteral("CREATE"), QStringLiteral("BUDGET"), id,
              QStringLiteral("Orcamento de %1 em %2: R$ %3").arg(department).arg(year).arg(amount, 0, 'f', 2));
        // Returns the stored row, with 200 when it was replaced and 201 when it was created.
        return Response::json(budgetJson(*s.db.one(QStringLiteral("SELECT * FROM budgets WHERE id = ?"), {id})),
                              existing ? 200 : 201);
    });
}

} // namespace veloma::server
