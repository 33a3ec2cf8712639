#pragma once

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "models/app_notification.h"
#include "models/dashboard_summary.h"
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

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <coroutine>
#include <vector>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class FileSystem;
class LocalStorageService;
class OfflineService;
class OfflineTripService;
class PreferencesStore;

// Inputs of the operations that take many values (C++ callers build one in a local first, then
// co_await the operation with it).
struct TripStartInput
{
    QString plate;
    std::optional<int> driverId;
    QString origin;
    QString destination;
    QString purpose;
    int startKm = 0;
    double estimatedDistanceKm = 0.0;
    std::optional<QString> odometerPhotoUrl;
    std::optional<double> startLatitude;
    std::optional<double> startLongitude;
};

struct TripFinishInput
{
    int endKm = 0;
    std::optional<double> endLatitude;
    std::optional<double> endLongitude;
    std::optional<double> gpsDistanceKm;
    std::optional<QString> observations;
    std::optional<QString> odometerPhotoUrl;
};

struct FuelRecordInput
{
    QString plate;
    std::optional<int> driverId;
    QString driverName;
    QString fuelType = QStringLiteral("GASOLINA");
    double liters = 0.0;
    double total = 0.0;
    int odometerKm = 0;
    std::optional<QString> invoiceFileUrl;
    std::optional<QString> odometerPhotoUrl;
    // Offline only: the photos saved on the device (OfflineService::savePhotoLocally).
    std::optional<QString> localInvoicePath;
    std::optional<QString> localOdometerPath;
};

struct FineInput
{
    QString plate;
    std::optional<int> driverId;
    QDateTime fineDate;
    QString infraction;
    std::optional<QString> location;
    double amount = 0.0;
};

struct ScheduleInput
{
    int vehicleId = 0;
    QDateTime scheduledDate;
    std::optional<QString> serviceType;
    std::optional<QString> workshopName;
    std::optional<QString> description;
    std::optional<double> estimatedCost;
    bool isRecurring = false;
    std::optional<int> recurringIntervalKm;
};

struct ScheduleCompletionInput
{
    std::optional<double> actualCost;
    std::optional<QString> invoicePhotoUrl;
    std::optional<QString> checklistJson;
    std::optional<QString> mechanicNotes;
    std::optional<int> completedKm;
    std::optional<int> workshopRating;
};

struct DocumentInput
{
    int vehicleId = 0;
    QString documentType;
    QDateTime expiryDate;
    std::optional<QString> description;
};

struct NewDriverAccountInput
{
    QString name;
    QString document;
    QString phone;
    QString department;
    QString email;
    QString password;
};

struct OfflineTripStartInput
{
    QString plate;
    int driverId = 0;
    QString driverName;
    QString origin;
    QString destination;
    QString purpose;
    int startKm = 0;
    double estimatedKm = 0.0;
    std::optional<QString> localOdometerPath;
    std::optional<double> startLatitude;
    std::optional<double> startLongitude;
};

struct OfflineTripFinishInput
{
    int endKm = 0;
    std::optional<double> endLatitude;
    std::optional<double> endLongitude;
    std::optional<QString> observations;
};

