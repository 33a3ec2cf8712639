/*
 * Holds the application's data for QML and carries it between the server, the device cache and the
 * offline queues. Lists are loaded through ApiService; a failed load falls back to the cached copy
 * kept by LocalStorageService, and fuel records and trips made offline wait in OfflineService and
 * OfflineTripService until a synchronisation sends them. Lists change only through the setters,
 * which drop the QML variant copy and emit the list's signal; m_disposed silences every signal
 * after dispose or during destruction. initialize comes first: it loads according to the role,
 * then starts polling and the connectivity listener. Synchronisations run one at a time through
 * acquireSync and releaseSync, and every operation reaches QML as a QmlTask that resolves to a
 * result map.
 */
#include "data/app_store.h"

#include "data/local_storage_service.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "platform/clock.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <vector>

namespace {

bool isAuthFailure(const ApiException& e)
{
    // A refused session; loads pass only these on so that initialize can sign the user out.
    return e.statusCode() == 401 || e.statusCode() == 403;
}

// An array answer as it is; a paging object's `content` (an array, or null for none); anything
// else is no list.
Json extractList(const Json& answer)
{
    // Example: [1,2] comes back as it is; {"content":[1]} gives [1]; {"content":null} and
    // {"items":[1]} give an empty array; {"content":5} throws.
    if (answer.is_array())
        return answer;
    if (answer.is_object()) {
        const auto it = answer.find("content");
        if (it != answer.end()) {
            if (it->is_null())
                return Json::array();
            if (!it->is_array())
                throw RecordFormatError("content: expected an array");
            return *it;
        }
    }
    return Json::array();
}

Json requireArray(const Json& answer)
{
    // Used for endpoints that answer a bare array; a paging object here is a format error.
    if (!answer.is_array())
        throw RecordFormatError("expected an array");
    return answer;
}

template<typename Record, typename Build>
QList<Record> buildList(const Json& array, Build build)
{
    // One item whose fromJson throws fails the whole list, so the loader keeps or restores the
    // previous list instead of showing a partial one.
    QList<Record> list;
    list.reserve(qsizetype(array.size()));
    for (const Json& item : array)
        list.append(build(item));
    return list;
}

template<typename T>
Json orNull(const std::optional<T>& value)
{
    // nullopt becomes JSON null, so optional fields are sent explicitly as null rather than left
    // out.
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return JsonWrite::text(*value);
    else
        return *value;
}

Json text(const QString& s)
{
    return JsonWrite::text(s);
}

QString newClientId()
{
    // A fresh UUID without braces, used as a queued record's client id and as an Idempotency-Key.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

RequestOptions withKey(const QString& key)
{
    RequestOptions options;
    options.idempotencyKey = key;
    return options;
}

template<typename Record>
bool replaceById(QList<Record>& list, const Record& record)
{
    // A record without an id never matches; only the first match is replaced, and false tells the
    // caller to skip the setter and its signal.
    if (!record.id())
        return false;
    for (Record& item : list) {
        if (item.id() == record.id()) {
            item = record;
            return true;
        }
    }
    return false;
}

// Runs a task to its end and drops its failure: for work started and not awaited.
QCoro::Task<void> detached(QCoro::Task<void> task)
{
    // Used for work started from timer and signal handlers, where nothing could receive the
    // failure.
    try {
        co_await task;
    } catch (...) {
    }
}

// Waits for every task, in order, whatever the others do; then fails with the first 401/403.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    // Every task is awaited even after a failure, so no task is left unawaited; failures other
    // than 401/403 are dropped, and only the first 401/403 is rethrown at the end.
    std::optional<ApiException> firstAuth;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (const ApiException& e) {
            if (isAuthFailure(e) && !firstAuth)
                firstAuth = e;
        } catch (...) {
        }
    }
    if (firstAuth)
        throw *firstAuth;
}

// ---- QML argument reading --------------------------------------------------------------------

bool has(const QVariantMap& args, const char* key)
{
    // Absent, invalid and null values all count as not given, so a null or undefined from QML
    // takes the fallback.
    const auto it = args.constFind(QLatin1String(key));
    return it != args.constEnd() && it->isValid() && !it->isNull();
}

QString argText(const QVariantMap& args, const char* key)
{
    return has(args, key) ? args.value(QLatin1String(key)).toString() : QString();
}

std::optional<QString> argOptText(const QVariantMap& args, const char* key)
{
    if (!has(args, key))
        return std::nullopt;
    return args.value(QLatin1String(key)).toString();
}

std::optional<int> argOptInt(const QVariantMap& args, const char* key)
{
    if (!has(args, key))
        return std::nullopt;
    bool ok = false;
    // Read as a double and rounded, so 12.6 becomes 13 and "12" becomes 12; text that is not a
    // number gives nullopt.
    const double v = args.value(QLatin1String(key)).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return int(qRound64(v));
}

int argInt(const QVariantMap& args, const char* key, int fallback = 0)
{
    return argOptInt(args, key).value_or(fallback);
}

std::optional<double> argOptDouble(const QVariantMap& args, const char* key)
{
    if (!has(args, key))
        return std::nullopt;
    bool ok = false;
    const double v = args.value(QLatin1String(key)).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

double argDouble(const QVariantMap& args, const char* key, double fallback = 0.0)
{
    return argOptDouble(args, key).value_or(fallback);
}

bool argBool(const QVariantMap& args, const char* key, bool fallback = false)
{
    return has(args, key) ? args.value(QLatin1String(key)).toBool() : fallback;
}

std::optional<QDateTime> variantDate(const QVariant& value)
{
    // A QDateTime is taken in local time, a QDate as the start of that day, and anything else as
    // ISO text.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return JsonRead::parseIsoDateTime(toStdString(value.toString()));
}

std::optional<QDateTime> argOptDate(const QVariantMap& args, const char* key)
{
    return variantDate(args.value(QLatin1String(key)));
}

std::optional<UserRole> roleFromName(const QString& name)
{
    // Only these exact lower-case names are known; "Admin" or "" gives nullopt and the QML entry
    // points report an unknown role.
    if (name == QLatin1String("admin"))
        return UserRole::admin;
    if (name == QLatin1String("driver"))
        return UserRole::driver;
    if (name == QLatin1String("maintenance"))
        return UserRole::maintenance;
    return std::nullopt;
}

Json variantMapToJson(const QVariantMap& map)
{
    // Converted through QJsonDocument and parsed again without exceptions; text that does not
    // parse gives an empty object.
    const QByteArray bytes = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
    Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return json.is_discarded() ? Json::object() : json;
}

QVariantMap failure(const QString& message, int statusCode)
{
    QVariantMap r;
    // The failure shape every QML call sees: ok false, the message, and the status code, 0 when no
    // server answered.
    r.insert(QStringLiteral("ok"), false);
    r.insert(QStringLiteral("error"), message);
    r.insert(QStringLiteral("statusCode"), statusCode);
    return r;
}

// The result map of an operation for QML; never fails.
template<typename T, typename Convert>
QCoro::Task<QVariant> resultOf(QCoro::Task<T> task, Convert convert)
{
    QVariantMap r;
    try {
        // The void case only waits; otherwise the value is converted for QML with the caller's
        // function before ok is set.
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T value = co_await task;
            r.insert(QStringLiteral("value"), convert(value));
        }
        r.insert(QStringLiteral("ok"), true);
    } catch (const ApiException& e) {
        co_return failure(e.message(), e.statusCode());
    } catch (const std::exception& e) {
        co_return failure(QString::fromUtf8(e.what()), 0);
    }
    co_return r;
}

QCoro::QmlTask qmlResult(QCoro::Task<void> task)
{
    // A void task resolves with ok but no value entry.
    return QCoro::QmlTask(resultOf(std::move(task), [] { return QVariant(); }));
}

template<typename T, typename Convert>
QCoro::QmlTask qmlResult(QCoro::Task<T> task, Convert convert)
{
    return QCoro::QmlTask(resultOf(std::move(task), std::move(convert)));
}

QCoro::Task<void> fail(ApiException error)
{
    // Lets bad QML arguments fail through the same result path as a server error instead of
    // throwing from the entry point.
    throw error;
    co_return;
}

const QString kUnknownRole = QStringLiteral("Perfil desconhecido.");

} // namespace

struct AppStore::ListCache
{
    std::optional<QVariantList> vehicles, drivers, fuelRecords, trips, users, notifications, fines, schedules,
        documents, offlineQueue, offlineTrips, costPerKm, consumption, utilization;
};

AppStore::AppStore(ApiService* api, ConnectivityService* connectivity, PreferencesStore* preferences,
                   FileSystem* files, const Clock* clock, QObject* parent)
    : QObject(parent), m_api(api), m_connectivity(connectivity), m_clock(clock),
      m_cache(std::make_unique<LocalStorageService>(preferences)), m_qml(std::make_unique<ListCache>())
{
    // The clock is optional; without one the store owns a SystemClock and points m_clock at it.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // Created only after m_clock is settled, since both services keep that pointer.
    m_offline = std::make_unique<OfflineService>(preferences, files, m_clock);
    m_offlineTrips = std::make_unique<OfflineTripService>(preferences, m_clock);
    m_pollTimer.setSingleShot(false);
}

