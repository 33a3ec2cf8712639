#include "data/store/app_store.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "data/store/store_list_load.h"

using namespace store_support;

// Clears the item being sent when its turn ends, however it ends.
struct AppStore::SendingScope
{
    QPointer<AppStore> store;
    ~SendingScope()
    {
        if (store)
            store->setSending(QString());
    }
};

void AppStore::loadOfflineQueue()
{
    m_offlineQueue.replaceAll(m_offline->loadQueue());
}

void AppStore::loadOfflineTrips()
{
    m_offlineTripList.replaceAll(m_offlineTrips->loadQueue());
}

QCoro::Task<void> AppStore::acquireSync()
{
    QPointer<AppStore> self(this);
    while (self && m_syncRunning)
        co_await SyncIdle{this};
    if (!self)
        throw ApiException(0, QStringLiteral("Sincronizacao interrompida."));
    setSyncing(true);
}

void AppStore::releaseSync()
{
    setSyncing(false);
    // Waiters resume from the event loop, each once, and only while the store lives.
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_syncWaiters);
    for (const std::coroutine_handle<> handle : waiters)
        QTimer::singleShot(0, this, [handle] { handle.resume(); });
}

QCoro::Task<void> AppStore::syncAll(UserRole role)
{
    if (!m_connectivity || !m_connectivity->isOnline())
        co_return;
    QPointer<AppStore> self(this);
    m_role = role;
    // This run tries everything now; when it cannot send something it schedules the next retry.
    m_retryTimer.stop();

    if (m_syncAllWaiting) {
        // A run is already due after the current one; it sends what this call would send.
        const quint64 target = m_waitingTicket;
        while (self && m_finishedTicket < target)
            co_await SyncIdle{this};
        co_return;
    }
    const quint64 ticket = ++m_lastTicket;
    if (m_syncRunning) {
        m_syncAllWaiting = true;
        m_waitingTicket = ticket;
    }
    co_await acquireSync();
    if (m_waitingTicket == ticket)
        m_syncAllWaiting = false;
    m_retryNeeded = false;
    try {
        co_await sendFuelQueue();
        if (self)
            co_await sendTripQueue();
    } catch (...) {
        if (self) {
            m_finishedTicket = ticket;
            m_retryNeeded = true;
            scheduleRetry();
            releaseSync();
        }
        throw;
    }
    if (!self)
        co_return;
    m_finishedTicket = ticket;
    scheduleRetry();
    releaseSync();
    co_await refreshOperations(role);
}

void AppStore::scheduleRetry()
{
    if (m_disposed)
        return;
    if (m_retryNeeded) {
        m_retryTimer.start(m_backoff.next());
    } else {
        m_backoff.reset();
        m_retryTimer.stop();
    }
}

void AppStore::setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds max)
{
    m_backoff = QueueRetry::Backoff(first, max);
}

std::optional<std::chrono::milliseconds> AppStore::scheduledRetry() const
{
    if (!m_retryTimer.isActive())
        return std::nullopt;
    return m_retryTimer.intervalAsDuration();
}

void AppStore::setSending(const QString& clientId)
{
    if (clientId == m_sendingClientId)
        return;
    m_sendingClientId = clientId;
    if (!m_disposed)
        Q_EMIT outboxChanged();
}

std::optional<QString> AppStore::refusalOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (QueueRetry::classify(e.statusCode()) == QueueRetry::Outcome::Fail)
            return e.message();
    } catch (...) {
    }
    return std::nullopt;
}

void AppStore::noteSendFailure(const OfflineFuelRecord& item, const std::exception_ptr& error)
{
    const std::optional<QString> refusal = refusalOf(error);
    if (!refusal) {
        m_retryNeeded = true;
        return;
    }
    try {
        m_offline->updateByClientId(item.clientId(), item.withFailure(now(), *refusal));
    } catch (...) {
        m_retryNeeded = true; // not stored as failed: it is tried again like any other
        return;
    }
    loadOfflineQueue();
}

void AppStore::noteSendFailure(const OfflineTrip& item, const std::exception_ptr& error)
{
    const std::optional<QString> refusal = refusalOf(error);
    if (!refusal) {
        m_retryNeeded = true;
        return;
    }
    // The stored trip: the driver may have finished it offline meanwhile.
    std::optional<OfflineTrip> latest = m_offlineTrips->find(item.localId());
    if (!latest)
        return;
    if (item.serverTripId() && !latest->serverTripId())
        latest = latest->withServerTripId(*item.serverTripId());
    try {
        m_offlineTrips->updateTrip(item.localId(), latest->withFailure(now(), *refusal));
    } catch (...) {
        m_retryNeeded = true;
        return;
    }
    loadOfflineTrips();
}