// The one observable store of the signed-in application: the lists the pages show, their loads
// by role with the cache fallback, the notification poll, the server operations and the offline
// queues with their synchronisation.
//
// Change signals: each list has its own signal (vehiclesChanged, tripsChanged, ...) sent when the
// list is replaced, so a page redraws only what it shows. `changed` is the store's general
// notification, sent where the documented operations notify (the shell rebuilds on it).
// After dispose() no signal is sent any more.
//
// C++ callers use the QCoro::Task operations; failures are ApiException (status 0 and a message
// for the "not found" cases raised without a request).
//
// QML callers use the *Qml invokables. They take plain values or a QVariantMap (never a record:
// records are identified by id) and return a QCoro::QmlTask that never fails; `.then()` receives
// a result map:
//     { ok: true,  value: <result or undefined> }
//     { ok: false, error: "<message for the user>", statusCode: <int, 0 without a server answer> }
// e.g.  store.startTripQml({ plate: p, driverId: id, origin: o, destination: d, purpose: "",
//                            startKm: 1200, estimatedDistanceKm: 12.5 })
//           .then(function(r) { if (!r.ok) snack("Erro ao salvar: " + r.error) })
// The root calls QCoro::Qml::registerTypes() once, before loading QML, so that QML can call then().
// Map keys are the input names of the C++ structs above; missing optional keys (or null) mean none.
// Dates are JS Date objects or ISO text. Roles are the member names "admin", "driver", "maintenance".
class AppStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ApiService* api READ api CONSTANT)
    Q_PROPERTY(ConnectivityService* connectivity READ connectivity CONSTANT)
    // The trip tracking service; null until one is installed.
    Q_PROPERTY(QObject* tracking READ tracking NOTIFY trackingChanged)

    Q_PROPERTY(QVariantList vehicles READ vehiclesForQml NOTIFY vehiclesChanged)
    Q_PROPERTY(QVariantList drivers READ driversForQml NOTIFY driversChanged)
    Q_PROPERTY(QVariantList fuelRecords READ fuelRecordsForQml NOTIFY fuelRecordsChanged)
    Q_PROPERTY(QVariantList trips READ tripsForQml NOTIFY tripsChanged)
    Q_PROPERTY(QVariantList users READ usersForQml NOTIFY usersChanged)
    Q_PROPERTY(QVariantList notifications READ notificationsForQml NOTIFY notificationsChanged)
    Q_PROPERTY(QVariantList fines READ finesForQml NOTIFY finesChanged)
    Q_PROPERTY(QVariantList schedules READ schedulesForQml NOTIFY schedulesChanged)
    Q_PROPERTY(QVariantList documents READ documentsForQml NOTIFY documentsChanged)
    Q_PROPERTY(QVariantList offlineQueue READ offlineQueueForQml NOTIFY offlineQueueChanged)
    Q_PROPERTY(QVariantList offlineTrips READ offlineTripsForQml NOTIFY offlineTripsChanged)
    // A DashboardSummary, or null before the first successful load.
    Q_PROPERTY(QVariant dashboard READ dashboardForQml NOTIFY dashboardChanged)
    // Chart rows: lists of maps as the server sent them.
    Q_PROPERTY(QVariantList costPerKm READ costPerKmForQml NOTIFY costPerKmChanged)
    Q_PROPERTY(QVariantList consumption READ consumptionForQml NOTIFY consumptionChanged)
    Q_PROPERTY(QVariantList utilization READ utilizationForQml NOTIFY utilizationChanged)

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // True while a synchronisation of the offline queues runs.
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY notificationsChanged)
    Q_PROPERTY(int pendingSyncCount READ pendingSyncCount NOTIFY pendingSyncCountChanged)
    // The signed-in driver's record id, or null.
    Q_PROPERTY(QVariant driverId READ driverIdForQml NOTIFY driverIdChanged)

