/*
 * Builds the store's services and areas, forwards each list's changes to its signal, counts the
 * queued items by user, and runs the load, poll and connectivity cycle that initialize starts.
 * initialize loads the role's lists side by side. Unless one of them met a 401 or 403, it then
 * starts a repeating poll timer and subscribes to connectivity. Each poll tick reloads the
 * notifications, and the operational lists too when unread notifications grew; coming online
 * resets the backoff and synchronises. Signals are gated on m_disposed, which dispose and the
 * destructor set, and coroutines keep a QPointer to the store and stop if it is destroyed during
 * an await.
 */
#include "data/store/app_store.h"

#include "data/connectivity_service.h"
#include "data/store/compliance_area.h"
#include "data/local_storage_service.h"
#include "data/photo_address.h"
#include "data/store/dashboard_area.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "data/store/reports_area.h"
#include "data/store/maintenance_area.h"
#include "data/store/store_list_load.h"
#include "data/store/store_support.h"
#include "data/store/trip_admin_area.h"
#include "data/store/tracking_area.h"
#include "platform/clock.h"

using namespace store_support;

AppStore::AppStore(ApiService* api, ConnectivityService* connectivity, PreferencesStore* preferences,
                   FileSystem* files, const Clock* clock, QObject* parent)
    : QObject(parent), m_api(api), m_connectivity(connectivity), m_preferences(preferences), m_files(files),
      m_clock(clock),
      m_cache(std::make_unique<LocalStorageService>(preferences))
{
    // The clock has to be settled before the offline services are built, since both take it.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    m_offline = std::make_unique<OfflineService>(preferences, files, m_clock);
    m_offlineTrips = std::make_unique<OfflineTripService>(preferences, m_clock);
    m_tripAdmin = std::make_unique<TripAdminArea>(this);
    m_dashboardArea = std::make_unique<DashboardArea>(*this);
    m_reports = std::make_unique<ReportsArea>(this, files);
    m_tracking = std::make_unique<TrackingArea>(this);
    m_compliance = std::make_unique<ComplianceArea>(*this);
    m_maintenance = std::make_unique<MaintenanceArea>(this);
    m_pollTimer.setSingleShot(false);

    forward(m_vehicles, &AppStore::vehiclesChanged);
    forward(m_drivers, &AppStore::driversChanged);
    forward(m_fuelRecords, &AppStore::fuelRecordsChanged);
    forward(m_trips, &AppStore::tripsChanged);
    forward(m_users, &AppStore::usersChanged);
    forward(m_notifications, &AppStore::notificationsChanged);
    forward(m_fines, &AppStore::finesChanged);
    forward(m_documents, &AppStore::documentsChanged);
    // The offline lists drive three signals each: their own, the user's counts (pending, failed
    // and others all notify through pendingSyncCountChanged) and the outbox.
    forward(m_offlineQueue, &AppStore::offlineQueueChanged);
    forward(m_offlineQueue, &AppStore::pendingSyncCountChanged);
    forward(m_offlineTripList, &AppStore::offlineTripsChanged);
    forward(m_offlineTripList, &AppStore::pendingSyncCountChanged);
    forward(m_offlineQueue, &AppStore::outboxChanged);
    forward(m_offlineTripList, &AppStore::outboxChanged);

    m_retryTimer.setSingleShot(true);
    // Retries run with the role of the last synchronisation; none runs before a role is known or
    // once the store is disposed.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_role && !m_disposed)
            detached(syncAll(*m_role));
    });
}

AppStore::~AppStore()
{
    // Set first so that every signal guard reads it while the members are torn down.
    m_disposed = true;
    m_pollTimer.stop();
    m_retryTimer.stop();
    QObject::disconnect(m_connectivityConnection);
}

void AppStore::forward(RecordListBase& list, void (AppStore::*signal)())
{
    // The signal is a member-function pointer, so one lambda shape serves every list.
    connect(&list, &RecordListBase::changed, this, [this, signal] {
        if (!m_disposed)
            Q_EMIT(this->*signal)();
    });
}

