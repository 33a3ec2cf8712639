#pragma once

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/queue_retry.h"
#include "data/store/outbox_item.h"
#include "data/store/record_list.h"
#include "data/store/store_inputs.h"
#include "models/app_notification.h"
#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/json.h"
#include "models/maintenance_schedule.h"
#include "models/managed_user.h"
#include "models/offline_fuel_record.h"
#include "models/offline_trip.h"
#include "models/trip.h"
#include "models/user_role.h"
#include "models/vehicle.h"
#include "models/vehicle_document.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class DashboardArea;
class ComplianceArea;
class FileSystem;
class LocalStorageService;
class MaintenanceArea;
class OfflineService;
class OfflineTripService;
class PreferencesStore;
class TripAdminArea;
class ReportsArea;
class TrackingArea;

// The one observable store of the signed-in application: the lists the pages show, their loads
// by role with the cache fallback, the notification poll, the server operations and the offline
// queues with their synchronisation. The implementation is split by area (store_*.cpp beside this
// file), like the server's api_* files.
//
// Lists: each is a RecordList (vehicleList(), tripList(), ...) whose row signals feed the pages'
// list models; vehicles(), trips(), ... are the same lists as plain QLists. Each list also has its
// own change signal (vehiclesChanged, tripsChanged, ...), sent only when its content changed.
// `changed` is the store's general notification, sent where the operations notify (the shell
// listens to it). After dispose() no signal is sent any more.
//
// Callers (C++ page states and services) use the QCoro::Task operations; failures are
// ApiException (status 0 and a message for the "not found" cases raised without a request).
class AppStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ApiService* api READ api CONSTANT)
    Q_PROPERTY(ConnectivityService* connectivity READ connectivity CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // True while a synchronisation of the offline queues runs.
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY notificationsChanged)
    // Queued items of the signed-in user waiting to be sent (what a synchronisation sends). Items
    // the server refused are not among them: they wait for the user (failedSyncCount).
    Q_PROPERTY(int pendingSyncCount READ pendingSyncCount NOTIFY pendingSyncCountChanged)
    // Queued items of the signed-in user that the server refused, kept until retried or discarded.
    Q_PROPERTY(int failedSyncCount READ failedSyncCount NOTIFY pendingSyncCountChanged)
    // Queued items of other users of this device, left for them.
    Q_PROPERTY(int otherUsersPendingCount READ otherUsersPendingCount NOTIFY pendingSyncCountChanged)
    // The signed-in driver's record id, or null.
    Q_PROPERTY(QVariant driverId READ driverIdForQml NOTIFY driverIdChanged)