QCoro::Task<int> AppStore::sendExclusively(QCoro::Task<int> (AppStore::*send)())
{
    QPointer<AppStore> self(this);
    co_await acquireSync();
    int count = 0;
    try {
        count = co_await (this->*send)();
    } catch (...) {
        if (self)
            releaseSync();
        throw;
    }
    if (self)
        releaseSync();
    co_return count;
}

QCoro::Task<int> AppStore::syncOfflineQueue()
{
    return sendExclusively(&AppStore::sendFuelQueue);
}

QCoro::Task<int> AppStore::syncOfflineTrips()
{
    return sendExclusively(&AppStore::sendTripQueue);
}

QCoro::Task<int> AppStore::sendFuelQueue()
{
    QPointer<AppStore> self(this);
    // The stored queue, not the in-memory copy: it is what the device keeps.
    const QList<OfflineFuelRecord> items = m_offline->loadQueue();
    QSet<QString> sent;
    int count = 0;

    for (const OfflineFuelRecord& queued : items) {
        if (!self)
            co_return count;
        // Another user's record waits for that user: the server would refuse it from this one.
        if (!queued.queuedBy(m_userId))
            continue;
        // As stored now: the user may have discarded it meanwhile. A refused one waits for the user.
        const std::optional<OfflineFuelRecord> current = m_offline->find(queued.clientId());
        if (!current || current->isFailed())
            continue;
        const OfflineFuelRecord item = *current;
        const auto vehicle = std::find_if(m_vehicles.cbegin(), m_vehicles.cend(),
                                          [&](const Vehicle& v) { return v.plate() == item.plate(); });
        if (vehicle == m_vehicles.cend() || !vehicle->id())
            continue;
        const int vehicleId = *vehicle->id();
        setSending(item.clientId());
        const SendingScope sending{self};

        try {
            std::optional<QString> invoiceUrl = item.invoiceFileUrl();
            std::optional<QString> odometerUrl = item.odometerPhotoUrl();
            QStringList uploaded;
            bool unreadable = false;

            struct Photo
            {
                std::optional<QString> path;
                std::optional<QString>* url;
                QString prefix;
                QString keySuffix;
            };
            const Photo photos[] = {
                {item.localInvoicePath(), &invoiceUrl, QStringLiteral("nfe_sync_"), QStringLiteral("-invoice")},
                {item.localOdometerPath(), &odometerUrl, QStringLiteral("km_sync_"), QStringLiteral("-odometer")},
            };
            for (const Photo& photo : photos) {
                // A photo file that is gone cannot be sent any more; the record goes without it.
                if (!photo.path || !m_offline->photoExists(*photo.path))
                    continue;
                const std::optional<QByteArray> bytes = m_offline->readPhoto(*photo.path);
                if (!bytes) {
                    unreadable = true;
                    break;
                }
                // Named after the record's own time, not the upload's: a resend after a lost answer
                // must be the same request for the server to recognise its Idempotency-Key.
                const QString name =
                    photo.prefix + QString::number(item.savedAt().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
                const RequestOptions options = withKey(item.clientId() + photo.keySuffix);
                const QString url = co_await m_api->uploadFile(*bytes, name, options);
                if (!self)
                    co_return count;
                *photo.url = url;
                uploaded.append(*photo.path);
            }
            if (unreadable)
                continue; // stays queued with its photo

            Json body = Json::object();
            body["vehicleId"] = vehicleId;
            body["driverId"] = orNull(item.driverId());
            body["driverName"] = text(item.driverName());
            body["odometerKm"] = item.odometerKm();
            body["fuelType"] = text(item.fuelType());
            body["liters"] = item.liters();
            body["totalValue"] = item.total();
            body["invoiceFileUrl"] = orNull(invoiceUrl);
            body["odometerPhotoUrl"] = orNull(odometerUrl);
            if (item.nfceKey())
                body["nfceKey"] = text(*item.nfceKey());
            const RequestOptions options = withKey(item.clientId());
            const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fuel-records"), body, options);
            if (!self)
                co_return count;

            // Created on the server: from here on the item counts as sent whatever happens.
            sent.insert(item.clientId());
            ++count;
            try {
                if (answer && answer->is_object()) {
                    m_fuelRecords.prepend(FuelRecord::fromJson(*answer));
                }
            } catch (...) {
            }
            // Leave the stored queue before the photos go: if the run dies in between, a queued item
            // without its photos would be resent with a different body under the same key and refused
            // for good. A photo left behind by a failed removal is only a stray file.
            bool dequeued = false;
            try {
                const QSet<QString> one{item.clientId()};
                m_offline->removeByClientIds(one);
                dequeued = true;
            } catch (...) {
            }
            if (dequeued) {
                for (const QString& path : std::as_const(uploaded))
                    m_offline->removePhoto(path);
            }
        } catch (...) {
            // Upload or request failed: the item stays queued with its photos, waiting either for the
            // next run or, when the server refused it, for the user.
            if (self)
                noteSendFailure(item, std::current_exception());
        }
    }

    if (!self)
        co_return count;
    if (!sent.isEmpty()) {
        try {
            m_offline->removeByClientIds(sent);
        } catch (...) {
            // Still queued: the next run resends with the same keys and the server answers the same record.
        }
    }
    loadOfflineQueue();
    notify();
    co_return count;
}

QCoro::Task<int> AppStore::sendTripQueue()
{
    QPointer<AppStore> self(this);
    const QList<OfflineTrip> items = m_offlineTrips->loadQueue();
    int count = 0;

    for (const OfflineTrip& queued : items) {
        if (!self)
            co_return count;
        if (!queued.queuedBy(m_userId))
            continue;
        const std::optional<OfflineTrip> stored = m_offlineTrips->find(queued.localId());
        if (!stored || stored->isFailed())
            continue;
        OfflineTrip item = *stored;
        QStringList photosAfterDequeue;
        const auto vehicle = std::find_if(m_vehicles.cbegin(), m_vehicles.cend(),
                                          [&](const Vehicle& v) { return v.plate() == item.plate(); });
        if (vehicle == m_vehicles.cend())
            continue;
        const std::optional<int> vehicleId = vehicle->id();
        setSending(item.clientId());
        const SendingScope sending{self};

        try {
            std::optional<int> tripId = item.serverTripId();
            if (!tripId) {
                std::optional<QString> photoUrl;
                std::optional<QString> uploadedStart;
                if (item.localOdometerPath() && m_offline->photoExists(*item.localOdometerPath())) {
                    const std::optional<QByteArray> bytes = m_offline->readPhoto(*item.localOdometerPath());
                    if (!bytes)
                        continue;
                    const QString name = QStringLiteral("km_ini_sync_") +
                                         QString::number(item.startedAt().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
                    const RequestOptions options = withKey(item.clientId() + QStringLiteral("-start-photo"));
                    const QString url = co_await m_api->uploadFile(*bytes, name, options);
                    if (!self)
                        co_return count;
                    photoUrl = ApiService::resolveFileUrl(url, m_api->baseUrl());
                    uploadedStart = item.localOdometerPath();
                }

                Json body = Json::object();
                body["vehicleId"] = orNull(vehicleId);
                body["driverId"] = item.driverId();
                body["origin"] = text(item.origin());
                body["destination"] = text(item.destination());
                body["purpose"] = text(item.purpose());
                body["startKm"] = item.startKm();
                body["estimatedDistanceKm"] = item.estimatedKm();
                body["odometerPhotoUrl"] = orNull(photoUrl);
                body["startedAt"] = JsonWrite::isoDateTime(item.startedAt());
                body["startLatitude"] = orNull(item.startLatitude());
                body["startLongitude"] = orNull(item.startLongitude());
                const RequestOptions options = withKey(item.clientId());
                const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/trips"), body, options);
                if (!self)
                    co_return count;
                try {
                    if (answer && answer->is_object())
                        tripId = Trip::fromJson(*answer).id();
                } catch (...) {
                }
                if (tripId && item.finishQueued() && item.endKm()) {
                    // Remember the created trip before anything else can fail; from then on a resend
                    // never creates it again, so its start photo is no longer needed.
                    item = item.withServerTripId(*tripId);
                    m_offlineTrips->updateTrip(item.localId(), item);
                    if (uploadedStart)
                        m_offline->removePhoto(*uploadedStart);
                } else if (uploadedStart) {
                    // Kept until the trip has left the stored queue (see below).
                    photosAfterDequeue.append(*uploadedStart);
                }
            }

            if (item.finishQueued() && item.endKm() && tripId) {
                std::optional<QString> endPhotoUrl;
                std::optional<QString> uploadedEnd;
                if (item.localEndOdometerPath() && m_offline->photoExists(*item.localEndOdometerPath())) {
                    const std::optional<QByteArray> bytes = m_offline->readPhoto(*item.localEndOdometerPath());
                    if (!bytes)
                        continue;
                    const QString name =
                        QStringLiteral("km_fim_sync_") +
                        QString::number(item.finishedAt().value_or(item.startedAt()).toMSecsSinceEpoch()) +
                        QStringLiteral(".jpg");
                    const RequestOptions options = withKey(item.clientId() + QStringLiteral("-end-photo"));
                    const QString url = co_await m_api->uploadFile(*bytes, name, options);
                    if (!self)
                        co_return count;
                    endPhotoUrl = ApiService::resolveFileUrl(url, m_api->baseUrl());
                    uploadedEnd = item.localEndOdometerPath();
                }
                Json body = Json::object();
                body["endKm"] = *item.endKm();
                body["odometerPhotoUrl"] = orNull(endPhotoUrl);
                body["observations"] = orNull(item.observations());
                body["finishedAt"] = JsonWrite::isoDateTime(item.finishedAt().value_or(now()));
                body["endLatitude"] = orNull(item.endLatitude());
                body["endLongitude"] = orNull(item.endLongitude());
                body["gpsDistanceKm"] = orNull(item.gpsDistanceKm());
                const RequestOptions options = withKey(item.clientId() + QStringLiteral("-finish"));
                co_await m_api->post(QStringLiteral("/api/trips/%1/finish").arg(*tripId), body, options);
                if (!self)
                    co_return count;
                if (uploadedEnd)
                    photosAfterDequeue.append(*uploadedEnd);
            }

            // The driver may have finished this trip offline while it was being created: keep it,
            // with the server's id, so that the next run sends the finish.
            std::optional<OfflineTrip> latest;
            for (const OfflineTrip& t : m_offlineTrips->loadQueue()) {
                if (t.localId() == item.localId())
                    latest = t;
            }
            if (latest && latest->finishQueued() && !item.finishQueued()) {
                if (tripId) {
                    m_offlineTrips->updateTrip(item.localId(), latest->withServerTripId(*tripId));
                    for (const QString& path : std::as_const(photosAfterDequeue))
                        m_offline->removePhoto(path);
                }
                continue;
            }
            ++count;
            try {
                m_offlineTrips->removeById(item.localId());
                // Photos go only once the trip has left the stored queue: a run that dies earlier
                // resends the very same requests, which the server recognises by their keys.
                for (const QString& path : std::as_const(photosAfterDequeue))
                    m_offline->removePhoto(path);
            } catch (...) {
                // Still queued: a resend carries the same keys and creates nothing new.
            }
        } catch (...) {
            // Stays queued (with the server's id when the trip was already created), for the next
            // run or, when the server refused it, for the user.
            if (self)
                noteSendFailure(item, std::current_exception());
        }
    }

    if (!self)
        co_return count;
    loadOfflineTrips();
    if (count > 0) {
        co_await loadTrips();
        if (!self)
            co_return count;
        co_await loadVehicles();
        if (!self)
            co_return count;
    }
    notify();
    co_return count;
}

std::optional<QString> AppStore::savePhotoLocally(const QByteArray& bytes, const QString& fileName)
{
    return m_offline->savePhotoLocally(bytes, fileName, m_userId);
}

QCoro::Task<QString> AppStore::startTripOffline(OfflineTripStartInput input)
{
    OfflineTrip::Data d;
    d.localId = m_offlineTrips->newLocalId();
    d.plate = input.plate;
    d.driverId = input.driverId;
    d.driverName = input.driverName;
    d.origin = input.origin;
    d.destination = input.destination;
    d.purpose = input.purpose;
    d.startKm = input.startKm;
    d.estimatedKm = input.estimatedKm;
    d.startedAt = now();
    d.startLatitude = input.startLatitude;
    d.startLongitude = input.startLongitude;
    d.localOdometerPath = input.localOdometerPath;
    d.clientId = newClientId();
    d.authorUserId = m_userId;
    const QString localId = d.localId;
    try {
        m_offlineTrips->enqueue(OfflineTrip(std::move(d)));
    } catch (const std::exception&) {
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar a viagem no aparelho."));
    }
    loadOfflineTrips();
    notify();
    co_return localId;
}

QCoro::Task<void> AppStore::finishTripOffline(OfflineTrip trip, OfflineTripFinishInput input)
{
    // The stored trip, not the given copy: a synchronisation may have added the server's id.
    std::optional<OfflineTrip> current;
    for (const OfflineTrip& t : m_offlineTrips->loadQueue()) {
        if (t.localId() == trip.localId()) {
            current = t;
            break;
        }
    }
    if (!current) {
        loadOfflineTrips();
        notify();
        throw ApiException(0, QStringLiteral("Esta viagem ja foi sincronizada. Finalize-a pela lista de viagens."));
    }
    try {
        m_offlineTrips->updateTrip(trip.localId(), current->copyWith(input.endKm, input.endLatitude,
                                                                     input.endLongitude, now(), input.observations));
    } catch (const std::exception&) {
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar a viagem no aparelho."));
    }
    loadOfflineTrips();
    notify();
    co_return;
}
