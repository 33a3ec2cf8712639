#include "seed.h"

#include "domain.h"
#include "fleet_server.h"
#include "gazetteer.h"

#include <QRandomGenerator>

namespace veloma::server {

bool seedBulk(FleetServer& server, int n, QString* error)
{
    if (n <= 0)
        return true;
    try {
        Db& db = server.db();
        Transaction tx(db);
        QRandomGenerator rng(4242 + quint32(n));
        const QDateTime now = server.now();
        const auto vehicles = db.rows(QStringLiteral("SELECT id, current_km FROM vehicles WHERE status <> 'INACTIVE'"));
        if (vehicles.empty())
            throw std::runtime_error("bulk seeding needs vehicles: seed the demo first");
        const qint64 base = db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM drivers"));
        std::vector<qint64> drivers;
        for (int i = 0; i < n; ++i) {
            QString digits;
            for (int k = 0; k < 9; ++k)
                digits.append(QChar(u'0' + rng.bounded(10)));
            drivers.push_back(db.insert(
                QStringLiteral("INSERT INTO drivers (name, document, phone, department, active, status, created_at)"
                               " VALUES (?, ?, ?, ?, 1, 'AVAILABLE', ?)"),
                {QStringLiteral("Motorista Carga %1").arg(base + i + 1, 5, 10, QLatin1Char('0')),
                 cpfFromBase(digits), QStringLiteral("(19) 90000-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                 QStringLiteral("Obras"), isoDateTime(now)}));
        }
        const auto& places = server.places().places();
        for (int i = 0; i < n; ++i) {
            const Row& v = vehicles[size_t(rng.bounded(int(vehicles.size())))];
            const qint64 driver = drivers[size_t(i)];
            const Place& a = places[size_t(rng.bounded(int(places.size())))];
            const Place& b = places[size_t(rng.bounded(int(places.size())))];
            const QDateTime start = now.addSecs(-qint64(rng.bounded(60 * 24 * 3600)));
            const qint64 km = 1 + rng.bounded(40);
            const qint64 startKm = std::max<qint64>(0, v.i("current_km") - rng.bounded(3000));
            db.insert(QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, purpose, start_km,"
                                     " estimated_distance_km, end_km, started_at, finished_at, status, created_at)"
                                     " VALUES (?, ?, ?, ?, 'Outro', ?, ?, ?, ?, ?, 'COMPLETED', ?)"),
                      {v.i("id"), driver, a.displayName(), b.displayName(), startKm, double(km), startKm + km,
                       isoDateTime(start), isoDateTime(start.addSecs(km * 120)), isoDateTime(start)});
            const double liters = 10 + rng.bounded(500) / 10.0;
            db.insert(QStringLiteral("INSERT INTO fuel_records (vehicle_id, driver_id, driver_name, odometer_km, fuel_type,"
                                     " liters, total_value, status, created_at) VALUES (?, ?, ?, ?, 'GASOLINA', ?, ?, ?, ?)"),
                      {v.i("id"), driver, QStringLiteral("Motorista Carga %1").arg(base + i + 1, 5, 10, QLatin1Char('0')),
                       startKm + km, liters, round2(liters * 5.89),
                       rng.bounded(3) ? QStringLiteral("APPROVED") : QStringLiteral("PENDING"), isoDateTime(start)});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace veloma::server
