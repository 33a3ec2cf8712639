// The outbox: what waits on the device to be sent, with its state, and the user's retry and discard.
#include "data/store/app_store.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "data/store/store_list_load.h"

using namespace store_support;

namespace {

// "35.5", "40": the litres as a driver wrote them, without trailing zeros.
QString litres(double value)
{
    // Two decimals, then trailing zeros and a bare point are dropped: 35.50 gives "35.5", and 100
    // gives "100" because the loop stops at the point.
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// One row of the outbox: what both queues' items have in common, with what each says of itself.
template<typename Queued>
OutboxItem outboxRow(const Queued& queued, OutboxItem::Kind kind, const QString& sendingClientId,
                     const QDateTime& madeAt, const QString& description)
{
    OutboxItem item;
    item.kind = kind;
    item.clientId = queued.clientId();
    // Failed wins over sending, so a failed item that matches m_sendingClientId still shows as
    // failed.
    item.state = queued.isFailed()                      ? OutboxItem::State::Failed
                 : queued.clientId() == sendingClientId ? OutboxItem::State::Sending
                                                        : OutboxItem::State::Waiting;
    item.madeAt = madeAt;
    item.description = description;
    item.failure = queued.failure();
    item.failedAt = queued.failedAt();
    return item;
}

} // namespace

QList<OutboxItem> AppStore::outboxItems() const
{
    QList<OutboxItem> items;
    // Only items queuedBy the current user are listed, fuel records first and then trips, each in
    // list order. A record's madeAt is its save time; a trip's is its start.
    for (const OfflineFuelRecord& r : m_offlineQueue.items()) {
        if (r.queuedBy(m_userId))
            items.append(outboxRow(r, OutboxItem::Kind::FuelRecord, m_sendingClientId, r.savedAt(),
                                   QStringLiteral("Abastecimento %1 - %2 L").arg(r.plate(), litres(r.liters()))));
    }
    for (const OfflineTrip& t : m_offlineTripList.items()) {
        if (t.queuedBy(m_userId))
            items.append(outboxRow(t, OutboxItem::Kind::Trip, m_sendingClientId, t.startedAt(),
                                   QStringLiteral("Viagem %1: %2 -> %3").arg(t.plate(), t.origin(), t.destination())));
    }
    return items;
}

QCoro::Task<void> AppStore::retryQueued(QString clientId)
{
    QPointer<AppStore> self(this);
    bool found = false;
    try {
        // The stored queues are read, not the in-memory lists. A matching failed item has its
        // failure cleared, so its row shows as waiting again.
        for (const OfflineFuelRecord& r : m_offline->loadQueue()) {
            if (r.clientId() != clientId || !r.queuedBy(m_userId))
                continue;
            found = true;
            if (r.isFailed())
                m_offline->updateByClientId(clientId, r.withoutFailure());
        }
        for (const OfflineTrip& t : m_offlineTrips->loadQueue()) {
            if (t.clientId() != clientId || !t.queuedBy(m_userId))
                continue;
            found = true;
            if (t.isFailed())
                m_offlineTrips->updateTrip(t.localId(), t.withoutFailure());
        }
    } catch (const std::exception&) {
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar o registro no aparelho."));
    }
    // The lists are refreshed and notify runs before the error, even for an id that was not found.
    loadOfflineQueue();
    loadOfflineTrips();
    notify();
    if (!found)
        throw ApiException(0, QStringLiteral("Este registro nao esta mais na fila de envio."));
    // Offline, the item simply waits. Online, a full sync for the role runs, or the two queues
    // alone.
    if (!m_connectivity || !m_connectivity->isOnline())
        co_return;
    if (m_role) {
        co_await syncAll(*m_role);
    } else {
        // Not initialised for a role (nothing to refresh): the queues alone.
        co_await syncOfflineQueue();
        if (self)
            co_await syncOfflineTrips();
    }
}

QCoro::Task<void> AppStore::discardQueued(QString clientId)
{
    // An item being sent cannot be discarded; an empty client id skips this check.
    if (!clientId.isEmpty() && clientId == m_sendingClientId)
        throw ApiException(0, QStringLiteral("Este registro esta sendo enviado agora. Tente de novo em instantes."));
    QStringList photos;
    bool found = false;
    try {
        for (const OfflineFuelRecord& r : m_offline->loadQueue()) {
            if (r.clientId() != clientId || !r.queuedBy(m_userId))
                continue;
            found = true;
            m_offline->removeByClientIds(QSet<QString>{clientId});
            // Both photo paths of a fuel record are collected, as are a trip's start and end
            // odometer photos below.
            for (const std::optional<QString>& path : {r.localInvoicePath(), r.localOdometerPath()}) {
                if (path)
                    photos.append(*path);
            }
        }
        for (const OfflineTrip& t : m_offlineTrips->loadQueue()) {
            if (t.clientId() != clientId || !t.queuedBy(m_userId))
                continue;
            found = true;
            // Trips are removed by their local id, fuel records by client id.
            m_offlineTrips->removeById(t.localId());
            for (const std::optional<QString>& path : {t.localOdometerPath(), t.localEndOdometerPath()}) {
                if (path)
                    photos.append(*path);
            }
        }
    } catch (const std::exception&) {
        // On a storage failure the lists are reloaded to show what is stored, and no photo is
        // deleted.
        loadOfflineQueue();
        loadOfflineTrips();
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar a fila de envio no aparelho."));
    }
    // Only once the item has left the stored queue: a queued item never loses its photos.
    for (const QString& path : std::as_const(photos))
        m_offline->removePhoto(path);
    loadOfflineQueue();
    loadOfflineTrips();
    notify();
    if (!found)
        throw ApiException(0, QStringLiteral("Este registro nao esta mais na fila de envio."));
    co_return;
}