int AppStore::pendingSyncCount() const
{
    int n = 0;
    for (const OfflineFuelRecord& r : m_offlineQueue.items())
        n += r.queuedBy(m_userId) && !r.isFailed() ? 1 : 0;
    for (const OfflineTrip& t : m_offlineTripList.items())
        n += t.queuedBy(m_userId) && !t.isFailed() ? 1 : 0;
    return n;
}

int AppStore::failedSyncCount() const
{
    int n = 0;
    for (const OfflineFuelRecord& r : m_offlineQueue.items())
        n += r.queuedBy(m_userId) && r.isFailed() ? 1 : 0;
    for (const OfflineTrip& t : m_offlineTripList.items())
        n += t.queuedBy(m_userId) && t.isFailed() ? 1 : 0;
    return n;
}

int AppStore::otherUsersPendingCount() const
{
    // Whatever is neither the user's pending nor failed: with 5 queued, of which 2 are pending and
    // 1 failed for the user, 2 remain.
    return int(m_offlineQueue.size() + m_offlineTripList.size()) - pendingSyncCount() - failedSyncCount();
}

void AppStore::setUserId(std::optional<int> userId)
{
    if (m_userId == userId)
        return;
    // Both signals follow because the counts and the outbox are filtered by this id.
    m_userId = userId;
    m_cache->setUserId(userId);
    if (!m_disposed) {
        Q_EMIT pendingSyncCountChanged();
        Q_EMIT outboxChanged();
    }
}

AppStore::ReloadScope::ReloadScope(AppStore* store) : m_store(store)
{
    ++store->m_reloads;
}

AppStore::ReloadScope::~ReloadScope()
{
    // Overlapping reloads (initialize and a poll tick) each hold one count; only the last to end
    // sends reloadEnded, and a destroyed store is not touched.
    if (m_store && --m_store->m_reloads == 0 && !m_store->m_disposed)
        Q_EMIT m_store->reloadEnded();
}

QDateTime AppStore::now() const
{
    return m_clock->now();
}

void AppStore::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void AppStore::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    if (!m_disposed)
        Q_EMIT isLoadingChanged();
}

void AppStore::setSyncing(bool syncing)
{
    if (m_syncRunning == syncing)
        return;
    m_syncRunning = syncing;
    if (!m_disposed)
        Q_EMIT isSyncingChanged();
}


QVariant AppStore::driverIdForQml() const
{
    return m_driverId ? QVariant(*m_driverId) : QVariant();
}

int AppStore::vehicleIdByPlate(const QString& plate, const QString& notFoundMessage) const
{
    for (const Vehicle& v : m_vehicles) {
        if (v.plate() == plate) {
            // The first vehicle with this plate decides: without an id the search stops and fails
            // like an unknown plate.
            if (!v.id())
                break;
            return *v.id();
        }
    }
    throw ApiException(0, notFoundMessage);
}

// ---- initialize, poll, connectivity -------------------------------------------------------------

QCoro::Task<void> AppStore::initialize(UserRole role, std::optional<int> driverId)
{
    // Checked after the awaits: the store may be destroyed while a load is suspended.
    QPointer<AppStore> self(this);
    const ReloadScope reload(this);
    if (m_driverId != driverId) {
        m_driverId = driverId;
        if (!m_disposed)
            Q_EMIT driverIdChanged();
    }
    m_role = role;
    setLoading(true);
    notify();

    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadVehicles());
    loads.push_back(loadDrivers());
    loads.push_back(loadFuelRecords());
    loads.push_back(loadTrips());
    loads.push_back(loadNotifications(role));
    // The offline queues are read from the device at once, not awaited.
    loadOfflineQueue();
    loadOfflineTrips();
    if (role == UserRole::admin) {
        loads.push_back(loadFines());
        loads.push_back(m_maintenance->loadSchedules());
        loads.push_back(loadDocuments());
        loads.push_back(loadUsers());
    } else if (role == UserRole::maintenance) {
        loads.push_back(m_maintenance->loadSchedules());
    }

    std::optional<ApiException> firstAuth;
    // The tasks already run once created, so awaiting them in turn still overlaps them; each
    // failure is caught so the other lists keep loading, and only the first 401/403 is kept.
    for (auto& load : loads) {
        try {
            co_await load;
        } catch (const ApiException& e) {
            if (isAuthFailure(e) && !firstAuth)
                firstAuth = e;
        } catch (...) {
        }
    }
    if (!self)
        co_return;

    setLoading(false);
    notify();

    if (firstAuth) {
        // The session is refused: the root signs the user out, so nothing keeps running.
        m_pollTimer.stop();
        QObject::disconnect(m_connectivityConnection);
        // Thrown only after loading is switched off and the poll and subscription are cut, so a
        // failed start leaves nothing running.
        throw *firstAuth;
    }
    // A store disposed during the loads starts no poll.
    if (m_disposed)
        co_return;

    startPolling(role);
    listenConnectivity(role);
    // Only drivers resume tracking, and only after their lists are in.
    if (role == UserRole::driver && m_trackingRestore)
        m_trackingRestore();
}

