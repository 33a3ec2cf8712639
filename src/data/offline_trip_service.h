#pragma once

#include "data/stored_queue.h"
#include "models/offline_trip.h"

#include <QList>
#include <QString>

// The queue of trips started or finished offline. Keeps no state of its own: every operation
// reads or writes the stored queue, so a change made during a synchronisation is never lost.
class OfflineTripService
{
public:
    static inline const QString kQueueKey = QStringLiteral("veloma_offline_trips");

    OfflineTripService(PreferencesStore* preferences, const Clock* clock);

    // Empty when nothing is stored or the stored text cannot be read.
    QList<OfflineTrip> loadQueue() const;
    // The following throw std::runtime_error when the queue cannot be stored.
    void enqueue(const OfflineTrip& trip);
    // Replaces the stored trip with that local id; nothing when none has it.
    void updateTrip(const QString& localId, const OfflineTrip& trip);
    // Removes every stored trip with that local id.
    void removeById(const QString& localId);
    // The stored trip with that local id.
    std::optional<OfflineTrip> find(const QString& localId) const;
    // A local id (creation time in ms since the epoch) that no queued trip uses yet.
    QString newLocalId() const;

private:
    const Clock* m_clock;
    StoredQueue m_queue;
};
