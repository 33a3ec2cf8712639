// What the signed-in user keeps on the device, removed when the user signs out of a shared device.
#include "data/local_storage_service.h"
#include "data/offline_service.h"
#include "data/store/app_store.h"

QCoro::Task<bool> AppStore::eraseDeviceData(bool discardQueued)
{
    if (!m_userId)
        co_return false;
    QPointer<AppStore> self(this);
    bool complete = true;
    try {
        m_cache->removeUserCache();
    } catch (const std::exception&) {
        complete = false;
    }
    // What is stored now, not what the lists held when they were last read.
    loadOfflineQueue();
    loadOfflineTrips();
    if (discardQueued) {
        for (const OutboxItem& item : outboxItems()) {
            try {
                QCoro::Task<void> discard = this->discardQueued(item.clientId);
                co_await std::move(discard);
            } catch (...) {
                // Being sent right now, or the queue could not be written: the item stays queued.
            }
            if (!self)
                co_return false;
        }
    }
    if (!outboxItems().isEmpty())
        co_return false;
    if (!m_offline->removeUserPhotos(*m_userId))
        complete = false;
    co_return complete;
}