public:
    static constexpr std::chrono::milliseconds kPollInterval{30000};

    // preferences: the cache and the offline queues; files: the local photos. clock: "now" for the
    // times the store writes (the system clock when null). None of them is owned.
    AppStore(ApiService* api, ConnectivityService* connectivity, PreferencesStore* preferences, FileSystem* files,
             const Clock* clock = nullptr, QObject* parent = nullptr);
    ~AppStore() override;

    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

    ApiService* api() const { return m_api; }
    ConnectivityService* connectivity() const { return m_connectivity; }
    QObject* tracking() const { return m_tracking; }
    void setTracking(QObject* tracking);
    // Called by initialize for a driver (not awaited) once tracking exists.
    void setTrackingRestore(std::function<void()> restore) { m_trackingRestore = std::move(restore); }

    OfflineService* offlineService() const { return m_offline.get(); }
    OfflineTripService* offlineTripService() const { return m_offlineTrips.get(); }

    const QList<Vehicle>& vehicles() const { return m_vehicles; }
    const QList<Driver>& drivers() const { return m_drivers; }
    const QList<FuelRecord>& fuelRecords() const { return m_fuelRecords; }
    const QList<Trip>& trips() const { return m_trips; }
    const QList<ManagedUser>& users() const { return m_users; }
    const QList<AppNotification>& notifications() const { return m_notifications; }
    const QList<FineRecord>& fines() const { return m_fines; }
    const QList<MaintenanceSchedule>& schedules() const { return m_schedules; }
    const QList<VehicleDocument>& documents() const { return m_documents; }
    const QList<OfflineFuelRecord>& offlineQueue() const { return m_offlineQueue; }
    const QList<OfflineTrip>& offlineTrips() const { return m_offlineTripList; }
    const std::optional<DashboardSummary>& dashboard() const { return m_dashboard; }
    const QList<Json>& costPerKm() const { return m_costPerKm; }
    const QList<Json>& consumption() const { return m_consumption; }
    const QList<Json>& utilization() const { return m_utilization; }
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_syncRunning; }
    std::optional<int> driverId() const { return m_driverId; }
    bool isDisposed() const { return m_disposed; }
    bool isPolling() const { return m_pollTimer.isActive(); }

    int unreadCount() const;
    int pendingSyncCount() const { return int(m_offlineQueue.size() + m_offlineTripList.size()); }

    // ---- Loading, polling, notifications -------------------------------------------------------

    // Loads every list of the role side by side, then starts the poll and the connectivity
    // subscription (and, for a driver, the tracking restore). When a load met a 401 or 403 it
    // still ends loading, starts neither poll nor tracking, and fails with the first such
    // ApiException so that the root signs the user out.
    QCoro::Task<void> initialize(UserRole role, std::optional<int> driverId);
    QCoro::Task<void> loadFines();
    QCoro::Task<void> loadSchedules();
    QCoro::Task<void> loadDocuments();
    QCoro::Task<void> loadDashboard();
    QCoro::Task<void> loadCostPerKm();
    QCoro::Task<void> loadConsumption();
    // Asks for the current calendar year.
    QCoro::Task<void> loadUtilization();
    QCoro::Task<void> refreshOperations(UserRole role);
    QCoro::Task<void> markNotificationsRead();
    // Stops the poll and the connectivity subscription; no signal is sent afterwards.
    void dispose();

    // ---- Offline queues and synchronisation ----------------------------------------------------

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

    // ---- Server operations ---------------------------------------------------------------------

    // The new trip's id (or none).
    QCoro::Task<std::optional<int>> startTrip(TripStartInput input);
    QCoro::Task<void> finishTrip(Trip trip, TripFinishInput input);
    // The server's estimate in km, or nullopt when it cannot estimate (no connection, error,
    // an answer without a number). Never fails.
    QCoro::Task<std::optional<double>> estimateRouteKm(QString origin, QString destination);
    // The uploaded file's URL; failures other than ApiException become ApiException(0,
    // "Erro ao enviar imagem: ...").
    QCoro::Task<QString> uploadPhoto(QByteArray bytes, QString fileName);

    // offline true: queues the record on the device instead (with the local photo paths).
    QCoro::Task<void> addFuelRecord(FuelRecordInput input, bool offline);
    QCoro::Task<void> rejectFuelRecord(FuelRecord record);
    QCoro::Task<void> setFuelStatus(FuelRecord record);

    QCoro::Task<void> addFine(FineInput input);
    QCoro::Task<void> markFinePaid(FineRecord fine);

    QCoro::Task<void> addSchedule(ScheduleInput input);
    QCoro::Task<void> completeSchedule(MaintenanceSchedule schedule, ScheduleCompletionInput input);
    QCoro::Task<void> cancelSchedule(MaintenanceSchedule schedule);

    QCoro::Task<void> addDocument(DocumentInput input);

    QCoro::Task<void> saveVehicle(Vehicle vehicle);
    QCoro::Task<void> deactivateVehicle(QString plate);

    QCoro::Task<void> saveDriver(Driver driver);
    QCoro::Task<void> createDriverWithUser(NewDriverAccountInput input);
    QCoro::Task<void> linkDriver(int userId, std::optional<int> driverId);
    QCoro::Task<void> activateUser(int userId);
    QCoro::Task<void> deactivateUser(int userId);
    QCoro::Task<void> setUserPassword(int userId, QString password);

    // Pass-through calls for pages that talk to endpoints the store does not model.
    QCoro::Task<Json> apiGet(QString path);
    QCoro::Task<std::optional<Json>> apiPost(QString path, Json body);
    QCoro::Task<std::optional<Json>> apiPut(QString path, Json body);
    QCoro::Task<std::optional<Json>> apiDelete(QString path);

    // ---- QML entry points (result maps, see the class comment) --------------------------------

    // driverId: number or null.
    Q_INVOKABLE QCoro::QmlTask initializeQml(const QString& role, const QVariant& driverId);
    Q_INVOKABLE QCoro::QmlTask refreshOperationsQml(const QString& role);
    Q_INVOKABLE QCoro::QmlTask syncAllQml(const QString& role);
    Q_INVOKABLE QCoro::QmlTask markNotificationsReadQml();
    Q_INVOKABLE QCoro::QmlTask loadFinesQml();
    Q_INVOKABLE QCoro::QmlTask loadSchedulesQml();
    Q_INVOKABLE QCoro::QmlTask loadDocumentsQml();
    Q_INVOKABLE QCoro::QmlTask loadDashboardQml();
    Q_INVOKABLE QCoro::QmlTask loadCostPerKmQml();
    Q_INVOKABLE QCoro::QmlTask loadConsumptionQml();
    Q_INVOKABLE QCoro::QmlTask loadUtilizationQml();

    // args: TripStartInput keys. value: the new trip's id or null.
    Q_INVOKABLE QCoro::QmlTask startTripQml(const QVariantMap& args);
    // args: tripId plus TripFinishInput keys.
    Q_INVOKABLE QCoro::QmlTask finishTripQml(const QVariantMap& args);
    // value: the estimate in km, or null when there is none (ok stays true).
    Q_INVOKABLE QCoro::QmlTask estimateRouteKmQml(const QString& origin, const QString& destination);
    // value: the uploaded file's URL.
    Q_INVOKABLE QCoro::QmlTask uploadPhotoQml(const QByteArray& bytes, const QString& fileName);

    // args: FuelRecordInput keys plus offline (bool).
    Q_INVOKABLE QCoro::QmlTask addFuelRecordQml(const QVariantMap& args);
    Q_INVOKABLE QCoro::QmlTask rejectFuelRecordQml(int id);
    Q_INVOKABLE QCoro::QmlTask setFuelStatusQml(int id);

    // args: FineInput keys.
    Q_INVOKABLE QCoro::QmlTask addFineQml(const QVariantMap& args);
    // Sent even when the fine is no longer listed.
    Q_INVOKABLE QCoro::QmlTask markFinePaidQml(int id);

    // args: ScheduleInput keys.
    Q_INVOKABLE QCoro::QmlTask addScheduleQml(const QVariantMap& args);
    // args: id plus ScheduleCompletionInput keys.
    Q_INVOKABLE QCoro::QmlTask completeScheduleQml(const QVariantMap& args);
    Q_INVOKABLE QCoro::QmlTask cancelScheduleQml(int id);

    // args: DocumentInput keys.
    Q_INVOKABLE QCoro::QmlTask addDocumentQml(const QVariantMap& args);

    // args: the Vehicle's property names (id absent or null for a new vehicle): plate, brand,
    // model, year, department, currentKm, nextMaintenanceKm, status (label), photoUrl, chassis,
    // renavam, color, category, fuel, tankCapacityL, purchaseDate, purchaseValue, acquisitionType,
    // bidProcess, warrantyUntil.
    Q_INVOKABLE QCoro::QmlTask saveVehicleQml(const QVariantMap& args);
    Q_INVOKABLE QCoro::QmlTask deactivateVehicleQml(const QString& plate);

    // args: the Driver's property names (id absent or null for a new driver): name, document,
    // phone, department, photoUrl, cnhPhotoUrl.
    Q_INVOKABLE QCoro::QmlTask saveDriverQml(const QVariantMap& args);
    // args: NewDriverAccountInput keys.
    Q_INVOKABLE QCoro::QmlTask createDriverWithUserQml(const QVariantMap& args);
    // driverId: number or null (unlinks).
    Q_INVOKABLE QCoro::QmlTask linkDriverQml(int userId, const QVariant& driverId);
    Q_INVOKABLE QCoro::QmlTask activateUserQml(int userId);
    Q_INVOKABLE QCoro::QmlTask deactivateUserQml(int userId);
    Q_INVOKABLE QCoro::QmlTask setUserPasswordQml(int userId, const QString& password);

    // value: the decoded answer (maps, lists, numbers, texts) or null for an empty body.
    Q_INVOKABLE QCoro::QmlTask apiGetQml(const QString& path);
    Q_INVOKABLE QCoro::QmlTask apiPostQml(const QString& path, const QVariantMap& body);
    Q_INVOKABLE QCoro::QmlTask apiPutQml(const QString& path, const QVariantMap& body);
    Q_INVOKABLE QCoro::QmlTask apiDeleteQml(const QString& path);

    // args: OfflineTripStartInput keys. value: the local id.
    Q_INVOKABLE QCoro::QmlTask startTripOfflineQml(const QVariantMap& args);
    // args: localId plus OfflineTripFinishInput keys.
    Q_INVOKABLE QCoro::QmlTask finishTripOfflineQml(const QVariantMap& args);
    // The saved path, or "" on failure.
    Q_INVOKABLE QString savePhotoLocallyQml(const QByteArray& bytes, const QString& fileName);

    // QML reads of the lists (cached until the list changes).
    QVariantList vehiclesForQml() const;
    QVariantList driversForQml() const;
    QVariantList fuelRecordsForQml() const;
    QVariantList tripsForQml() const;
    QVariantList usersForQml() const;
    QVariantList notificationsForQml() const;
    QVariantList finesForQml() const;
    QVariantList schedulesForQml() const;
    QVariantList documentsForQml() const;
    QVariantList offlineQueueForQml() const;
    QVariantList offlineTripsForQml() const;
    QVariant dashboardForQml() const;
    QVariantList costPerKmForQml() const;
    QVariantList consumptionForQml() const;
    QVariantList utilizationForQml() const;
    QVariant driverIdForQml() const;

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
    void schedulesChanged();
    void documentsChanged();
    void offlineQueueChanged();
    void offlineTripsChanged();
    void pendingSyncCountChanged();
    void dashboardChanged();
    void costPerKmChanged();
    void consumptionChanged();
    void utilizationChanged();
    void isLoadingChanged();
    void isSyncingChanged();
    void driverIdChanged();
    void trackingChanged();

