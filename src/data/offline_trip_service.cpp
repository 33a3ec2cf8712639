/*
 * Keeps the queue of trips started or finished offline as a JSON array in a StoredQueue. Each
 * operation rereads the stored array before changing and writing it. newLocalId picks a
 * millisecond timestamp that no queued trip uses.
 */
#include "data/offline_trip_service.h"

#include "platform/clock.h"

namespace {

// Same reading rule as the fuel queue: one item failing fromJson makes the whole queue unreadable.
std::optional<QList<OfflineTrip>> readItems(const StoredQueue& queue)
{
    const std::optional<Json> array = queue.read();
    if (!array)
        return std::nullopt;
    QList<OfflineTrip> items;
    items.reserve(qsizetype(array->size()));
    try {
        for (const Json& item : *array)
            items.append(OfflineTrip::fromJson(item));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return items;
}

Json toArray(const QList<OfflineTrip>& items)
{
    Json array = Json::array();
    for (const OfflineTrip& item : items)
        array.push_back(item.toJson());
    return array;
}

} // namespace

OfflineTripService::OfflineTripService(PreferencesStore* preferences, const Clock* clock)
    : m_clock(clock), m_queue(preferences, clock, kQueueKey)
{
}

QList<OfflineTrip> OfflineTripService::loadQueue() const
{
    return readItems(m_queue).value_or(QList<OfflineTrip>{});
}

void OfflineTripService::enqueue(const OfflineTrip& trip)
{
    std::optional<QList<OfflineTrip>> items = readItems(m_queue);
    if (!items) {
        // The unreadable stored text goes to keepAside before a new list holding only this trip is
        // written.
        m_queue.keepAside();
        items.emplace();
    }
    items->append(trip);
    m_queue.write(toArray(*items));
}

void OfflineTripService::updateTrip(const QString& localId, const OfflineTrip& trip)
{
    std::optional<QList<OfflineTrip>> items = readItems(m_queue);
    // An unreadable queue is left as it is rather than overwritten.
    if (!items)
        return;
    for (OfflineTrip& item : *items) {
        // Only the first trip with that local id is replaced.
        if (item.localId() == localId) {
            item = trip;
            m_queue.write(toArray(*items));
            return;
        }
    }
}

void OfflineTripService::removeById(const QString& localId)
{
    std::optional<QList<OfflineTrip>> items = readItems(m_queue);
    if (!items)
        return;
    // removeIf returns how many trips it removed, so the queue is written only when at least one
    // matched.
    if (items->removeIf([&](const OfflineTrip& t) { return t.localId() == localId; }) > 0)
        m_queue.write(toArray(*items));
}

std::optional<OfflineTrip> OfflineTripService::find(const QString& localId) const
{
    for (const OfflineTrip& item : loadQueue()) {
        if (item.localId() == localId)
            return item;
    }
    return std::nullopt;
}

QString OfflineTripService::newLocalId() const
{
    // Without a clock, the system time is used.
    qint64 ms = (m_clock ? m_clock->now() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
    const QList<OfflineTrip> items = loadQueue();
    auto taken = [&](qint64 candidate) {
        const QString id = QString::number(candidate);
        return std::any_of(items.begin(), items.end(), [&](const OfflineTrip& t) { return t.localId() == id; });
    };
    // Steps forward by one millisecond until the id is free: if 5000 and 5001 are taken, the
    // answer is "5002".
    while (taken(ms))
        ++ms;
    return QString::number(ms);
}