public:
    static constexpr std::chrono::milliseconds kPollInterval{30000};
    // Records asked for per request where a list is loaded page by page.
    static constexpr int kPageSize = 100;

    // preferences: the cache and the offline queues; files: the local photos. clock: "now" for the
    // times the store writes (the system clock when null). None of them is owned.
    AppStore(ApiService* api, ConnectivityService* connectivity, PreferencesStore* preferences, FileSystem* files,
             const Clock* clock = nullptr, QObject* parent = nullptr);
    ~AppStore() override;

    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

    ApiService* api() const { return m_api; }
    ConnectivityService* connectivity() const { return m_connectivity; }
    // Whether the server can be reached now, as the connectivity monitor last found.
    bool isOnline() const;
    // The address an image may be loaded from for a file reference the server or the offline queue
    // holds (PhotoAddress's rule: the server's files, web and inline images, the app's own saved
    // photos); empty when it may not be loaded.
    Q_INVOKABLE QUrl fileUrl(const QString& reference) const;
    // "Now" for the store's writes and for pages that count from today.
    const Clock* clock() const { return m_clock; }
    // What initialize runs (not awaited) once a driver's lists are loaded: the session resumes the
    // trip tracking there.
    void setTrackingRestore(std::function<void()> restore) { m_trackingRestore = std::move(restore); }

    OfflineService* offlineService() const { return m_offline.get(); }
    OfflineTripService* offlineTripService() const { return m_offlineTrips.get(); }
    // The administrators' trip list: one trip by id and the open/finished counts.
    TripAdminArea* tripAdmin() const { return m_tripAdmin.get(); }
    // Live positions and recorded routes of trips.
    TrackingArea* tracking() const { return m_tracking.get(); }

    const QList<Vehicle>& vehicles() const { return m_vehicles.items(); }
    const QList<Driver>& drivers() const { return m_drivers.items(); }
    const QList<FuelRecord>& fuelRecords() const { return m_fuelRecords.items(); }
    const QList<Trip>& trips() const { return m_trips.items(); }
    const QList<ManagedUser>& users() const { return m_users.items(); }
    const QList<AppNotification>& notifications() const { return m_notifications.items(); }
    const QList<FineRecord>& fines() const { return m_fines.items(); }
    const QList<VehicleDocument>& documents() const { return m_documents.items(); }
    const QList<OfflineFuelRecord>& offlineQueue() const { return m_offlineQueue.items(); }
    const QList<OfflineTrip>& offlineTrips() const { return m_offlineTripList.items(); }

    // The same lists with their row signals, for list models.
    RecordList<Vehicle>& vehicleList() { return m_vehicles; }
    RecordList<Driver>& driverList() { return m_drivers; }
    RecordList<FuelRecord>& fuelRecordList() { return m_fuelRecords; }
    RecordList<Trip>& tripList() { return m_trips; }
    RecordList<ManagedUser>& userList() { return m_users; }
    RecordList<AppNotification>& notificationList() { return m_notifications; }
    RecordList<FineRecord>& fineList() { return m_fines; }
    RecordList<VehicleDocument>& documentList() { return m_documents; }
    RecordList<OfflineFuelRecord>& offlineQueueList() { return m_offlineQueue; }
    RecordList<OfflineTrip>& offlineTripList() { return m_offlineTripList; }

    // The administrators' indicators (dashboard_area.h).
    DashboardArea* dashboard() const { return m_dashboardArea.get(); }
    bool isLoading() const { return m_isLoading; }
    // True while initialize, a poll tick or refreshOperations runs: their lists load side by side,
    // so some may already hold the new answer while others do not yet.
    bool isReloading() const { return m_reloads > 0; }
    bool isSyncing() const { return m_syncRunning; }
    std::optional<int> driverId() const { return m_driverId; }
    bool isDisposed() const { return m_disposed; }
    bool isPolling() const { return m_pollTimer.isActive(); }

    int unreadCount() const;
    int pendingSyncCount() const;
    int failedSyncCount() const;
    int otherUsersPendingCount() const;
    // The signed-in user, whose queued items this store sends and whose lists it caches (set before
    // initialize; without a user nothing is cached).
    void setUserId(std::optional<int> userId);
    std::optional<int> userId() const { return m_userId; }
    QVariant driverIdForQml() const;

    // ---- Loading, polling, notifications (app_store.cpp, store_notifications.cpp) -------------

    // Loads every list of the role side by side, then starts the poll and the connectivity
    // subscription (and, for a driver, the tracking restore, see setTrackingRestore). When a load met a 401 or 403 it
    // still ends loading, starts neither poll nor tracking, and fails with the first such
    // ApiException so that the root signs the user out.
    QCoro::Task<void> initialize(UserRole role, std::optional<int> driverId);
    QCoro::Task<void> refreshOperations(UserRole role);
    QCoro::Task<void> markNotificationsRead();
    // Stops the poll and the connectivity subscription; no signal is sent afterwards.
    void dispose();

    // ---- Offline queues and synchronisation (store_sync.cpp) -----------------------------------

    // Sends both queues and refreshes; nothing while offline. Only one runs at a time: a call made
    // while one runs waits for it and then runs once more, so items queued meanwhile are sent too
    // (calls that arrive while one is already waiting share that next run).
    QCoro::Task<void> syncAll(UserRole role);
    // The number of fuel records / trips sent. Each waits for a running synchronisation first.
    QCoro::Task<int> syncOfflineQueue();
    QCoro::Task<int> syncOfflineTrips();
    // Queues a trip started offline; answers its local id. Failures to store are ApiException(0).
    QCoro::Task<QString> startTripOffline(OfflineTripStartInput input);
    // Finishes the stored trip with that local id (keeping what a running synchronisation added);
    // fails with a message when the trip already left the queue.
    QCoro::Task<void> finishTripOffline(OfflineTrip trip, OfflineTripFinishInput input);
    // The photo's path in the documents folder's "/offline_photos", or nullopt on any failure.
    std::optional<QString> savePhotoLocally(const QByteArray& bytes, const QString& fileName);

    // ---- What the user keeps on this device (store_device_data.cpp) ----------------------------

    // Removes the signed-in user's data from the device, for a sign-out that asks for it: the cached
    // lists always; the user's queued items with their photos only when discardQueued (the user
    // agreed to lose them); the user's saved photos only once none of the user's items is queued,
    // since queued items need theirs. Answers whether nothing of the user's stays (false also
    // without a user, whose data cannot be told apart). Never fails.
    QCoro::Task<bool> eraseDeviceData(bool discardQueued);

    // ---- The outbox (store_outbox.cpp) ----
    // Every queued item of the signed-in user, fuel records first, each queue in sending order
    // (other users' items are theirs to retry or discard). outboxChanged when any of it changes.
    QList<OutboxItem> outboxItems() const;
    // Clears the item's failure and, when online, synchronises at once. Fails (ApiException(0))
    // when the item is no longer queued or cannot be stored.
    QCoro::Task<void> retryQueued(QString clientId);
    // Removes the item from its queue and deletes its local photos; it is never sent. Fails
    // (ApiException(0)) while it is being sent and when it cannot be stored.
    QCoro::Task<void> discardQueued(QString clientId);
    // Automatic retries after a synchronisation that could not send everything: the first wait, and
    // the longest the doubling waits grow to.
    void setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds max);
    // The wait of the automatic retry now scheduled, or nullopt when none is.
    std::optional<std::chrono::milliseconds> scheduledRetry() const;

    // ---- Trips (store_trips.cpp) ---------------------------------------------------------------

    // The new trip's id (or none).
    QCoro::Task<std::optional<int>> startTrip(TripStartInput input);
    QCoro::Task<void> finishTrip(Trip trip, TripFinishInput input);
    // The server's estimate in km, or nullopt when it cannot estimate (no connection, error,
    // an answer without a number). Never fails.
    QCoro::Task<std::optional<double>> estimateRouteKm(QString origin, QString destination);
    // The server's name for a place ("Praca da Matriz, Centro"), or empty when it has none or
    // cannot be asked. Never fails.
    QCoro::Task<QString> placeName(double latitude, double longitude);
    // The length in km of the route the server holds for the trip, or nullopt when it holds no
    // point or cannot be asked. Never fails.
    QCoro::Task<std::optional<double>> recordedRouteKm(int tripId);
    // The length in km of a list of points {latitude, longitude} in order; points without finite
    // coordinates are skipped; nullopt without any point.
    static std::optional<double> routeLengthKm(const Json& points);
    // The uploaded file's URL; failures other than ApiException become ApiException(0,
    // "Erro ao enviar imagem: ...").
    QCoro::Task<QString> uploadPhoto(QByteArray bytes, QString fileName);
    // Where a photo went: the server's address (online) or its path on the device (offline).
    struct StoredPhoto
    {
        QString reference;
        bool onDevice = false;
    };
    // Keeps a prepared photo for a record: uploaded while online, saved on the device while offline
    // (the queue sends it with its record). Any failure but a lapsed session (401/403, rethrown) is
    // ApiException(0, failureText).
    QCoro::Task<StoredPhoto> storePhoto(QByteArray bytes, QString fileName, QString failureText);

    // ---- Fuel (store_fuel.cpp) -----------------------------------------------------------------

    // offline true: queues the record on the device instead (with the local photo paths).
    QCoro::Task<void> addFuelRecord(FuelRecordInput input, bool offline);
    QCoro::Task<void> rejectFuelRecord(FuelRecord record);
    QCoro::Task<void> setFuelStatus(FuelRecord record);
    // How many refuellings the server holds with that server status (PENDING, APPROVED, REJECTED),
    // however many the store keeps. Failures are ApiException.
    QCoro::Task<int> countFuelRecords(QString serverStatus);

    // ---- Fleet (store_fleet.cpp) ---------------------------------------------------------------

    QCoro::Task<void> saveVehicle(Vehicle vehicle);
    QCoro::Task<void> deactivateVehicle(QString plate);
    // What the server sums over a vehicle's whole history: refuellings (rejected ones cost
    // nothing), done maintenance, fines and trips. Administrators only; failures are ApiException.
    struct VehicleCosts
    {
        double fuel = 0.0;
        double fuelLiters = 0.0;
        int fuelCount = 0;
        double maintenance = 0.0;
        double fines = 0.0;
        int fineCount = 0;
        int tripCount = 0;
        int tripKm = 0;
        bool operator==(const VehicleCosts&) const = default;
    };
    QCoro::Task<VehicleCosts> vehicleCosts(int vehicleId);
    // An administrator lowering a vehicle's km after a mistyped reading (the server keeps the reason).
    QCoro::Task<void> correctVehicleKm(int vehicleId, int km, QString reason);

    // ---- Compliance (store_compliance.cpp) -----------------------------------------------------

    QCoro::Task<void> loadFines();
    QCoro::Task<void> loadDocuments();
    // Recording and changing fines, documents, accidents and reservations (compliance_area.h).
    ComplianceArea* compliance() const { return m_compliance.get(); }

    // ---- Maintenance (maintenance_area.h) ------------------------------------------------------

    // The schedules and their operations.
    MaintenanceArea* maintenance() const { return m_maintenance.get(); }

    // ---- People (store_people.cpp) -------------------------------------------------------------

    QCoro::Task<void> saveDriver(Driver driver);
    QCoro::Task<void> createDriverWithUser(NewDriverAccountInput input);
    QCoro::Task<void> linkDriver(int userId, std::optional<int> driverId);
    QCoro::Task<void> activateUser(int userId);
    QCoro::Task<void> deactivateUser(int userId);
    // An administrator setting another account's password.
    QCoro::Task<void> setUserPassword(int userId, QString password);
    // The signed-in user changing their own password: the server checks the current one.
    QCoro::Task<void> changeOwnPassword(int userId, QString currentPassword, QString newPassword);

    // A 401/403 met by work nobody awaits through the store (a paged list asking for its next
    // page): sends sessionRefused so that the root signs the user out, as after initialize. Other
    // failures and a disposed store send nothing.
    void reportSessionRefused(const ApiException& error);

    // ---- Areas ----
    // Reports: the period's records read from the server and the exported files.
    ReportsArea* reports() const { return m_reports.get(); }

