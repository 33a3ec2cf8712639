/*
 * Parses bulk sizes and writes a large synthetic history straight into the database: vehicles and
 * drivers first, then trips and fuel records spread over five years. seedBulk works inside one
 * transaction, with a random generator seeded from the sizes, so the same sizes replay the same
 * random stream. Vehicles and drivers are inserted and then read back, because trips and fuel
 * records draw from every vehicle that is not inactive and from the new drivers, or from the
 * stored active drivers when none are added. Moments are drawn in sorted order so that record ids
 * rise with time. A per-day offset cache turns epochs into text without a zone lookup for each
 * row.
 */
#include "seed.h"

#include "domain.h"
#include "fleet_server.h"
#include "gazetteer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace veloma::server {

namespace {

// The span shared by sortedMoments and odometerAt: a moment this many seconds before now maps to
// an odometer reading of zero.
constexpr qint64 kHistorySeconds = qint64(5) * 365 * 24 * 3600;   // five years of history

const QStringList kBrands = {QStringLiteral("Fiat"), QStringLiteral("Volkswagen"), QStringLiteral("Chevrolet"),
                             QStringLiteral("Renault"), QStringLiteral("Toyota")};
const QStringList kModels = {QStringLiteral("Strada"), QStringLiteral("Gol"), QStringLiteral("Onix"),
                             QStringLiteral("Kwid"), QStringLiteral("Hilux")};
const QStringList kDepartments = {QStringLiteral("Obras"), QStringLiteral("Saude"), QStringLiteral("Educacao"),
                                  QStringLiteral("Administracao"), QStringLiteral("Assistencia Social")};
const QStringList kFirstNames = {QStringLiteral("Ana"), QStringLiteral("Joao"), QStringLiteral("Marcia"),
                                 QStringLiteral("Jose"), QStringLiteral("Lucia"), QStringLiteral("Antonio"),
                                 QStringLiteral("Conceicao"), QStringLiteral("Sebastiao"), QStringLiteral("Patricia"),
                                 QStringLiteral("Helio")};
const QStringList kFuelTypes = {QStringLiteral("GASOLINA"), QStringLiteral("DIESEL"), QStringLiteral("ETANOL")};
// Prices per litre in the order of kFuelTypes, so index 0 is GASOLINA, 1 DIESEL and 2 ETANOL; the
// fuel loop uses one drawn index for both the type and its price.
const double kFuelPrices[] = {5.89, 6.09, 3.99};

// Sorted moments over the history, so that ids follow time as they do when records are created
// as things happen.
std::vector<qint64> sortedMoments(QRandomGenerator& rng, qint64 nowEpoch, int n)
{
    // A negative count yields an empty vector. Each moment lies in (nowEpoch - kHistorySeconds,
    // nowEpoch], because generateDouble is in [0, 1). After sorting, a higher index is a newer
    // moment, and the trip loop relies on this to make its last trips the ones still under way.
    std::vector<qint64> out(size_t(std::max(0, n)));
    for (qint64& t : out)
        t = nowEpoch - qint64(rng.generateDouble() * double(kHistorySeconds));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Accepts either a bare integer, which sets drivers, trips and fuel and leaves vehicles at 0, or
// comma-separated key=value parts, where keys not given stay 0. For example
// "vehicles=10,trips=500" gives 10 vehicles, 0 drivers, 500 trips and 0 fuel records. A negative
// value, an unknown key or a part without exactly one '=' fails, and the message goes to error
// when one is given. Text made only of commas yields all zeros.
std::optional<BulkSizes> parseBulkSizes(const QString& text, QString* error)
{
    auto failed = [error](const QString& why) -> std::optional<BulkSizes> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    BulkSizes sizes;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok) {
        if (n < 0)
            return failed(QStringLiteral("--seed-bulk expects a number or sizes such as trips=200000,fuel=100000"));
        sizes.drivers = sizes.trips = sizes.fuel = n;
        return sizes;
    }
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        // When the part does not split into exactly two pieces, as with "trips" or "a=1=2", the
        // comma expression clears ok so the check below rejects it. ok left over from the
        // whole-text parse is overwritten here on every part.
        const int value = kv.size() == 2 ? kv.at(1).trimmed().toInt(&ok) : (ok = false, 0);
        if (!ok || value < 0)
            return failed(QStringLiteral("--seed-bulk: bad size \"%1\"").arg(part));
        const QString key = kv.at(0).trimmed();
        if (key == QLatin1String("vehicles"))
            sizes.vehicles = value;
        else if (key == QLatin1String("drivers"))
            sizes.drivers = value;
        else if (key == QLatin1String("trips"))
            sizes.trips = value;
        else if (key == QLatin1String("fuel"))
            sizes.fuel = value;
        else
            return failed(QStringLiteral("--seed-bulk: unknown size \"%1\" (vehicles, drivers, trips, fuel)").arg(key));
    }
    return sizes;
}

