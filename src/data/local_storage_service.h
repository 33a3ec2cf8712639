#pragma once

#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/maintenance_schedule.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "platform/preferences_store.h"

#include <QList>

// The last copy of six server lists, kept in the preferences store so that they can be shown while
// the server cannot be reached. Stateless beyond the store it writes to.
//
// Reads never throw: a missing key, text that is not a JSON array or any element that fails to read
// gives an empty list, and the unreadable value is left in place (the next successful load replaces
// it). Writes let the store's exception through.
class LocalStorageService
{
public:
    static inline const QString vehiclesKey = QStringLiteral("veloma_cache_vehicles");
    static inline const QString tripsKey = QStringLiteral("veloma_cache_trips");
    static inline const QString driversKey = QStringLiteral("veloma_cache_drivers");
    static inline const QString fuelRecordsKey = QStringLiteral("veloma_cache_fuel_records");
    static inline const QString finesKey = QStringLiteral("veloma_cache_fines");
    static inline const QString schedulesKey = QStringLiteral("veloma_cache_schedules");

    explicit LocalStorageService(PreferencesStore* preferences) : m_preferences(preferences) {}

    void cacheVehicles(const QList<Vehicle>& vehicles) const;
    QList<Vehicle> loadVehicles() const;
    void cacheTrips(const QList<Trip>& trips) const;
    QList<Trip> loadTrips() const;
    void cacheDrivers(const QList<Driver>& drivers) const;
    QList<Driver> loadDrivers() const;
    void cacheFuelRecords(const QList<FuelRecord>& records) const;
    QList<FuelRecord> loadFuelRecords() const;
    void cacheFines(const QList<FineRecord>& fines) const;
    QList<FineRecord> loadFines() const;
    void cacheSchedules(const QList<MaintenanceSchedule>& schedules) const;
    QList<MaintenanceSchedule> loadSchedules() const;

private:
    template<typename Record>
    void write(const QString& key, const QList<Record>& records) const;
    template<typename Record, typename Read>
    QList<Record> read(const QString& key, Read readOne) const;

    PreferencesStore* m_preferences;
};