Q_SIGNALS:
    // The store's general notification.
    void changed();
    void vehiclesChanged();
    void driversChanged();
    void fuelRecordsChanged();
    void tripsChanged();
    void usersChanged();
    // Also the change signal of unreadCount.
    void notificationsChanged();
    void finesChanged();
    void documentsChanged();
    void offlineQueueChanged();
    void offlineTripsChanged();
    void pendingSyncCountChanged();
    void isLoadingChanged();
    // The last running reload (see isReloading) has ended: every list it loaded is in.
    void reloadEnded();
    void isSyncingChanged();
    void driverIdChanged();
    // outboxItems changed (an item queued, sent, being sent, refused, retried or discarded).
    void outboxChanged();
    // The server refused the session on a request reported through reportSessionRefused.
    void sessionRefused();

private:
    friend class ComplianceArea;
    // Areas load their lists with loadList and notify after their changes.
    friend class MaintenanceArea;

    // How a list load reads its answer and treats failures. AllPages: an array, or paging objects
    // asked for page by page (getAllPages) and joined.
    enum class ListShape { ArrayOrPage, AllPages, Array };
    enum class OnAuthFailure { Pass, Swallow };
    template<typename T>
    struct ListCacheSlot
    {
        void (LocalStorageService::*write)(const QList<T>&) const = nullptr;
        QList<T> (LocalStorageService::*read)() const = nullptr;
    };

    // The one list load: GET path, build the records, replace the list. With a cache slot, a
    // success is cached and a failure fills an empty list from the cache. 401/403 are passed on
    // (unless told otherwise); every other failure keeps the list as it is. Returns whether the
    // list was replaced (from the server or the cache).
    // `allOf`, when given, is a filtered server list whose every record the list must hold however
    // old (the refuellings waiting for review, the trips under way): when `path` answered a page
    // that is not the whole list, all of allOf's pages are read too and the records `path` did not
    // bring are added after its own, in the server's order.
    template<typename T>
    QCoro::Task<bool> loadList(QString path, RecordList<T>* list, ListShape shape, ListCacheSlot<T> cache = {},
                               OnAuthFailure onAuth = OnAuthFailure::Pass, QString allOf = {});

    // Every page of a paged list: GET path?page=N&size=kPageSize from page 0 until the server's
    // totalElements (or its totalPages) is reached, a page comes back empty or the answer is not a
    // paging object (an array is the whole list). The contents joined, as one array; any page's
    // failure fails it.
    QCoro::Task<Json> getAllPages(QString path);

    QCoro::Task<void> loadVehicles();
    QCoro::Task<void> loadDrivers();
    QCoro::Task<void> loadFuelRecords();
    QCoro::Task<void> loadTrips();
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> loadNotifications(UserRole role);
    void loadOfflineQueue();
    void loadOfflineTrips();

    // Counts a reload from its start to its end; reloadEnded when the last one ends.
    class ReloadScope
    {
    public:
        explicit ReloadScope(AppStore* store);
        ~ReloadScope();
        ReloadScope(const ReloadScope&) = delete;
        ReloadScope& operator=(const ReloadScope&) = delete;

    private:
        QPointer<AppStore> m_store;
    };

    void startPolling(UserRole role);
    void listenConnectivity(UserRole role);
    QCoro::Task<void> pollTick(UserRole role);

    // Suspends until the running synchronisation releases the queues (resumed from the event loop).
    struct SyncIdle
    {
        AppStore* store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store->m_syncWaiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    QCoro::Task<void> acquireSync();
    void releaseSync();
    // Runs one queue's sending while holding the queues.
    QCoro::Task<int> sendExclusively(QCoro::Task<int> (AppStore::*send)());
    QCoro::Task<int> sendFuelQueue();
    QCoro::Task<int> sendTripQueue();
    // After a failed send: a refusal marks the stored item failed with the server's message;
    // anything else leaves it queued and asks for an automatic retry.
    void noteSendFailure(const OfflineFuelRecord& item, const std::exception_ptr& error);
    void noteSendFailure(const OfflineTrip& item, const std::exception_ptr& error);
    // QueueRetry::Outcome::Fail with the message for a refusal; nullopt for anything to retry.
    static std::optional<QString> refusalOf(const std::exception_ptr& error);
    void setSending(const QString& clientId);
    struct SendingScope;
    // After a syncAll: schedules the next automatic retry when something could not be sent, or
    // forgets the waits when everything that could go went.
    void scheduleRetry();

    // The vehicle with this plate and an id, or an ApiException(0, message) without a request.
    int vehicleIdByPlate(const QString& plate, const QString& notFoundMessage) const;
    QDateTime now() const;

    QCoro::Task<void> reviewFuelRecord(FuelRecord record, QString action, QString statusLabel);
    QCoro::Task<void> setUserActive(int userId, bool active);

    void notify();
    // Sends `signal` when `list` changes, while the store is not disposed.
    void forward(RecordListBase& list, void (AppStore::*signal)());
    void setLoading(bool loading);
    void setSyncing(bool syncing);

    QPointer<ApiService> m_api;
    QPointer<ConnectivityService> m_connectivity;
    PreferencesStore* m_preferences;
    FileSystem* m_files;
    std::function<void()> m_trackingRestore;
    const Clock* m_clock;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<LocalStorageService> m_cache;
    std::unique_ptr<OfflineService> m_offline;
    std::unique_ptr<OfflineTripService> m_offlineTrips;
    std::unique_ptr<TripAdminArea> m_tripAdmin;
    std::unique_ptr<TrackingArea> m_tracking;
    std::unique_ptr<ComplianceArea> m_compliance;
    std::unique_ptr<MaintenanceArea> m_maintenance;

    RecordList<Vehicle> m_vehicles;
    RecordList<Driver> m_drivers;
    RecordList<FuelRecord> m_fuelRecords;
    RecordList<Trip> m_trips;
    RecordList<ManagedUser> m_users;
    RecordList<AppNotification> m_notifications;
    RecordList<FineRecord> m_fines;
    RecordList<VehicleDocument> m_documents;
    RecordList<OfflineFuelRecord> m_offlineQueue;
    RecordList<OfflineTrip> m_offlineTripList;
    std::unique_ptr<DashboardArea> m_dashboardArea;
    bool m_isLoading = false;
    int m_reloads = 0;
    std::optional<int> m_driverId;
    std::optional<int> m_userId;

    QTimer m_pollTimer;
    QMetaObject::Connection m_pollConnection;
    QMetaObject::Connection m_connectivityConnection;
    std::chrono::milliseconds m_pollInterval{kPollInterval};
    bool m_disposed = false;

    bool m_syncRunning = false;   // a synchronisation holds the queues
    bool m_syncAllWaiting = false; // a syncAll waits to run after the current one
    quint64 m_lastTicket = 0;      // syncAll runs, numbered in the order they were asked for
    quint64 m_waitingTicket = 0;   // the run waiting behind the current one
    quint64 m_finishedTicket = 0;  // the last run whose sending is over
    std::vector<std::coroutine_handle<>> m_syncWaiters;

    std::optional<UserRole> m_role;  // the role of the last synchronisation (for retries)
    QString m_sendingClientId;       // the item being sent now
    bool m_retryNeeded = false;      // the running synchronisation left an item to retry
    QueueRetry::Backoff m_backoff;
    QTimer m_retryTimer;

    std::unique_ptr<ReportsArea> m_reports;
};