AppStore::~AppStore()
{
    // From here on notify and the setters stop emitting, while coroutines still holding the store
    // can run to their self checks.
    m_disposed = true;
    m_pollTimer.stop();
    QObject::disconnect(m_connectivityConnection);
}

void AppStore::setTracking(QObject* tracking)
{
    // Emits only on a real change, and only while the store is alive.
    if (m_tracking == tracking)
        return;
    m_tracking = tracking;
    if (!m_disposed)
        Q_EMIT trackingChanged();
}

QDateTime AppStore::now() const
{
    return m_clock->now();
}

void AppStore::notify()
{
    // The general change signal, emitted only while the store is alive.
    if (!m_disposed)
        Q_EMIT changed();
}

// ---- list setters -----------------------------------------------------------------------------

#define VELOMA_LIST_SETTER(Name, Type, member, cacheField, signal)                                               \
    void AppStore::Name(QList<Type> list)                                                                        \
    {                                                                                                            \
        member = std::move(list);                                                                                \
        m_qml->cacheField.reset();                                                                               \
        if (!m_disposed)                                                                                         \
            Q_EMIT signal();                                                                                     \
    }

// Each setter replaces the list, drops the cached QML copy so the next read rebuilds it, and emits
// the list's own signal; notify is left to the caller.
VELOMA_LIST_SETTER(setVehicles, Vehicle, m_vehicles, vehicles, vehiclesChanged)
VELOMA_LIST_SETTER(setDrivers, Driver, m_drivers, drivers, driversChanged)
VELOMA_LIST_SETTER(setFuelRecords, FuelRecord, m_fuelRecords, fuelRecords, fuelRecordsChanged)
VELOMA_LIST_SETTER(setTrips, Trip, m_trips, trips, tripsChanged)
VELOMA_LIST_SETTER(setUsers, ManagedUser, m_users, users, usersChanged)
VELOMA_LIST_SETTER(setNotifications, AppNotification, m_notifications, notifications, notificationsChanged)
VELOMA_LIST_SETTER(setFines, FineRecord, m_fines, fines, finesChanged)
VELOMA_LIST_SETTER(setSchedules, MaintenanceSchedule, m_schedules, schedules, schedulesChanged)
VELOMA_LIST_SETTER(setDocuments, VehicleDocument, m_documents, documents, documentsChanged)

#undef VELOMA_LIST_SETTER

void AppStore::setOfflineQueue(QList<OfflineFuelRecord> list)
{
    m_offlineQueue = std::move(list);
    m_qml->offlineQueue.reset();
    if (!m_disposed) {
        Q_EMIT offlineQueueChanged();
        // The pending count follows both offline queues, so each queue setter emits it too.
        Q_EMIT pendingSyncCountChanged();
    }
}