void AppStore::startPolling(UserRole role)
{
    // Stopping and disconnecting first keeps a repeated initialize from stacking a second timeout
    // connection.
    m_pollTimer.stop();
    QObject::disconnect(m_pollConnection);
    m_pollTimer.setInterval(m_pollInterval);
    m_pollConnection = connect(&m_pollTimer, &QTimer::timeout, this, [this, role] { detached(pollTick(role)); });
    m_pollTimer.start();
}

QCoro::Task<void> AppStore::pollTick(UserRole role)
{
    // Offline or disposed ticks do nothing; the next tick tries again.
    if (m_disposed || !m_connectivity || !m_connectivity->isOnline())
        co_return;
    QPointer<AppStore> self(this);
    const ReloadScope reload(this);
    // Any failure ends the tick quietly; the next one starts afresh.
    try {
        const int before = unreadCount();
        co_await loadNotifications(role);
        if (!self)
            co_return;
        // The other lists reload only when unread notifications grew, e.g. from 3 to 5; a tick
        // without news costs one request.
        if (unreadCount() > before) {
            std::vector<QCoro::Task<void>> loads;
            loads.push_back(loadFuelRecords());
            loads.push_back(loadTrips());
            loads.push_back(loadVehicles());
            co_await awaitAll(std::move(loads));
            if (!self)
                co_return;
        }
        notify();
    } catch (...) {
    }
}

void AppStore::listenConnectivity(UserRole role)
{
    QObject::disconnect(m_connectivityConnection);
    if (!m_connectivity)
        return;
    m_connectivityConnection = connect(m_connectivity, &ConnectivityService::changed, this, [this, role](bool online) {
        notify();
        // Coming online resets the backoff so that items left to retry go again at the first wait,
        // and synchronises at once.
        if (online) {
            // A new connection: whatever failed on the old one is worth trying soon again.
            m_backoff.reset();
            detached(syncAll(role));
        }
    });
}

QCoro::Task<void> AppStore::refreshOperations(UserRole role)
{
    QPointer<AppStore> self(this);
    const ReloadScope reload(this);
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadVehicles());
    loads.push_back(loadFuelRecords());
    loads.push_back(loadTrips());
    loads.push_back(loadNotifications(role));
    co_await awaitAll(std::move(loads));
    if (self)
        notify();
}

void AppStore::dispose()
{
    m_pollTimer.stop();
    m_retryTimer.stop();
    QObject::disconnect(m_pollConnection);
    QObject::disconnect(m_connectivityConnection);
    m_disposed = true;
}

void AppStore::reportSessionRefused(const ApiException& error)
{
    if (isAuthFailure(error) && !m_disposed)
        Q_EMIT sessionRefused();
}

bool AppStore::isOnline() const
{
    return m_connectivity && m_connectivity->isOnline();
}

QUrl AppStore::fileUrl(const QString& reference) const
{
    std::optional<QString> base;
    if (m_api)
        base = m_api->baseUrl();
    // Without an API the base stays nullopt; without the offline service the photos folder is
    // passed empty.
    return PhotoAddress::resolve(reference, base, m_offline ? m_offline->photosFolder() : QString());
}