private:
    struct ListCache;

    // Cached loads.
    QCoro::Task<void> loadVehicles();
    QCoro::Task<void> loadDrivers();
    QCoro::Task<void> loadFuelRecords();
    QCoro::Task<void> loadTrips();
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> loadNotifications(UserRole role);
    void loadOfflineQueue();
    void loadOfflineTrips();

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
    QCoro::Task<int> sendFuelQueue();
    QCoro::Task<int> sendTripQueue();

    // The vehicle with this plate and an id, or an ApiException(0, message) without a request.
    int vehicleIdByPlate(const QString& plate, const QString& notFoundMessage) const;
    QDateTime now() const;

    void notify();
    void setVehicles(QList<Vehicle> list);
    void setDrivers(QList<Driver> list);
    void setFuelRecords(QList<FuelRecord> list);
    void setTrips(QList<Trip> list);
    void setUsers(QList<ManagedUser> list);
    void setNotifications(QList<AppNotification> list);
    void setFines(QList<FineRecord> list);
    void setSchedules(QList<MaintenanceSchedule> list);
    void setDocuments(QList<VehicleDocument> list);
    void setOfflineQueue(QList<OfflineFuelRecord> list);
    void setOfflineTrips(QList<OfflineTrip> list);
    void setLoading(bool loading);
    void setSyncing(bool syncing);

    // Wraps an operation for QML: the result map, never an exception.
    QCoro::Task<QVariant> toResult(QCoro::Task<QVariant> task);

    QPointer<ApiService> m_api;
    QPointer<ConnectivityService> m_connectivity;
    QPointer<QObject> m_tracking;
    std::function<void()> m_trackingRestore;
    const Clock* m_clock;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<LocalStorageService> m_cache;
    std::unique_ptr<OfflineService> m_offline;
    std::unique_ptr<OfflineTripService> m_offlineTrips;

    QList<Vehicle> m_vehicles;
    QList<Driver> m_drivers;
    QList<FuelRecord> m_fuelRecords;
    QList<Trip> m_trips;
    QList<ManagedUser> m_users;
    QList<AppNotification> m_notifications;
    QList<FineRecord> m_fines;
    QList<MaintenanceSchedule> m_schedules;
    QList<VehicleDocument> m_documents;
    QList<OfflineFuelRecord> m_offlineQueue;
    QList<OfflineTrip> m_offlineTripList;
    std::optional<DashboardSummary> m_dashboard;
    QList<Json> m_costPerKm;
    QList<Json> m_consumption;
    QList<Json> m_utilization;
    bool m_isLoading = false;
    std::optional<int> m_driverId;
    std::unique_ptr<ListCache> m_qml;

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
};