void AppStore::setOfflineTrips(QList<OfflineTrip> list)
{
    m_offlineTripList = std::move(list);
    m_qml->offlineTrips.reset();
    if (!m_disposed) {
        Q_EMIT offlineTripsChanged();
        Q_EMIT pendingSyncCountChanged();
    }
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

int AppStore::unreadCount() const
{
    // Counts notifications whose read flag is false; pollTick compares it before and after a load.
    return int(std::count_if(m_notifications.begin(), m_notifications.end(),
                             [](const AppNotification& n) { return !n.read(); }));
}

// ---- loads ------------------------------------------------------------------------------------

// A cached list load: replace and cache on success; pass a 401/403 on; on any other failure fill
// an empty list from the cache.
#define VELOMA_CACHED_LOAD(Name, Path, Type, member, setter, cacheWrite, cacheRead, extract)                    \
    QCoro::Task<void> AppStore::Name()                                                                           \
    {                                                                                                            \
        QPointer<AppStore> self(this);                                                                           \
        std::optional<QList<Type>> loaded;                                                                       \
        try {                                                                                                    \
            const Json answer = co_await m_api->get(QStringLiteral(Path));                                       \
            loaded = buildList<Type>(extract(answer), [](const Json& j) { return Type::fromJson(j); });          \
        } catch (const ApiException& e) {                                                                        \
            if (isAuthFailure(e))                                                                                \
                throw;                                                                                           \
        } catch (...) {                                                                                          \
        }                                                                                                        \
        if (!self)                                                                                               \
            co_return;                                                                                           \
        if (loaded) {                                                                                            \
            setter(*loaded);                                                                                     \
            try {                                                                                                \
                m_cache->cacheWrite(*loaded);                                                                    \
            } catch (...) {                                                                                      \
            }                                                                                                    \
        } else if (member.isEmpty()) {                                                                           \
            setter(m_cache->cacheRead());                                                                        \
        }                                                                                                        \
    }

// Vehicles are asked for 100 per page, drivers, fuel records and trips for 1000, fines without
// paging. On a failed load the cache is used only when the list is still empty, so a failed
// refresh keeps what is already shown; a failing cache write is ignored.
VELOMA_CACHED_LOAD(loadVehicles, "/api/vehicles?size=100", Vehicle, m_vehicles, setVehicles, cacheVehicles,
                   loadVehicles, extractList)
VELOMA_CACHED_LOAD(loadDrivers, "/api/drivers?size=1000", Driver, m_drivers, setDrivers, cacheDrivers, loadDrivers,
                   extractList)
VELOMA_CACHED_LOAD(loadFuelRecords, "/api/fuel-records?size=1000", FuelRecord, m_fuelRecords, setFuelRecords,
                   cacheFuelRecords, loadFuelRecords, extractList)
VELOMA_CACHED_LOAD(loadTrips, "/api/trips?size=1000", Trip, m_trips, setTrips, cacheTrips, loadTrips, extractList)
VELOMA_CACHED_LOAD(loadFines, "/api/fines", FineRecord, m_fines, setFines, cacheFines, loadFines, extractList)

#undef VELOMA_CACHED_LOAD

QCoro::Task<void> AppStore::loadSchedules()
{
    QPointer<AppStore> self(this);
    std::optional<QList<MaintenanceSchedule>> loaded;
    try {
        const Json answer = co_await m_api->get(QStringLiteral("/api/schedules"));
        // Same fallback rules as the list loads above, but the answer must be a bare array and
        // notify is called after each change.
        loaded = buildList<MaintenanceSchedule>(requireArray(answer),
                                                [](const Json& j) { return MaintenanceSchedule::fromJson(j); });
    } catch (const ApiException& e) {
        if (isAuthFailure(e))
            throw;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (loaded) {
        setSchedules(*loaded);
        try {
            m_cache->cacheSchedules(*loaded);
        } catch (...) {
        }
        notify();
    } else if (m_schedules.isEmpty()) {
        setSchedules(m_cache->loadSchedules());
        notify();
    }
}

QCoro::Task<void> AppStore::loadDocuments()
{
    QPointer<AppStore> self(this);
    try {
        // No cache and no 401/403 passing: every failure leaves the previous list as it is.
        const Json answer = co_await m_api->get(QStringLiteral("/api/documents"));
        auto list = buildList<VehicleDocument>(requireArray(answer),
                                               [](const Json& j) { return VehicleDocument::fromJson(j); });
        if (!self)
            co_return;
        setDocuments(std::move(list));
        notify();
    } catch (...) {
    }
}

QCoro::Task<void> AppStore::loadUsers()
{
    QPointer<AppStore> self(this);
    try {
        // A failed load other than 401/403 keeps the previous list; nothing is cached.
        const Json answer = co_await m_api->get(QStringLiteral("/api/users"));
        auto list = buildList<ManagedUser>(requireArray(answer), [](const Json& j) { return ManagedUser::fromJson(j); });
        if (!self)
            co_return;
        setUsers(std::move(list));
    } catch (const ApiException& e) {
        if (isAuthFailure(e))
            throw;
    } catch (...) {
    }
}

QCoro::Task<void> AppStore::loadNotifications(UserRole role)
{
    QPointer<AppStore> self(this);
    // Example: a driver with m_driverId 7 asks "?role=" followed by the server's role name and
    // "&driverId=7"; other roles, or a driver without an id, send only the role.
    QString path = QStringLiteral("/api/notifications/unread?role=") + userRoleToServer(role);
    if (role == UserRole::driver && m_driverId)
        path += QStringLiteral("&driverId=") + QString::number(*m_driverId);
    try {
        const Json answer = co_await m_api->get(path);
        auto list = buildList<AppNotification>(requireArray(answer),
                                               [](const Json& j) { return AppNotification::fromJson(j); });
        if (!self)
            co_return;
        setNotifications(std::move(list));
    } catch (const ApiException& e) {
        if (isAuthFailure(e))
            throw;
    } catch (...) {
    }
}

QCoro::Task<void> AppStore::loadDashboard()
{
    QPointer<AppStore> self(this);
    try {
        const Json answer = co_await m_api->get(QStringLiteral("/api/dashboard"));
        // A non-object answer is turned into a format error and swallowed below, leaving the
        // previous summary.
        if (!answer.is_object())
            throw RecordFormatError("dashboard: expected an object");
        DashboardSummary summary = DashboardSummary::fromJson(answer);
        if (!self)
            co_return;
        m_dashboard = std::move(summary);
        if (!m_disposed)
            Q_EMIT dashboardChanged();
        notify();
    } catch (const ApiException& e) {
        if (isAuthFailure(e))
            throw;
    } catch (...) {
    }
}

// Chart rows: an array of objects; every failure swallowed.
#define VELOMA_CHART_LOAD(Name, member, cacheField, signal, pathExpr)                                            \
    QCoro::Task<void> AppStore::Name()                                                                           \
    {                                                                                                            \
        QPointer<AppStore> self(this);                                                                           \
        try {                                                                                                    \
            const Json answer = co_await m_api->get(pathExpr);                                                   \
            QList<Json> rows;                                                                                    \
            for (const Json& row : requireArray(answer)) {                                                       \
                if (!row.is_object())                                                                            \
                    throw RecordFormatError("chart row: expected an object");                                    \
                rows.append(row);                                                                                \
            }                                                                                                    \
            if (!self)                                                                                           \
                co_return;                                                                                       \
            member = std::move(rows);                                                                            \
            m_qml->cacheField.reset();                                                                           \
            if (!m_disposed)                                                                                     \
                Q_EMIT signal();                                                                                 \
            notify();                                                                                            \
        } catch (...) {                                                                                          \
        }                                                                                                        \
    }

// The year of the utilization chart comes from the store's clock, not from the system time
// directly. Any failure, 401/403 included, leaves the previous rows; one row that is not an object
// rejects the whole answer.
VELOMA_CHART_LOAD(loadCostPerKm, m_costPerKm, costPerKm, costPerKmChanged, QStringLiteral("/api/dashboard/cost-per-km"))
VELOMA_CHART_LOAD(loadConsumption, m_consumption, consumption, consumptionChanged,
                  QStringLiteral("/api/dashboard/consumption"))
VELOMA_CHART_LOAD(loadUtilization, m_utilization, utilization, utilizationChanged,
                  QStringLiteral("/api/dashboard/utilization?year=") + QString::number(now().date().year()))

#undef VELOMA_CHART_LOAD

void AppStore::loadOfflineQueue()
{
    // Reads the stored queue, so the in-memory list matches what the device keeps.
    setOfflineQueue(m_offline->loadQueue());
}

void AppStore::loadOfflineTrips()
{
    setOfflineTrips(m_offlineTrips->loadQueue());
}

// ---- initialize, poll, connectivity -------------------------------------------------------------

QCoro::Task<void> AppStore::initialize(UserRole role, std::optional<int> driverId)
{
    // Sets the driver id before any load, because loadNotifications reads it to build its path.
    QPointer<AppStore> self(this);
    if (m_driverId != driverId) {
        m_driverId = driverId;
        if (!m_disposed)
            Q_EMIT driverIdChanged();
    }
    setLoading(true);
    // Announces the loading state before the first wait so the pages can show it.
    notify();

    std::vector<QCoro::Task<void>> loads;
    // All loads are created first, then awaited below in order.
    loads.push_back(loadVehicles());
    loads.push_back(loadDrivers());
    loads.push_back(loadFuelRecords());
    loads.push_back(loadTrips());
    loads.push_back(loadNotifications(role));
    // The offline queues are read from the device at once; they do not wait for the network.
    loadOfflineQueue();
    loadOfflineTrips();
    // Admins also get fines, schedules, documents and users; maintenance gets schedules only;
    // drivers get just the common lists.
    if (role == UserRole::admin) {
        loads.push_back(loadFines());
        loads.push_back(loadSchedules());
        loads.push_back(loadDocuments());
        loads.push_back(loadUsers());
    } else if (role == UserRole::maintenance) {
        loads.push_back(loadSchedules());
    }

    // Every load is awaited even after a failure, and only the first 401/403 is kept to rethrow.
    std::optional<ApiException> firstAuth;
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
        throw *firstAuth;
    }
    // A dispose that came during the loads leaves polling and the connectivity listener unstarted.
    if (m_disposed)
        co_return;

    startPolling(role);
    listenConnectivity(role);
    if (role == UserRole::driver) {
        // A driver's tracking is restored through the injected hook when one is set, otherwise by
        // invoking restore on the tracking object, directly on this thread.
        if (m_trackingRestore)
            m_trackingRestore();
        else if (m_tracking)
            QMetaObject::invokeMethod(m_tracking, "restore", Qt::DirectConnection);
    }
}

void AppStore::startPolling(UserRole role)
{
    m_pollTimer.stop();
    // The old connection is dropped first, so a second initialize does not poll twice per tick.
    QObject::disconnect(m_pollConnection);
    m_pollTimer.setInterval(m_pollInterval);
    // The role is captured, so each tick loads notifications for the role of the last initialize.
    m_pollConnection = connect(&m_pollTimer, &QTimer::timeout, this, [this, role] { detached(pollTick(role)); });
    m_pollTimer.start();
}

QCoro::Task<void> AppStore::pollTick(UserRole role)
{
    // Skipped entirely when offline, after dispose or without a connectivity service.
    if (m_disposed || !m_connectivity || !m_connectivity->isOnline())
        co_return;
    QPointer<AppStore> self(this);
    try {
        const int before = unreadCount();
        co_await loadNotifications(role);
        if (!self)
            co_return;
        // Example: 2 unread before and 3 after refreshes fuel records, trips and vehicles; an
        // equal or lower count refreshes nothing more.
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
    // Every change notifies QML; only a change to online also starts a full synchronisation, with
    // its failure dropped.
    m_connectivityConnection = connect(m_connectivity, &ConnectivityService::changed, this, [this, role](bool online) {
        notify();
        if (online)
            detached(syncAll(role));
    });
}

QCoro::Task<void> AppStore::refreshOperations(UserRole role)
{
    QPointer<AppStore> self(this);
    std::vector<QCoro::Task<void>> loads;
    // The four operational lists only; a 401/403 among them reaches the caller after all four have
    // finished.
    loads.push_back(loadVehicles());
    loads.push_back(loadFuelRecords());
    loads.push_back(loadTrips());
    loads.push_back(loadNotifications(role));
    co_await awaitAll(std::move(loads));
    if (self)
        notify();
}

QCoro::Task<void> AppStore::markNotificationsRead()
{
    QPointer<AppStore> self(this);
    QList<int> ids;
    QList<AppNotification> marked;
    marked.reserve(m_notifications.size());
    // Only unread notifications with an id are sent to the server, but every one is replaced with
    // a copyWith() copy in the list, before any request is made.
    for (const AppNotification& n : std::as_const(m_notifications)) {
        if (!n.read() && n.id())
            ids.append(*n.id());
        marked.append(n.copyWith());
    }
    setNotifications(std::move(marked));
    notify();
    // One post per id, in order; a failed one is skipped, and the loop ends if the store or the
    // api is gone.
    for (const int id : ids) {
        if (!self || !m_api)
            co_return;
        try {
            co_await m_api->post(QStringLiteral("/api/notifications/%1/read").arg(id), Json::object());
        } catch (...) {
        }
    }
}

void AppStore::dispose()
{
    // Stops polling and the connectivity listener and silences signals; the lists themselves stay.
    m_pollTimer.stop();
    QObject::disconnect(m_pollConnection);
    QObject::disconnect(m_connectivityConnection);
    m_disposed = true;
}

// ---- synchronisation ----------------------------------------------------------------------------

QCoro::Task<void> AppStore::acquireSync()
{
    QPointer<AppStore> self(this);
    // A loop, because every waiter is woken together and one of them may take the flag before this
    // one runs again.
    while (self && m_syncRunning)
        co_await SyncIdle{this};
    // A waiter whose store is gone fails instead of taking a lock that no one would release.
    if (!self)
        throw ApiException(0, QStringLiteral("Sincronizacao interrompida."));
    setSyncing(true);
}

void AppStore::releaseSync()
{
    setSyncing(false);
    // Waiters resume from the event loop, each once, and only while the store lives.
    std::vector<std::coroutine_handle<>> waiters;
    // Swapped out first, so a waiter that has to wait again registers in a fresh list instead of
    // this one.
    waiters.swap(m_syncWaiters);
    for (const std::coroutine_handle<> handle : waiters)
        QTimer::singleShot(0, this, [handle] { handle.resume(); });
}

QCoro::Task<void> AppStore::syncAll(UserRole role)
{
    // Does nothing offline; both queues stay stored for a later run.
    if (!m_connectivity || !m_connectivity->isOnline())
        co_return;
    QPointer<AppStore> self(this);

    // Example: run 1 is active and call A takes ticket 2 and waits; call B then finds a run
    // already waiting and just waits until ticket 2 has finished, sending nothing itself.
    if (m_syncAllWaiting) {
        // A run is already due after the current one; it sends what this call would send.
        const quint64 target = m_waitingTicket;
        while (self && m_finishedTicket < target)
            co_await SyncIdle{this};
        co_return;
    }
    // Tickets only grow; m_finishedTicket records the last run that ended.
    const quint64 ticket = ++m_lastTicket;
    if (m_syncRunning) {
        m_syncAllWaiting = true;
        m_waitingTicket = ticket;
    }
    co_await acquireSync();
    // Once the waiting run holds the lock, a new call may again queue a run behind it.
    if (m_waitingTicket == ticket)
        m_syncAllWaiting = false;
    try {
        co_await sendFuelQueue();
        // The trip queue is sent only if the store survived the fuel queue.
        if (self)
            co_await sendTripQueue();
    } catch (...) {
        // Even a failed run marks its ticket finished and releases the lock, so waiting calls and
        // runs do not hang.
        if (self) {
            m_finishedTicket = ticket;
            releaseSync();
        }
        throw;
    }
    if (!self)
        co_return;
    m_finishedTicket = ticket;
    releaseSync();
    // The lists are refreshed after the lock is released, so the next synchronisation does not
    // wait for the refresh.
    co_await refreshOperations(role);
}

QCoro::Task<int> AppStore::syncOfflineQueue()
{
    QPointer<AppStore> self(this);
    // Same lock as syncAll, but without tickets: this call always runs its own pass, after any run
    // already holding the lock.
    co_await acquireSync();
    int count = 0;
    try {
        count = co_await sendFuelQueue();
    } catch (...) {
        if (self)
            releaseSync();
        throw;
    }
    if (self)
        releaseSync();
    co_return count;
}

QCoro::Task<int> AppStore::syncOfflineTrips()
{
    QPointer<AppStore> self(this);
    co_await acquireSync();
    int count = 0;
    try {
        count = co_await sendTripQueue();
    } catch (...) {
        if (self)
            releaseSync();
        throw;
    }
    if (self)
        releaseSync();
    co_return count;
}

QCoro::Task<int> AppStore::sendFuelQueue()
{
    QPointer<AppStore> self(this);
    // The stored queue, not the in-memory copy: it is what the device keeps.
    const QList<OfflineFuelRecord> items = m_offline->loadQueue();
    // Client ids created on the server during this pass, removed again from the queue in one batch
    // at the end.
    QSet<QString> sent;
    int count = 0;

    for (const OfflineFuelRecord& item : items) {
        if (!self)
            co_return count;
        // The vehicle is found by plate among the loaded vehicles; an unknown plate or one without
        // an id leaves the item queued for a later run.
        const auto vehicle = std::find_if(m_vehicles.cbegin(), m_vehicles.cend(),
                                          [&](const Vehicle& v) { return v.plate() == item.plate(); });
        if (vehicle == m_vehicles.cend() || !vehicle->id())
            continue;
        const int vehicleId = *vehicle->id();

        try {
            // Addresses already on the record are kept unless a local photo for the same field is
            // uploaded below.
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
            // Both photos are handled the same way; only the file name prefix and the key suffix
            // differ.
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
                // Remembered so the local file is deleted only after the item has left the queue.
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
            // The record's own client id is the key, so a resend after a lost answer returns the
            // same server record.
            const RequestOptions options = withKey(item.clientId());
            const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fuel-records"), body, options);
            if (!self)
                co_return count;

            // Created on the server: from here on the item counts as sent whatever happens.
            sent.insert(item.clientId());
            ++count;
            try {
                // The server's answer is put first in the in-memory list; a malformed answer is
                // ignored because the record already exists.
                if (answer && answer->is_object()) {
                    QList<FuelRecord> list = m_fuelRecords;
                    list.prepend(FuelRecord::fromJson(*answer));
                    setFuelRecords(std::move(list));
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
            // Upload or request failed: the item stays queued, with its photos, for the next run.
        }
    }

    if (!self)
        co_return count;
    if (!sent.isEmpty()) {
        // Items already removed one by one are removed again; this also catches an item whose own
        // removal failed.
        try {
            m_offline->removeByClientIds(sent);
        } catch (...) {
            // Still queued: the next run resends with the same keys and the server answers the same record.
        }
    }
    // Reloaded from the store, so the list shows exactly what is still queued.
    loadOfflineQueue();
    notify();
    co_return count;
}

QCoro::Task<int> AppStore::sendTripQueue()
{
    QPointer<AppStore> self(this);
    const QList<OfflineTrip> items = m_offlineTrips->loadQueue();
    int count = 0;

    for (const OfflineTrip& stored : items) {
        // The store may be destroyed while a request is out; the loop then ends with what was sent
        // so far.
        if (!self)
            co_return count;
        // A copy, because the server's trip id may be written into it during this pass.
        OfflineTrip item = stored;
        QStringList photosAfterDequeue;
        const auto vehicle = std::find_if(m_vehicles.cbegin(), m_vehicles.cend(),
                                          [&](const Vehicle& v) { return v.plate() == item.plate(); });
        // Only an unknown plate skips the trip; a vehicle without an id is sent with a null
        // vehicleId.
        if (vehicle == m_vehicles.cend())
            continue;
        const std::optional<int> vehicleId = vehicle->id();

        try {
            std::optional<int> tripId = item.serverTripId();
            // The creation step runs only for a trip the server does not yet know; a trip with a
            // stored server id goes straight to the finish step.
            if (!tripId) {
                std::optional<QString> photoUrl;
                std::optional<QString> uploadedStart;
                if (item.localOdometerPath() && m_offline->photoExists(*item.localOdometerPath())) {
                    const std::optional<QByteArray> bytes = m_offline->readPhoto(*item.localOdometerPath());
                    // An unreadable start photo skips the trip for this pass; it stays queued.
                    if (!bytes)
                        continue;
                    const QString name = QStringLiteral("km_ini_sync_") +
                                         QString::number(item.startedAt().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
                    const RequestOptions options = withKey(item.clientId() + QStringLiteral("-start-photo"));
                    const QString url = co_await m_api->uploadFile(*bytes, name, options);
                    if (!self)
                        co_return count;
                    // Stored as an absolute address built from the current base, unlike the fuel
                    // queue, which sends the address as the server gave it.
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
                // A malformed answer leaves tripId empty; the trip then stays queued and the next
                // pass repeats the creation under the same key.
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

            // The finish is sent only when the driver finished offline with an end odometer and
            // the server's trip id is known.
            if (item.finishQueued() && item.endKm() && tripId) {
                std::optional<QString> endPhotoUrl;
                std::optional<QString> uploadedEnd;
                if (item.localEndOdometerPath() && m_offline->photoExists(*item.localEndOdometerPath())) {
                    const std::optional<QByteArray> bytes = m_offline->readPhoto(*item.localEndOdometerPath());
                    // An unreadable end photo skips the trip; if it was just created, its server
                    // id is already stored.
                    if (!bytes)
                        continue;
                    // Named after the finish time, or the start time when none was recorded, so a
                    // resend uses the same file name.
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
                // A queued finish without a time is sent with the current time.
                body["finishedAt"] = JsonWrite::isoDateTime(item.finishedAt().value_or(now()));
                body["endLatitude"] = orNull(item.endLatitude());
                body["endLongitude"] = orNull(item.endLongitude());
                body["gpsDistanceKm"] = orNull(item.gpsDistanceKm());
                // A distinct key per step: the trip, each photo and the finish each carry the
                // client id with their own suffix.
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
            // The stored copy is finished while the one sent here was not: the server id is
            // written into the stored copy, the photos no longer needed go, and the trip stays
            // queued for its finish without being counted.
            if (latest && latest->finishQueued() && !item.finishQueued()) {
                if (tripId) {
                    m_offlineTrips->updateTrip(item.localId(), latest->withServerTripId(*tripId));
                    for (const QString& path : std::as_const(photosAfterDequeue))
                        m_offline->removePhoto(path);
                }
                continue;
            }
            // Counted before leaving the queue: the server has the trip even if the removal below
            // fails.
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
            // Stays queued (with the server's id when the trip was already created).
        }
    }

    if (!self)
        co_return count;
    loadOfflineTrips();
    // Trips and vehicles are reloaded only when at least one trip went out.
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
    // Passes straight to the offline service; nullopt when the photo could not be written.
    return m_offline->savePhotoLocally(bytes, fileName);
}

QCoro::Task<QString> AppStore::startTripOffline(OfflineTripStartInput input)
{
    OfflineTrip::Data d;
    // A new local id identifies the trip on the device and a new client id keys its requests;
    // startedAt comes from the store's clock.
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
    // The trip has already left the queue, which only happens once it was sent; the queue list is
    // refreshed and the driver is told to finish it online.
    if (!current) {
        loadOfflineTrips();
        notify();
        throw ApiException(0, QStringLiteral("Esta viagem ja foi sincronizada. Finalize-a pela lista de viagens."));
    }
    try {
        // Only the end fields and the finish time are added; everything else, the server id
        // included, comes from the stored copy.
        m_offlineTrips->updateTrip(trip.localId(), current->copyWith(input.endKm, input.endLatitude,
                                                                     input.endLongitude, now(), input.observations));
    } catch (const std::exception&) {
        throw ApiException(0, QStringLiteral("Nao foi possivel salvar a viagem no aparelho."));
    }
    loadOfflineTrips();
    notify();
    co_return;
}

// ---- server operations ------------------------------------------------------------------------

int AppStore::vehicleIdByPlate(const QString& plate, const QString& notFoundMessage) const
{
    // The first vehicle with this plate decides; if it has no id the search stops and the
    // not-found error is thrown.
    for (const Vehicle& v : m_vehicles) {
        if (v.plate() == plate) {
            if (!v.id())
                break;
            return *v.id();
        }
    }
    throw ApiException(0, notFoundMessage);
}

QCoro::Task<std::optional<int>> AppStore::startTrip(TripStartInput input)
{
    QPointer<AppStore> self(this);
    // Thrown before any request when the plate is not in the loaded list.
    const int vehicleId = vehicleIdByPlate(
        input.plate, QStringLiteral("Veiculo %1 nao encontrado. Recarregue a lista.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["origin"] = text(input.origin);
    body["destination"] = text(input.destination);
    body["purpose"] = text(input.purpose);
    body["startKm"] = input.startKm;
    body["estimatedDistanceKm"] = input.estimatedDistanceKm;
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    body["startedAt"] = JsonWrite::isoDateTime(now());
    body["startLatitude"] = orNull(input.startLatitude);
    body["startLongitude"] = orNull(input.startLongitude);
    body["gpsDistanceKm"] = nullptr;
    // A new key for each call, but one call keeps it across ApiService's repeat after a refresh.
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/trips"), body, options);
    // An empty answer is read as an empty JSON object.
    const Trip trip = Trip::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return trip.id();
    // Put first at once, then the list is reloaded from the server.
    QList<Trip> list = m_trips;
    list.prepend(trip);
    setTrips(std::move(list));
    co_await loadTrips();
    if (self)
        notify();
    co_return trip.id();
}

QCoro::Task<void> AppStore::finishTrip(Trip trip, TripFinishInput input)
{
    // A trip without an id returns at once with no request, and QML still sees ok.
    if (!trip.id())
        co_return;
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["endKm"] = input.endKm;
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    body["observations"] = orNull(input.observations);
    body["finishedAt"] = JsonWrite::isoDateTime(now());
    body["endLatitude"] = orNull(input.endLatitude);
    body["endLongitude"] = orNull(input.endLongitude);
    body["gpsDistanceKm"] = orNull(input.gpsDistanceKm);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/trips/%1/finish").arg(*trip.id()), body);
    if (!self)
        co_return;
    if (answer && answer->is_object()) {
        QList<Trip> list = m_trips;
        // The server's version replaces the listed one when it is found, before the full reload of
        // trips and vehicles.
        if (replaceById(list, Trip::fromJson(*answer)))
            setTrips(std::move(list));
    }
    co_await loadTrips();
    if (!self)
        co_return;
    co_await loadVehicles();
    if (self)
        notify();
}

QCoro::Task<std::optional<double>> AppStore::estimateRouteKm(QString origin, QString destination)
{
    // Every failure gives nullopt, so the route estimate is only ever advisory.
    try {
        Json body = Json::object();
        body["origin"] = text(origin);
        body["destination"] = text(destination);
        const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/routes/estimate"), body);
        if (answer && answer->is_object()) {
            const auto it = answer->find("estimatedDistanceKm");
            if (it != answer->end() && it->is_number()) {
                // Example: 12.5 is returned; -1, a non-finite value or a non-number gives nullopt.
                const double km = it->get<double>();
                if (std::isfinite(km) && km >= 0)
                    co_return km;
            }
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QString> AppStore::uploadPhoto(QByteArray bytes, QString fileName)
{
    try {
        co_return co_await m_api->uploadFile(bytes, fileName);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiException(0, QStringLiteral("Erro ao enviar imagem: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> AppStore::addFuelRecord(FuelRecordInput input, bool offline)
{
    QPointer<AppStore> self(this);
    // The offline path only queues the record on the device, with the current time and a new
    // client id, and never touches the network.
    if (offline) {
        OfflineFuelRecord::Data d;
        d.plate = input.plate;
        d.driverId = input.driverId;
        d.driverName = input.driverName;
        d.liters = input.liters;
        d.total = input.total;
        d.odometerKm = input.odometerKm;
        // An empty fuel type is queued as GASOLINA; the online path sends the text as it is.
        d.fuelType = input.fuelType.isEmpty() ? QStringLiteral("GASOLINA") : input.fuelType;
        d.savedAt = now();
        d.invoiceFileUrl = input.invoiceFileUrl;
        d.odometerPhotoUrl = input.odometerPhotoUrl;
        d.localInvoicePath = input.localInvoicePath;
        d.localOdometerPath = input.localOdometerPath;
        d.clientId = newClientId();
        try {
            m_offline->enqueue(OfflineFuelRecord(std::move(d)));
        } catch (const std::exception&) {
            throw ApiException(0, QStringLiteral("Nao foi possivel salvar o abastecimento no aparelho."));
        }
        loadOfflineQueue();
        notify();
        co_return;
    }

    const int vehicleId =
        vehicleIdByPlate(input.plate, QStringLiteral("Veiculo com placa %1 nao encontrado.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["driverName"] = text(input.driverName);
    body["odometerKm"] = input.odometerKm;
    body["fuelType"] = text(input.fuelType);
    body["liters"] = input.liters;
    body["totalValue"] = input.total;
    body["invoiceFileUrl"] = orNull(input.invoiceFileUrl);
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    const RequestOptions options = withKey(newClientId());
    // The answer is put first in the list, then fuel records and vehicles are reloaded from the
    // server.
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fuel-records"), body, options);
    const FuelRecord record = FuelRecord::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    QList<FuelRecord> list = m_fuelRecords;
    list.prepend(record);
    setFuelRecords(std::move(list));
    co_await loadFuelRecords();
    if (!self)
        co_return;
    co_await loadVehicles();
    if (self)
        notify();
}

QCoro::Task<void> AppStore::rejectFuelRecord(FuelRecord record)
{
    if (!record.id())
        co_return;
    QPointer<AppStore> self(this);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/fuel-records/%1/reject").arg(*record.id()), Json::object());
    if (!self)
        co_return;
    // The server's answer is used when it is an object; otherwise the local copy is given the
    // status Rejeitado.
    const FuelRecord updated = (answer && answer->is_object()) ? FuelRecord::fromJson(*answer)
                                                               : record.copyWith(QStringLiteral("Rejeitado"));
    QList<FuelRecord> list = m_fuelRecords;
    if (replaceById(list, updated))
        setFuelRecords(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::setFuelStatus(FuelRecord record)
{
    if (!record.id())
        co_return;
    QPointer<AppStore> self(this);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/fuel-records/%1/mark-registered").arg(*record.id()), Json::object());
    if (!self)
        co_return;
    // Same as rejecting, with mark-registered and the status Cadastrado when the answer is not an
    // object.
    const FuelRecord updated = (answer && answer->is_object()) ? FuelRecord::fromJson(*answer)
                                                               : record.copyWith(QStringLiteral("Cadastrado"));
    QList<FuelRecord> list = m_fuelRecords;
    if (replaceById(list, updated))
        setFuelRecords(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::addFine(FineInput input)
{
    QPointer<AppStore> self(this);
    const int vehicleId = vehicleIdByPlate(input.plate, QStringLiteral("Veiculo %1 nao encontrado.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["fineDate"] = JsonWrite::isoDate(input.fineDate);
    body["amount"] = input.amount;
    body["infraction"] = text(input.infraction);
    body["location"] = orNull(input.location);
    const RequestOptions options = withKey(newClientId());
    // A new key per call; the returned fine is put first in the list.
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/fines"), body, options);
    const FineRecord fine = FineRecord::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    QList<FineRecord> list = m_fines;
    list.prepend(fine);
    setFines(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::markFinePaid(FineRecord fine)
{
    if (!fine.id())
        co_return;
    QPointer<AppStore> self(this);
    // The answer is ignored; the local copy is marked paid.
    co_await m_api->post(QStringLiteral("/api/fines/%1/pay").arg(*fine.id()), Json::object());
    if (!self)
        co_return;
    FineRecord::Data d = fine.data();
    d.paid = true;
    QList<FineRecord> list = m_fines;
    if (replaceById(list, FineRecord(std::move(d))))
        setFines(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::addSchedule(ScheduleInput input)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["vehicleId"] = input.vehicleId;
    body["scheduledDate"] = JsonWrite::isoDate(input.scheduledDate);
    body["workshopName"] = orNull(input.workshopName);
    body["serviceType"] = orNull(input.serviceType);
    body["description"] = orNull(input.description);
    body["estimatedCost"] = orNull(input.estimatedCost);
    body["isRecurring"] = input.isRecurring;
    body["recurringIntervalKm"] = orNull(input.recurringIntervalKm);
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/schedules"), body, options);
    const MaintenanceSchedule schedule = MaintenanceSchedule::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    QList<MaintenanceSchedule> list = m_schedules;
    // Appended at the end, unlike fines and fuel records, then vehicles are reloaded.
    list.append(schedule);
    setSchedules(std::move(list));
    co_await loadVehicles();
    if (self)
        notify();
}

QCoro::Task<void> AppStore::completeSchedule(MaintenanceSchedule schedule, ScheduleCompletionInput input)
{
    if (!schedule.id())
        co_return;
    Json body = Json::object();
    body["actualCost"] = orNull(input.actualCost);
    body["invoicePhotoUrl"] = orNull(input.invoicePhotoUrl);
    body["workshopRating"] = orNull(input.workshopRating);
    body["checklistJson"] = orNull(input.checklistJson);
    body["mechanicNotes"] = orNull(input.mechanicNotes);
    body["completedKm"] = orNull(input.completedKm);
    QPointer<AppStore> self(this);
    // No local patch: schedules and vehicles are reloaded, and a 401/403 from either reaches the
    // caller.
    co_await m_api->post(QStringLiteral("/api/schedules/%1/complete").arg(*schedule.id()), body);
    if (!self)
        co_return;
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadSchedules());
    loads.push_back(loadVehicles());
    co_await awaitAll(std::move(loads));
}

QCoro::Task<void> AppStore::cancelSchedule(MaintenanceSchedule schedule)
{
    if (!schedule.id())
        co_return;
    QPointer<AppStore> self(this);
    // Deleted on the server, then schedules and vehicles are reloaded as for completion.
    co_await m_api->del(QStringLiteral("/api/schedules/%1").arg(*schedule.id()));
    if (!self)
        co_return;
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(loadSchedules());
    loads.push_back(loadVehicles());
    co_await awaitAll(std::move(loads));
}

QCoro::Task<void> AppStore::addDocument(DocumentInput input)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["vehicleId"] = input.vehicleId;
    body["documentType"] = text(input.documentType);
    body["expiryDate"] = JsonWrite::isoDate(input.expiryDate);
    body["description"] = orNull(input.description);
    // Always sent without a file; the document is created with metadata only.
    body["fileUrl"] = nullptr;
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/documents"), body, options);
    const VehicleDocument document = VehicleDocument::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return;
    QList<VehicleDocument> list = m_documents;
    list.append(document);
    setDocuments(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::saveVehicle(Vehicle vehicle)
{
    QPointer<AppStore> self(this);
    const Json body = vehicle.toJson(now());
    std::optional<Json> answer;
    // An existing vehicle is replaced with PUT, without a key; a new one is created with POST and
    // a fresh key.
    if (vehicle.id()) {
        answer = co_await m_api->put(QStringLiteral("/api/vehicles/%1").arg(*vehicle.id()), body);
    } else {
        const RequestOptions options = withKey(newClientId());
        answer = co_await m_api->post(QStringLiteral("/api/vehicles"), body, options);
    }
    if (!self)
        co_return;
    // Without an object answer the given vehicle is used as it stands.
    const Vehicle saved = (answer && answer->is_object()) ? Vehicle::fromJson(*answer) : vehicle;
    QList<Vehicle> list = m_vehicles;
    if (vehicle.id()) {
        if (replaceById(list, saved))
            setVehicles(std::move(list));
    } else {
        list.append(saved);
        setVehicles(std::move(list));
    }
    notify();
}

QCoro::Task<void> AppStore::deactivateVehicle(QString plate)
{
    std::optional<Vehicle> found;
    // Unknown plates, or a vehicle without an id, end the call silently with ok.
    for (const Vehicle& v : std::as_const(m_vehicles)) {
        if (v.plate() == plate) {
            found = v;
            break;
        }
    }
    if (!found || !found->id())
        co_return;
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/vehicles/%1/deactivate").arg(*found->id()), Json::object());
    if (!self)
        co_return;
    QList<Vehicle> list = m_vehicles;
    // Only the local copy's status changes to Inativo; the server's answer is not read.
    if (replaceById(list, found->copyWith(QStringLiteral("Inativo"))))
        setVehicles(std::move(list));
    notify();
}

QCoro::Task<void> AppStore::saveDriver(Driver driver)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["name"] = text(driver.name());
    body["document"] = text(driver.document());
    body["phone"] = text(driver.phone());
    body["department"] = text(driver.department());
    // The photo fields are sent only when present; the other fields are always sent, empty text
    // included.
    if (driver.photoUrl())
        body["photoUrl"] = text(*driver.photoUrl());
    if (driver.cnhPhotoUrl())
        body["cnhPhotoUrl"] = text(*driver.cnhPhotoUrl());
    std::optional<Json> answer;
    if (driver.id()) {
        answer = co_await m_api->put(QStringLiteral("/api/drivers/%1").arg(*driver.id()), body);
    } else {
        const RequestOptions options = withKey(newClientId());
        answer = co_await m_api->post(QStringLiteral("/api/drivers"), body, options);
    }
    if (!self)
        co_return;
    const Driver saved = (answer && answer->is_object()) ? Driver::fromJson(*answer) : driver;
    QList<Driver> list = m_drivers;
    if (driver.id()) {
        if (replaceById(list, saved))
            setDrivers(std::move(list));
    } else {
        list.append(saved);
        setDrivers(std::move(list));
    }
    notify();
}

QCoro::Task<void> AppStore::createDriverWithUser(NewDriverAccountInput input)
{
    QPointer<AppStore> self(this);
    Json driverBody = Json::object();
    driverBody["name"] = text(input.name);
    driverBody["document"] = text(input.document);
    driverBody["phone"] = text(input.phone);
    driverBody["department"] = text(input.department);
    const RequestOptions driverOptions = withKey(newClientId());
    // Two separate steps: if the user creation fails, the driver already exists on the server and
    // is in the list.
    const std::optional<Json> driverAnswer =
        co_await m_api->post(QStringLiteral("/api/drivers"), driverBody, driverOptions);
    const Driver driver = Driver::fromJson(driverAnswer.value_or(Json::object()));
    if (!self)
        co_return;
    QList<Driver> drivers = m_drivers;
    drivers.append(driver);
    setDrivers(std::move(drivers));

    Json userBody = Json::object();
    userBody["name"] = text(input.name);
    userBody["email"] = text(input.email);
    userBody["password"] = text(input.password);
    userBody["role"] = "DRIVER";
    const RequestOptions userOptions = withKey(newClientId());
    const std::optional<Json> userAnswer = co_await m_api->post(QStringLiteral("/api/users"), userBody, userOptions);
    if (!self)
        co_return;
    std::optional<int> userId;
    if (userAnswer && userAnswer->is_object())
        userId = JsonRead::optInteger(*userAnswer, "id");

    // Linked only when both ids are known; otherwise the two stay separate records.
    if (userId && driver.id()) {
        co_await linkDriver(*userId, driver.id());
        if (!self)
            co_return;
    }
    std::vector<QCoro::Task<void>> loads;
    // Drivers and users are reloaded together at the end either way.
    loads.push_back(loadDrivers());
    loads.push_back(loadUsers());
    co_await awaitAll(std::move(loads));
    if (self)
        notify();
}

QCoro::Task<void> AppStore::linkDriver(int userId, std::optional<int> driverId)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    // A null driverId unlinks the user.
    body["driverId"] = orNull(driverId);
    co_await m_api->put(QStringLiteral("/api/users/%1/link-driver").arg(userId), body);
    if (!self)
        co_return;
    QList<ManagedUser> list = m_users;
    for (ManagedUser& user : list) {
        if (user.id() == userId) {
            // Only the first listed user with that id is updated, using the unlinking form of
            // copyWith when no driver id is given; a user not in the list changes nothing locally.
            user = driverId ? user.copyWith(std::nullopt, driverId) : user.copyWith(std::nullopt, std::nullopt, true);
            setUsers(std::move(list));
            notify();
            break;
        }
    }
}

QCoro::Task<void> AppStore::activateUser(int userId)
{
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/users/%1/activate").arg(userId), Json::object());
    if (!self)
        co_return;
    QList<ManagedUser> list = m_users;
    for (ManagedUser& user : list) {
        if (user.id() == userId) {
            // The local copy is updated only after the server accepted the change.
            user = user.copyWith(true);
            setUsers(std::move(list));
            notify();
            break;
        }
    }
}

QCoro::Task<void> AppStore::deactivateUser(int userId)
{
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/users/%1/deactivate").arg(userId), Json::object());
    if (!self)
        co_return;
    QList<ManagedUser> list = m_users;
    for (ManagedUser& user : list) {
        if (user.id() == userId) {
            user = user.copyWith(false);
            setUsers(std::move(list));
            notify();
            break;
        }
    }
}

QCoro::Task<void> AppStore::setUserPassword(int userId, QString password)
{
    // Nothing is kept locally; the call only succeeds or fails.
    Json body = Json::object();
    body["password"] = text(password);
    co_await m_api->post(QStringLiteral("/api/users/%1/password").arg(userId), body);
}

QCoro::Task<Json> AppStore::apiGet(QString path)
{
    // Raw access for pages that call endpoints the store does not model; the answer is not kept.
    co_return co_await m_api->get(path);
}

QCoro::Task<std::optional<Json>> AppStore::apiPost(QString path, Json body)
{
    co_return co_await m_api->post(path, body);
}

QCoro::Task<std::optional<Json>> AppStore::apiPut(QString path, Json body)
{
    co_return co_await m_api->put(path, body);
}

QCoro::Task<std::optional<Json>> AppStore::apiDelete(QString path)
{
    co_return co_await m_api->del(path);
}

// ---- QML entry points ---------------------------------------------------------------------------

QCoro::QmlTask AppStore::initializeQml(const QString& role, const QVariant& driverId)
{
    // An unknown role fails through the same result map as a server error.
    const std::optional<UserRole> r = roleFromName(role);
    if (!r)
        return qmlResult(fail(ApiException(0, kUnknownRole)));
    std::optional<int> id;
    // A null or undefined driver id means the user has none.
    if (driverId.isValid() && !driverId.isNull())
        id = driverId.toInt();
    return qmlResult(initialize(*r, id));
}

QCoro::QmlTask AppStore::refreshOperationsQml(const QString& role)
{
    const std::optional<UserRole> r = roleFromName(role);
    return qmlResult(r ? refreshOperations(*r) : fail(ApiException(0, kUnknownRole)));
}

QCoro::QmlTask AppStore::syncAllQml(const QString& role)
{
    const std::optional<UserRole> r = roleFromName(role);
    return qmlResult(r ? syncAll(*r) : fail(ApiException(0, kUnknownRole)));
}

QCoro::QmlTask AppStore::markNotificationsReadQml()
{
    return qmlResult(markNotificationsRead());
}

QCoro::QmlTask AppStore::loadFinesQml()
{
    return qmlResult(loadFines());
}

QCoro::QmlTask AppStore::loadSchedulesQml()
{
    return qmlResult(loadSchedules());
}

QCoro::QmlTask AppStore::loadDocumentsQml()
{
    return qmlResult(loadDocuments());
}

QCoro::QmlTask AppStore::loadDashboardQml()
{
    return qmlResult(loadDashboard());
}

QCoro::QmlTask AppStore::loadCostPerKmQml()
{
    return qmlResult(loadCostPerKm());
}

QCoro::QmlTask AppStore::loadConsumptionQml()
{
    return qmlResult(loadConsumption());
}

QCoro::QmlTask AppStore::loadUtilizationQml()
{
    return qmlResult(loadUtilization());
}

QCoro::QmlTask AppStore::startTripQml(const QVariantMap& args)
{
    TripStartInput input;
    input.plate = argText(args, "plate");
    input.driverId = argOptInt(args, "driverId");
    input.origin = argText(args, "origin");
    input.destination = argText(args, "destination");
    input.purpose = argText(args, "purpose");
    input.startKm = argInt(args, "startKm");
    input.estimatedDistanceKm = argDouble(args, "estimatedDistanceKm");
    input.odometerPhotoUrl = argOptText(args, "odometerPhotoUrl");
    input.startLatitude = argOptDouble(args, "startLatitude");
    input.startLongitude = argOptDouble(args, "startLongitude");
    // The value is the created trip's id, or null when the answer had none.
    return qmlResult(startTrip(std::move(input)), [](const std::optional<int>& id) { return optionalToVariant(id); });
}

QCoro::QmlTask AppStore::finishTripQml(const QVariantMap& args)
{
    const std::optional<int> tripId = argOptInt(args, "tripId");
    Trip trip;
    for (const Trip& t : std::as_const(m_trips)) {
        // The listed trip is used when found; otherwise a bare trip with just the id, and without
        // tripId the finish does nothing and reports ok.
        if (tripId && t.id() == tripId) {
            trip = t;
            break;
        }
    }
    if (!trip.id() && tripId) {
        Trip::Data d;
        d.id = tripId;
        trip = Trip(std::move(d));
    }
    TripFinishInput input;
    input.endKm = argInt(args, "endKm");
    input.endLatitude = argOptDouble(args, "endLatitude");
    input.endLongitude = argOptDouble(args, "endLongitude");
    input.gpsDistanceKm = argOptDouble(args, "gpsDistanceKm");
    input.observations = argOptText(args, "observations");
    input.odometerPhotoUrl = argOptText(args, "odometerPhotoUrl");
    return qmlResult(finishTrip(std::move(trip), std::move(input)));
}

QCoro::QmlTask AppStore::estimateRouteKmQml(const QString& origin, const QString& destination)
{
    return qmlResult(estimateRouteKm(origin, destination),
                     [](const std::optional<double>& km) { return optionalToVariant(km); });
}

QCoro::QmlTask AppStore::uploadPhotoQml(const QByteArray& bytes, const QString& fileName)
{
    return qmlResult(uploadPhoto(bytes, fileName), [](const QString& url) { return QVariant(url); });
}

QCoro::QmlTask AppStore::addFuelRecordQml(const QVariantMap& args)
{
    FuelRecordInput input;
    input.plate = argText(args, "plate");
    input.driverId = argOptInt(args, "driverId");
    input.driverName = argText(args, "driverName");
    // The fuel type is set only when given; otherwise the input keeps its own value.
    if (has(args, "fuelType"))
        input.fuelType = argText(args, "fuelType");
    input.liters = argDouble(args, "liters");
    input.total = argDouble(args, "total");
    input.odometerKm = argInt(args, "odometerKm");
    input.invoiceFileUrl = argOptText(args, "invoiceFileUrl");
    input.odometerPhotoUrl = argOptText(args, "odometerPhotoUrl");
    input.localInvoicePath = argOptText(args, "localInvoicePath");
    input.localOdometerPath = argOptText(args, "localOdometerPath");
    // offline defaults to false, so the record goes to the server unless QML asks for the queue.
    return qmlResult(addFuelRecord(std::move(input), argBool(args, "offline")));
}

// The listed record with this id, or a bare one carrying just the id (the server still knows it).
static FuelRecord fuelRecordForQml(const QList<FuelRecord>& records, int id)
{
    // A bare record still lets reject and mark-registered fall back to a local copy when the
    // answer is not an object.
    for (const FuelRecord& r : records) {
        if (r.id() == id)
            return r;
    }
    FuelRecord::Data d;
    d.id = id;
    return FuelRecord(std::move(d));
}

QCoro::QmlTask AppStore::rejectFuelRecordQml(int id)
{
    FuelRecord record = fuelRecordForQml(m_fuelRecords, id);
    return qmlResult(rejectFuelRecord(std::move(record)));
}

QCoro::QmlTask AppStore::setFuelStatusQml(int id)
{
    FuelRecord record = fuelRecordForQml(m_fuelRecords, id);
    return qmlResult(setFuelStatus(std::move(record)));
}

QCoro::QmlTask AppStore::addFineQml(const QVariantMap& args)
{
    FineInput input;
    input.plate = argText(args, "plate");
    input.driverId = argOptInt(args, "driverId");
    // A missing or unreadable date takes the current time from the store's clock.
    input.fineDate = argOptDate(args, "fineDate").value_or(now());
    input.infraction = argText(args, "infraction");
    input.location = argOptText(args, "location");
    input.amount = argDouble(args, "amount");
    return qmlResult(addFine(std::move(input)));
}

QCoro::QmlTask AppStore::markFinePaidQml(int id)
{
    FineRecord fine;
    for (const FineRecord& f : std::as_const(m_fines)) {
        if (f.id() == id) {
            fine = f;
            break;
        }
    }
    // Not listed: a bare fine with the id, so the server can still be told.
    if (!fine.id()) {
        FineRecord::Data d;
        d.id = id;
        fine = FineRecord(std::move(d));
    }
    return qmlResult(markFinePaid(std::move(fine)));
}

QCoro::QmlTask AppStore::addScheduleQml(const QVariantMap& args)
{
    ScheduleInput input;
    input.vehicleId = argInt(args, "vehicleId");
    input.scheduledDate = argOptDate(args, "scheduledDate").value_or(now());
    input.serviceType = argOptText(args, "serviceType");
    input.workshopName = argOptText(args, "workshopName");
    input.description = argOptText(args, "description");
    input.estimatedCost = argOptDouble(args, "estimatedCost");
    input.isRecurring = argBool(args, "isRecurring");
    input.recurringIntervalKm = argOptInt(args, "recurringIntervalKm");
    return qmlResult(addSchedule(std::move(input)));
}

QCoro::QmlTask AppStore::completeScheduleQml(const QVariantMap& args)
{
    MaintenanceSchedule::Data d;
    // Only the id is needed; the completion reloads the schedules instead of patching one.
    d.id = argOptInt(args, "id");
    ScheduleCompletionInput input;
    input.actualCost = argOptDouble(args, "actualCost");
    input.invoicePhotoUrl = argOptText(args, "invoicePhotoUrl");
    input.checklistJson = argOptText(args, "checklistJson");
    input.mechanicNotes = argOptText(args, "mechanicNotes");
    input.completedKm = argOptInt(args, "completedKm");
    input.workshopRating = argOptInt(args, "workshopRating");
    return qmlResult(completeSchedule(MaintenanceSchedule(std::move(d)), std::move(input)));
}

QCoro::QmlTask AppStore::cancelScheduleQml(int id)
{
    MaintenanceSchedule::Data d;
    d.id = id;
    return qmlResult(cancelSchedule(MaintenanceSchedule(std::move(d))));
}

QCoro::QmlTask AppStore::addDocumentQml(const QVariantMap& args)
{
    DocumentInput input;
    input.vehicleId = argInt(args, "vehicleId");
    input.documentType = argText(args, "documentType");
    input.expiryDate = argOptDate(args, "expiryDate").value_or(now());
    input.description = argOptText(args, "description");
    return qmlResult(addDocument(std::move(input)));
}

QCoro::QmlTask AppStore::saveVehicleQml(const QVariantMap& args)
{
    Vehicle::Data d;
    d.id = argOptInt(args, "id");
    d.plate = argText(args, "plate");
    d.brand = argText(args, "brand");
    d.model = argText(args, "model");
    d.department = argText(args, "department");
    d.currentKm = argInt(args, "currentKm");
    // Example: currentKm 45000 without nextMaintenanceKm gives 55000.
    d.nextMaintenanceKm = argInt(args, "nextMaintenanceKm", d.currentKm + 10000);
    // The status is set only when given, so a missing one leaves the record's own default.
    if (has(args, "status"))
        d.status = argText(args, "status");
    d.year = argOptInt(args, "year");
    d.photoUrl = argOptText(args, "photoUrl");
    d.chassis = argOptText(args, "chassis");
    d.renavam = argOptText(args, "renavam");
    d.color = argOptText(args, "color");
    d.category = argOptText(args, "category");
    d.fuel = argOptText(args, "fuel");
    d.tankCapacityL = argOptDouble(args, "tankCapacityL");
    d.purchaseDate = argOptDate(args, "purchaseDate");
    d.purchaseValue = argOptDouble(args, "purchaseValue");
    d.acquisitionType = argOptText(args, "acquisitionType");
    d.bidProcess = argOptText(args, "bidProcess");
    d.warrantyUntil = argOptDate(args, "warrantyUntil");
    return qmlResult(saveVehicle(Vehicle(std::move(d))));
}

QCoro::QmlTask AppStore::deactivateVehicleQml(const QString& plate)
{
    return qmlResult(deactivateVehicle(plate));
}

QCoro::QmlTask AppStore::saveDriverQml(const QVariantMap& args)
{
    Driver::Data d;
    d.id = argOptInt(args, "id");
    d.name = argText(args, "name");
    d.document = argText(args, "document");
    d.phone = argText(args, "phone");
    d.department = argText(args, "department");
    d.photoUrl = argOptText(args, "photoUrl");
    d.cnhPhotoUrl = argOptText(args, "cnhPhotoUrl");
    return qmlResult(saveDriver(Driver(std::move(d))));
}

QCoro::QmlTask AppStore::createDriverWithUserQml(const QVariantMap& args)
{
    NewDriverAccountInput input;
    input.name = argText(args, "name");
    input.document = argText(args, "document");
    input.phone = argText(args, "phone");
    input.department = argText(args, "department");
    input.email = argText(args, "email");
    input.password = argText(args, "password");
    return qmlResult(createDriverWithUser(std::move(input)));
}

QCoro::QmlTask AppStore::linkDriverQml(int userId, const QVariant& driverId)
{
    std::optional<int> id;
    if (driverId.isValid() && !driverId.isNull())
        id = driverId.toInt();
    return qmlResult(linkDriver(userId, id));
}

QCoro::QmlTask AppStore::activateUserQml(int userId)
{
    return qmlResult(activateUser(userId));
}

QCoro::QmlTask AppStore::deactivateUserQml(int userId)
{
    return qmlResult(deactivateUser(userId));
}

QCoro::QmlTask AppStore::setUserPasswordQml(int userId, const QString& password)
{
    return qmlResult(setUserPassword(userId, password));
}

QCoro::QmlTask AppStore::apiGetQml(const QString& path)
{
    return qmlResult(apiGet(path), [](const Json& json) { return JsonRead::toVariant(json); });
}

namespace {
QVariant optionalJsonToVariant(const std::optional<Json>& json)
{
    return json ? JsonRead::toVariant(*json) : QVariant();
}
} // namespace

QCoro::QmlTask AppStore::apiPostQml(const QString& path, const QVariantMap& body)
{
    return qmlResult(apiPost(path, variantMapToJson(body)), optionalJsonToVariant);
}

QCoro::QmlTask AppStore::apiPutQml(const QString& path, const QVariantMap& body)
{
    return qmlResult(apiPut(path, variantMapToJson(body)), optionalJsonToVariant);
}

QCoro::QmlTask AppStore::apiDeleteQml(const QString& path)
{
    return qmlResult(apiDelete(path), optionalJsonToVariant);
}

QCoro::QmlTask AppStore::startTripOfflineQml(const QVariantMap& args)
{
    OfflineTripStartInput input;
    input.plate = argText(args, "plate");
    // Offline trips take a plain driver id, so a missing one becomes 0.
    input.driverId = argInt(args, "driverId");
    input.driverName = argText(args, "driverName");
    input.origin = argText(args, "origin");
    input.destination = argText(args, "destination");
    input.purpose = argText(args, "purpose");
    input.startKm = argInt(args, "startKm");
    input.estimatedKm = argDouble(args, "estimatedKm");
    input.localOdometerPath = argOptText(args, "localOdometerPath");
    input.startLatitude = argOptDouble(args, "startLatitude");
    input.startLongitude = argOptDouble(args, "startLongitude");
    return qmlResult(startTripOffline(std::move(input)), [](const QString& id) { return QVariant(id); });
}

QCoro::QmlTask AppStore::finishTripOfflineQml(const QVariantMap& args)
{
    OfflineTrip::Data d;
    // Only the local id matters: finishTripOffline looks the stored trip up by it.
    d.localId = argText(args, "localId");
    OfflineTripFinishInput input;
    input.endKm = argInt(args, "endKm");
    input.endLatitude = argOptDouble(args, "endLatitude");
    input.endLongitude = argOptDouble(args, "endLongitude");
    input.observations = argOptText(args, "observations");
    return qmlResult(finishTripOffline(OfflineTrip(std::move(d)), std::move(input)));
}

QString AppStore::savePhotoLocallyQml(const QByteArray& bytes, const QString& fileName)
{
    // An empty string tells QML the photo was not saved.
    return savePhotoLocally(bytes, fileName).value_or(QString());
}

// ---- QML reads --------------------------------------------------------------------------------

namespace {
template<typename Record>
QVariantList toVariantList(const QList<Record>& list)
{
    QVariantList out;
    // Each record is wrapped as a QVariant of its own type, not converted to a map.
    out.reserve(list.size());
    for (const Record& r : list)
        out.append(QVariant::fromValue(r));
    return out;
}

QVariantList jsonRows(const QList<Json>& rows)
{
    QVariantList out;
    out.reserve(rows.size());
    // Chart rows are converted to plain variants, since they have no record type.
    for (const Json& row : rows)
        out.append(JsonRead::toVariant(row));
    return out;
}
} // namespace

// Each read builds its list once and then serves the cached copy until the matching setter resets
// it; m_qml is held through a pointer, so a const reader can still fill it.
#define VELOMA_QML_READ(Name, field, expr)                                                                       \
    QVariantList AppStore::Name() const                                                                          \
    {                                                                                                            \
        if (!m_qml->field)                                                                                       \
            m_qml->field = expr;                                                                                 \
        return *m_qml->field;                                                                                    \
    }

VELOMA_QML_READ(vehiclesForQml, vehicles, toVariantList(m_vehicles))
VELOMA_QML_READ(driversForQml, drivers, toVariantList(m_drivers))
VELOMA_QML_READ(fuelRecordsForQml, fuelRecords, toVariantList(m_fuelRecords))
VELOMA_QML_READ(tripsForQml, trips, toVariantList(m_trips))
VELOMA_QML_READ(usersForQml, users, toVariantList(m_users))
VELOMA_QML_READ(notificationsForQml, notifications, toVariantList(m_notifications))
VELOMA_QML_READ(finesForQml, fines, toVariantList(m_fines))
VELOMA_QML_READ(schedulesForQml, schedules, toVariantList(m_schedules))
VELOMA_QML_READ(documentsForQml, documents, toVariantList(m_documents))
VELOMA_QML_READ(offlineQueueForQml, offlineQueue, toVariantList(m_offlineQueue))
VELOMA_QML_READ(offlineTripsForQml, offlineTrips, toVariantList(m_offlineTripList))
VELOMA_QML_READ(costPerKmForQml, costPerKm, jsonRows(m_costPerKm))
VELOMA_QML_READ(consumptionForQml, consumption, jsonRows(m_consumption))
VELOMA_QML_READ(utilizationForQml, utilization, jsonRows(m_utilization))

#undef VELOMA_QML_READ

QVariant AppStore::dashboardForQml() const
{
    // A null variant until the first dashboard load succeeds.
    return m_dashboard ? QVariant::fromValue(*m_dashboard) : QVariant();
}

QVariant AppStore::driverIdForQml() const
{
    // Null when the user has no driver id.
    return optionalToVariant(m_driverId);
}
