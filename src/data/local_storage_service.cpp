/*
 * Serializes each model list to a JSON array text under a per-user key and parses it back. The six
 * cache and load pairs only choose a key and a per-record reader for the shared write and read
 * templates, and both templates do nothing when no user id is set.
 */
#include "data/local_storage_service.h"

#include "models/json_text.h"

#include <QDateTime>
#include <exception>

// For example, ("veloma_cache_trips", 7) gives "veloma_cache_trips_user_7".
QString LocalStorageService::userKey(const QString& listKey, int userId)
{
    return listKey + QStringLiteral("_user_") + QString::number(userId);
}

void LocalStorageService::removeUserCache() const
{
    // Without a user nothing is removed; an exception from remove stops the loop and leaves the
    // later keys in place.
    if (!m_userId)
        return;
    for (const QString& listKey : listKeys)
        m_preferences->remove(userKey(listKey, *m_userId));
}

void LocalStorageService::removeSharedCache(PreferencesStore* preferences)
{
    // Only the unsuffixed keys are touched, so every user's own copy is kept.
    for (const QString& listKey : listKeys) {
        if (preferences->contains(listKey))
            preferences->remove(listKey);
    }
}

template<typename Record>
void LocalStorageService::write(const QString& listKey, const QList<Record>& records) const
{
    if (!m_userId)
        return;
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(static_cast<size_t>(records.size()));
    for (const Record& r : records)
        array.push_back(r.toJson());
    // -1 gives compact text without indentation; the replace handler substitutes invalid UTF-8
    // rather than letting dump throw.
    const std::string text = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    // An exception from setString propagates to the caller of the cache method.
    m_preferences->setString(userKey(listKey, *m_userId), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

template<typename Record, typename Read>
QList<Record> LocalStorageService::read(const QString& listKey, Read readOne) const
{
    if (!m_userId)
        return {};
    // Nothing here deletes or rewrites the key: an unreadable value stays for inspection until the
    // next successful load replaces it.
    try {
        const std::optional<QString> text = m_preferences->getString(userKey(listKey, *m_userId));
        if (!text)
            return {};
        const QByteArray utf8 = text->toUtf8();
        // Whatever comes back for bad text is accepted only if it is an array; anything else gives
        // an empty list.
        const Json array = JsonText::parseOrDiscarded(std::string_view(utf8.constData(), size_t(utf8.size())));
        if (!array.is_array())
            return {};
        QList<Record> records;
        records.reserve(static_cast<qsizetype>(array.size()));
        // readOne may throw on a malformed element, and the catch below then drops every record
        // read so far.
        for (const Json& element : array)
            records.append(readOne(element));
        return records;
    } catch (const std::exception&) {
        // One bad element loses the whole cached list; the caller then shows what it has.
        return {};
    }
}

void LocalStorageService::cacheVehicles(const QList<Vehicle>& vehicles) const
{
    write(vehiclesKey, vehicles);
}

QList<Vehicle> LocalStorageService::loadVehicles() const
{
    return read<Vehicle>(vehiclesKey, [](const Json& j) { return Vehicle::fromJson(j); });
}

void LocalStorageService::cacheTrips(const QList<Trip>& trips) const
{
    write(tripsKey, trips);
}

QList<Trip> LocalStorageService::loadTrips() const
{
    return read<Trip>(tripsKey, [](const Json& j) { return Trip::fromJson(j); });
}

void LocalStorageService::cacheDrivers(const QList<Driver>& drivers) const
{
    write(driversKey, drivers);
}

QList<Driver> LocalStorageService::loadDrivers() const
{
    return read<Driver>(driversKey, [](const Json& j) { return Driver::fromJson(j); });
}

void LocalStorageService::cacheFuelRecords(const QList<FuelRecord>& records) const
{
    write(fuelRecordsKey, records);
}

QList<FuelRecord> LocalStorageService::loadFuelRecords() const
{
    return read<FuelRecord>(fuelRecordsKey, [](const Json& j) { return FuelRecord::fromJson(j); });
}

void LocalStorageService::cacheFines(const QList<FineRecord>& fines) const
{
    write(finesKey, fines);
}

QList<FineRecord> LocalStorageService::loadFines() const
{
    // The time is taken once per load, so every fine in the list is judged against the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    return read<FineRecord>(finesKey, [&now](const Json& j) { return FineRecord::fromJson(j, now); });
}

void LocalStorageService::cacheSchedules(const QList<MaintenanceSchedule>& schedules) const
{
    write(schedulesKey, schedules);
}

QList<MaintenanceSchedule> LocalStorageService::loadSchedules() const
{
    const QDateTime now = QDateTime::currentDateTime();
    return read<MaintenanceSchedule>(schedulesKey,
                                     [&now](const Json& j) { return MaintenanceSchedule::fromJson(j, now); });
}
