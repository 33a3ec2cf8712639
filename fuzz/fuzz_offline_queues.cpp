// The stored offline queues and cached lists, read from whatever text the preferences store holds.
// Reading never throws; a queue that reads is written back unchanged by a replacement with itself,
// and a queue that does not read is kept aside before it is replaced.

#include "fuzz_support.h"

#include "data/local_storage_service.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = QString::fromUtf8(fuzz::bytes(data, size));
    fuzz::MemoryPreferences prefs;
    const fuzz::FixedClock clock;
    for (const QString& key : {OfflineService::kQueueKey, OfflineTripService::kQueueKey, LocalStorageService::vehiclesKey,
                               LocalStorageService::tripsKey, LocalStorageService::driversKey,
                               LocalStorageService::fuelRecordsKey, LocalStorageService::finesKey,
                               LocalStorageService::schedulesKey})
        prefs.setString(key, stored);

    OfflineService fuel(&prefs, nullptr, &clock);
    const QList<OfflineFuelRecord> fuelItems = fuel.loadQueue();
    OfflineTripService trips(&prefs, &clock);
    const QList<OfflineTrip> tripItems = trips.loadQueue();

    const LocalStorageService cache(&prefs);
    (void)cache.loadVehicles();
    (void)cache.loadTrips();
    (void)cache.loadDrivers();
    (void)cache.loadFuelRecords();
    (void)cache.loadFines();
    (void)cache.loadSchedules();

    // What was read must survive being stored again as it is.
    fuel.replaceQueue(fuelItems);
    fuzz::check(fuel.loadQueue() == fuelItems, "a fuel queue stored again reads differently");
    if (!tripItems.isEmpty()) {
        const OfflineTrip first = tripItems.first();
        trips.updateTrip(first.localId(), first);
        fuzz::check(trips.loadQueue().size() == tripItems.size(), "updating a queued trip changed the queue's size");
    }
    return 0;
}