// A negative n is raised to 0, and with all sizes at 0 the other overload returns true without
// touching the database.
bool seedBulk(FleetServer& server, int n, QString* error)
{
    BulkSizes sizes;
    sizes.drivers = sizes.trips = sizes.fuel = std::max(0, n);
    return seedBulk(server, sizes, error);
}

bool seedBulk(FleetServer& server, const BulkSizes& sizes, QString* error)
{
    // Nothing to add, so return before opening a transaction or preparing any statement.
    if (sizes.vehicles + sizes.drivers + sizes.trips + sizes.fuel <= 0)
        return true;
    try {
        Db& db = server.db();
        Transaction tx(db);
        // The seed depends only on the sizes. For example, vehicles=0 and drivers=trips=fuel=100
        // give 4242 + 0 + 500 + 300 + 100 = 5142.
        QRandomGenerator rng(4242 + quint32(sizes.vehicles * 7 + sizes.drivers * 5 + sizes.trips * 3 + sizes.fuel));
        const QDateTime now = server.now();
        const QString nowText = isoDateTime(now);
        const qint64 nowEpoch = now.toSecsSinceEpoch();
        // Moments as the server writes them, with the zone's offset looked up once per day (a day whose
        // offset changes is written moment by moment): the zone lookups otherwise dominate the seeding.
        std::unordered_map<qint64, std::optional<int>> dayOffsets;
        // Keyed by the UTC day, epoch / 86400. The service zone's offset is sampled at the first
        // and the last second of that day. When both match, the offset is cached and the text is
        // built by shifting the epoch and appending the offset: an offset of -10800 gives 180
        // minutes and the suffix "-03:00". A day with two different offsets is cached as empty,
        // and every moment of that day goes through isoDateTime.
        auto at = [&dayOffsets](qint64 epoch) {
            const qint64 day = epoch / 86400;
            auto it = dayOffsets.find(day);
            if (it == dayOffsets.end()) {
                const int first = inServiceZone(QDateTime::fromSecsSinceEpoch(day * 86400)).offsetFromUtc();
                const int last = inServiceZone(QDateTime::fromSecsSinceEpoch(day * 86400 + 86399)).offsetFromUtc();
                it = dayOffsets.emplace(day, first == last ? std::optional<int>(first) : std::nullopt).first;
            }
            if (!it->second)
                return isoDateTime(QDateTime::fromSecsSinceEpoch(epoch));
            const int offset = *it->second;
            const int minutes = std::abs(offset) / 60;
            // Shifting by the offset and then printing as UTC yields the local wall-clock time
            // without a second zone conversion.
            return QDateTime::fromSecsSinceEpoch(epoch + offset, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                + QStringLiteral("%1%2:%3")
                      .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        };

        // Existing rows are counted so that plate and name numbering continue after them; a second
        // bulk run keeps k growing instead of starting again at 1.
        const qint64 vehicleBase = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles"));
        Statement addVehicle = db.prepare(
            QStringLiteral("INSERT INTO vehicles (plate, brand, model, year, department, current_km, status, category, fuel,"
                           " tank_capacity_l, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'ACTIVE', 'Passeio', ?, 55, ?, ?)"),
            true);
        for (int i = 0; i < sizes.vehicles; ++i) {
            const qint64 k = vehicleBase + i + 1;
            // Two letters come from k and one is random. The four digits are k % 1000 times ten
            // plus a random digit. For k = 27001: k / 26000 % 26 = 1 gives 'B', k / 1000 % 26 = 27
            // % 26 = 1 gives 'B', and k % 1000 = 1 gives a number from 0010 to 0019.
            const QString plate = QStringLiteral("%1%2%3%4")
                                      .arg(QChar(u'A' + int(k / 26000 % 26)))
                                      .arg(QChar(u'A' + int(k / 1000 % 26)))
                                      .arg(QChar(u'A' + int(rng.bounded(26))))
                                      .arg(k % 1000 * 10 + rng.bounded(10), 4, 10, QLatin1Char('0'));
            // Brand, model, year (2015 to 2024) and department cycle with k. Only GASOLINA and
            // DIESEL occur, since k % 2 picks from the first two fuel types. The odometer starts
            // between 20000 and 199999 km.
            addVehicle.insert({plate, kBrands.at(int(k % kBrands.size())), kModels.at(int(k % kModels.size())),
                               2015 + int(k % 10), kDepartments.at(int(k % kDepartments.size())),
                               20000 + rng.bounded(180000), kFuelTypes.at(int(k % 2)), nowText, nowText});
        }
        // Read back after the inserts. The new vehicles and every earlier one not INACTIVE,
        // including those in maintenance, are candidates for the history rows.
        const auto vehicles = db.rows(QStringLiteral("SELECT id, current_km FROM vehicles WHERE status <> 'INACTIVE'"));
        if (vehicles.empty() && (sizes.trips > 0 || sizes.fuel > 0))
            throw std::runtime_error("bulk seeding needs vehicles: seed the demo first or ask for vehicles=N");

        // Works like vehicleBase: driver names carry a five-digit number that counts on from the
        // drivers already stored.
        const qint64 driverBase = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM drivers"));
        Statement addDriver = db.prepare(
            QStringLiteral("INSERT INTO drivers (name, document, phone, department, active, status, created_at)"
                           " VALUES (?, ?, ?, ?, 1, 'AVAILABLE', ?)"),
            true);
        std::vector<std::pair<qint64, QString>> drivers;
        drivers.reserve(size_t(sizes.drivers));
        for (int i = 0; i < sizes.drivers; ++i) {
            // Nine random digits become the base of a CPF, and cpfFromBase appends the computed
            // check digits.
            QString digits;
            for (int k = 0; k < 9; ++k)
                digits.append(QChar(u'0' + rng.bounded(10)));
            const qint64 k = driverBase + i + 1;
            const QString name = QStringLiteral("%1 Carga %2").arg(kFirstNames.at(int(k % kFirstNames.size()))).arg(k, 5, 10, QLatin1Char('0'));
            // The new id is kept with the name, because fuel records store both. The phone suffix
            // is i % 10000, so it repeats every ten thousand drivers.
            drivers.emplace_back(addDriver.insert({name, cpfFromBase(digits),
                                                   QStringLiteral("(19) 90000-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                                                   kDepartments.at(int(k % kDepartments.size())), nowText}),
                                 name);
        }
        // The stored active drivers are used only when no driver was added and trips or fuel are
        // wanted. If there are none there either, the throw skips tx.commit() and the catch
        // reports the text.
        if (drivers.empty() && (sizes.trips > 0 || sizes.fuel > 0)) {
            for (const Row& d : db.rows(QStringLiteral("SELECT id, name FROM drivers WHERE active = 1")))
                drivers.emplace_back(d.i("id"), d.s("name"));
            if (drivers.empty())
                throw std::runtime_error("bulk seeding needs drivers: seed the demo first or ask for drivers=N");
        }

        // The odometer of a vehicle at a moment of the history, growing up to today's reading.
        auto odometerAt = [nowEpoch](const Row& v, qint64 epoch) {
            // The share of today's reading is linear in time: a moment 2.5 years back on a vehicle
            // now at 100000 km gives 50000 km. Trip moments can reach up to an hour beyond five
            // years back, since they are drawn from nowEpoch - 3600; the clamp turns those shares
            // into 0 instead of a negative reading.
            const double share = 1.0 - double(nowEpoch - epoch) / double(kHistorySeconds);
            return std::max<qint64>(0, qint64(double(v.i("current_km")) * std::clamp(share, 0.0, 1.0)));
        };

        // Origins and destinations are drawn from the server's gazetteer places and stored by
        // their display names.
        const auto& places = server.places().places();
        Statement addTrip = db.prepare(
            QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                           " estimated_distance_km, end_km, started_at, finished_at, status, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QStringList purposes = {QStringLiteral("Transporte de pacientes"), QStringLiteral("Vistoria de obra"),
                                      QStringLiteral("Entrega de material"), QStringLiteral("Reuniao"), QStringLiteral("Outro")};
        // In a large history the newest few trips are still under way (some paused), each with a
        // vehicle and a driver that have no other trip under way.
        const QString busy = QStringLiteral(" IN (SELECT %1 FROM trips WHERE status IN ('OPEN', 'IN_PROGRESS', 'PAUSED'))");
        // Only vehicles that are ACTIVE and on no unfinished trip, in id order, receive the trips
        // left under way, so no vehicle ends up with two of them.
        const auto freeVehicles = db.rows(QStringLiteral("SELECT id, current_km FROM vehicles WHERE status = 'ACTIVE' AND id NOT")
                                          + busy.arg(QStringLiteral("vehicle_id")) + QStringLiteral(" ORDER BY id"));
        std::vector<std::pair<qint64, QString>> freeDrivers;
        // Collects drivers with no unfinished trip, stopping at twenty, which is the most trips
        // that can be left under way.
        for (const auto& d : drivers) {
            if (!db.one(QStringLiteral("SELECT id FROM trips WHERE driver_id = ? AND status IN ('OPEN', 'IN_PROGRESS', 'PAUSED')"),
                        {d.first}))
                freeDrivers.push_back(d);
            if (freeDrivers.size() >= 20)
                break;
        }
        // One trip in a thousand stays under way, with at most twenty, and never more than the
        // free vehicles or free drivers: trips=5000 gives 5, and trips=999 gives 0. Those drivers
        // are marked ON_TRIP before the trips are written.
        const int underWay = std::min({sizes.trips / 1000, 20, int(freeVehicles.size()), int(freeDrivers.size())});
        for (int k = 0; k < underWay; ++k)
            db.exec(QStringLiteral("UPDATE drivers SET status = 'ON_TRIP' WHERE id = ?"), {freeDrivers[size_t(k)].first});
        // Trip moments end an hour before now, so even the newest trip under way started at least
        // an hour ago.
        const auto tripTimes = sortedMoments(rng, nowEpoch - 3600, sizes.trips);
        for (int i = 0; i < sizes.trips; ++i) {
            const qint64 start = tripTimes[size_t(i)];
            const int fromEnd = sizes.trips - 1 - i;
            // fromEnd counts back from the newest trip, so the last underWay trips are the active
            // ones. Each of them takes freeVehicles[fromEnd] and freeDrivers[fromEnd], which
            // differ from trip to trip. Among them, fromEnd 3, 7, 11 and so on are PAUSED. Every
            // other trip is COMPLETED, or CANCELLED with a 4% chance.
            const bool active = fromEnd < underWay;
            const Row& v = active ? freeVehicles[size_t(fromEnd)] : vehicles[size_t(rng.bounded(int(vehicles.size())))];
            const auto& driver = active ? freeDrivers[size_t(fromEnd)] : drivers[size_t(rng.bounded(int(drivers.size())))];
            const Place& a = places[size_t(rng.bounded(int(places.size())))];
            const Place& b = places[size_t(rng.bounded(int(places.size())))];
            const qint64 km = 1 + rng.bounded(60);
            const qint64 startKm = odometerAt(v, start);
            QString status = QStringLiteral("COMPLETED");
            if (active)
                status = fromEnd % 4 == 3 ? QStringLiteral("PAUSED") : QStringLiteral("IN_PROGRESS");
            else if (rng.bounded(100) < 4)
                status = QStringLiteral("CANCELLED");
            const bool done = status == QLatin1String("COMPLETED");
            // Only completed trips get end_km and finished_at. The end time allows 120 seconds per
            // km, so a 30 km trip ends 3600 seconds after its start. created_at equals started_at.
            addTrip.run({v.i("id"), driver.first, a.displayName(), b.displayName(), purposes.at(int(rng.bounded(purposes.size()))),
                         startKm, double(km), done ? QVariant(startKm + km) : sqlNull(), at(start),
                         done ? QVariant(at(start + km * 120)) : sqlNull(), status, at(start)});
        }

        Statement addFuel = db.prepare(
            QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type,"
                           " liters, total_value, status, created_at, reviewed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Unlike trip moments, fuel moments run up to now itself. Each record draws its vehicle,
        // driver and fuel type at random, and its odometer comes from that vehicle's history line
        // at that moment.
        const auto fuelTimes = sortedMoments(rng, nowEpoch, sizes.fuel);
        for (int i = 0; i < sizes.fuel; ++i) {
            const qint64 when = fuelTimes[size_t(i)];
            const Row& v = vehicles[size_t(rng.bounded(int(vehicles.size())))];
            const auto& driver = drivers[size_t(rng.bounded(int(drivers.size())))];
            const int type = int(rng.bounded(3));
            // Litres range from 10.0 to 59.9 in steps of 0.1. The total is litres times the fixed
            // price of the type: 40 L of DIESEL gives 40 × 6.09 = 243.60.
            const double liters = 10 + rng.bounded(500) / 10.0;
            // Mostly reviewed; a few left pending all along the history, old ones too.
            QString status = QStringLiteral("APPROVED");
            // Every 200th record from index 17 on (17, 217, 417 and so on) is PENDING, so pending
            // records spread over the whole history; a random 0.2% are added to them. Of the rest,
            // 8% are REJECTED. Reviewed records get a reviewed_at 1 to 48 hours after creation.
            if (i % 200 == 17 || rng.bounded(1000) < 2)
                status = QStringLiteral("PENDING");
            else if (rng.bounded(100) < 8)
                status = QStringLiteral("REJECTED");
            const bool reviewed = status != QLatin1String("PENDING");
            addFuel.run({v.i("id"), driver.first, driver.second, odometerAt(v, when), kFuelTypes.at(type), liters,
                         round2(liters * kFuelPrices[type]), status, at(when),
                         reviewed ? QVariant(at(when + 3600 * (1 + rng.bounded(48)))) : sqlNull()});
        }
        // Commit happens only after every row is written. An exception from any insert or check
        // jumps to the catch, which skips this line and reports the exception's text through
        // error.
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace veloma::server
