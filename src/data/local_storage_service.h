#pragma once

#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/maintenance_schedule.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "platform/preferences_store.h"

#include <QList>
#include <QStringList>
#include <optional>

// The last copy of six server lists, kept in the preferences store so that they can be shown while
// the server cannot be reached.
//
// The copy belongs to the signed-in user: each list is stored under its key followed by
// "_user_<id>" ("veloma_cache_vehicles_user_7"), and only that user's keys are read. Without a user
// nothing is read or written, so one user's lists are never shown to another on a shared device.
// The plain keys of older versions ("veloma_cache_vehicles") cannot be attributed to anyone and are
// removed at start (removeSharedCache).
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

    static inline const QStringList listKeys = {vehiclesKey, tripsKey, driversKey, fuelRecordsKey, finesKey,
                                                schedulesKey};

    explicit LocalStorageService(PreferencesStore* preferences, std::optional<int> userId = std::nullopt)
        : m_preferences(preferences), m_userId(userId)
    {
    }

    void setUserId(std::optional<int> userId) { m_userId = userId; }
    std::optional<int> userId() const { return m_userId; }
    // Where the user's copy of the list stored under listKey lives.
    static QString userKey(const QString& listKey, int userId);

    // Removes every list kept for the user; what could not be removed stays (and is reported by a
    // std::exception from the preferences store).
    void removeUserCache() const;
    // Removes the lists older versions kept for whoever was signed in.
    static void removeSharedCache(PreferencesStore* preferences);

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
    void write(const QString& listKey, const QList<Record>& records) const;
    template<typename Record, typename Read>
    QList<Record> read(const QString& listKey, Read readOne) const;

    PreferencesStore* m_preferences;
    std::optional<int> m_userId;
};
