#include "veloma_app_state.h"

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
#include "data/local_storage_service.h"
#include "data/coro_support.h"
#include "data/update_service.h"
#include "platform/app_lifecycle.h"

#include <QVariantMap>

VelomaAppState::VelomaAppState(const AppServices& services, QObject* parent)
    : QObject(parent), m_api(services.api), m_preferences(services.preferences),
      m_credentials(services.credentials), m_files(services.files), m_clock(services.clock),
      m_connectivity(services.connectivity), m_lifecycle(services.lifecycle), m_updates(services.updates),
      m_themeState(new ThemeState(services.preferences, this)), m_device(services.device)
{
    for (const DemoAccount& a : services.demoAccounts) {
        m_demoAccounts.append(QVariantMap{{QStringLiteral("label"), a.label},
                                          {QStringLiteral("role"), a.role},
                                          {QStringLiteral("email"), a.email},
                                          {QStringLiteral("password"), a.password}});
    }
    m_storeFactory = [this](QObject* owner) {
        return new AppStore(m_api, m_connectivity, m_preferences, m_files, m_clock, owner);
    };
    m_storeInitializer = [](AppStore* store, UserRole role, std::optional<int> driverId) -> QCoro::Task<void> {
        return store->initialize(role, driverId);
    };
}

VelomaAppState::~VelomaAppState()
{
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    if (m_connectivity)
        m_connectivity->dispose();
}

void VelomaAppState::start()
{
    try {
        LocalStorageService::removeSharedCache(m_preferences);
    } catch (const std::exception&) {
        // Tried again at the next start; nothing reads those keys meanwhile.
    }
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::resumed, this, &VelomaAppState::onResumed);
    if (m_connectivity)
        m_connectivity->init();
    m_themeState->restore();
    restoreSession();
}

AuthService* VelomaAppState::auth()
{
    if (!m_auth) {
        m_auth = new AuthService(m_api, m_preferences, m_credentials, this);
        // Bound in the same step, so no server call can run before a 401 knows how to refresh.
        QPointer<AuthService> auth = m_auth;
        if (m_api) {
            m_api->setOnUnauthorized([auth]() -> QCoro::Task<bool> {
                if (!auth)
                    return []() -> QCoro::Task<bool> { co_return false; }();
                return auth->tryRefresh();
            });
        }
    }
    return m_auth;
}

AppStore* VelomaAppState::store()
{
    if (!m_store)
        m_store = makeStore();
    return m_store;
}

TripTrackingService* VelomaAppState::tracking()
{
    store();
    return m_tracking;
}

AppStore* VelomaAppState::makeStore()
{
    AppStore* made = m_storeFactory(this);
    m_tracking = new TripTrackingService(m_api, m_connectivity, m_device ? m_device->location() : nullptr,
                                         m_preferences, m_files, m_clock, this);
    // A driver's tracked trip resumes once the store knows which trips are still in progress.
    QPointer<AppStore> store = made;
    QPointer<TripTrackingService> tracking = m_tracking;
    if (made) {
        made->setTrackingRestore([store, tracking] {
            if (store && tracking)
                coro_support::detached(tracking->restore(store->trips()));
        });
        // A list paging in on its own met a refused session: the same sign-out as initialize's,
        // and only while that store is still this session's.
        QPointer<AppStore> target(made);
        connect(made, &AppStore::sessionRefused, this, [this, target] {
            if (target && m_store == target)
                logout();
        });
    }
    return made;
}

QVariant VelomaAppState::userVariant() const
{
    return m_user ? QVariant::fromValue(*m_user) : QVariant();
}

QCoro::Task<void> VelomaAppState::restoreSession()
{
    QPointer<VelomaAppState> self(this);
    try {
        AuthService* authService = auth();
        const std::optional<AppUser> saved = co_await authService->loadSaved();
        if (self && !saved)
            setSavedEmail(authService->savedEmail().value_or(QString()));
        if (self && saved) {
            // The outcome is not looked at: a stale token is handled by refresh-on-401 and by the
            // store's initialisation.
            co_await authService->tryRefresh();
            if (self) {
                setUser(saved);
                initializeStore(saved->role(), saved->driverId());
            }
        }
    } catch (...) {
        // Restoring failed (unreadable session, no connection): start signed out, silently.
    }
    if (self)
        setLoading(false);
}

QCoro::Task<void> VelomaAppState::initializeStore(UserRole role, std::optional<int> driverId)
{
    QPointer<VelomaAppState> self(this);
    QPointer<AppStore> target = store();
    bool signOut = false;
    // The store sends only this user's queued work; another user's waits for that user.
    if (target && m_user)
        target->setUserId(m_user->id());
    if (m_tracking && m_user)
        m_tracking->setUserId(m_user->id());
    try {
        co_await m_storeInitializer(target, role, driverId);
    } catch (const ApiException& e) {
        signOut = e.statusCode() == 401 || e.statusCode() == 403;
    } catch (...) {
        // Other failures: the store falls back to its cache.
    }
    // Only the session this store belongs to is ended: after a sign-out and a new sign-in the late
    // failure of the old store must not sign out the new user.
    if (!signOut || !self || m_store != target || !target)
        co_return;
    // The same sign-out as the user's own: the next user starts from a fresh store.
    co_await logout();
}

void VelomaAppState::handleLogin(const AppUser& user)
{
    setSavedEmail(QString());
    setUser(user);
    initializeStore(user.role(), user.driverId());
}

void VelomaAppState::handleLogin(const QVariant& user)
{
    if (user.canConvert<AppUser>())
        handleLogin(user.value<AppUser>());
}

void VelomaAppState::handleLogout()
{
    logout();
}

void VelomaAppState::handleEraseLogout(bool discardQueued)
{
    logoutAndErase(discardQueued);
}

QCoro::Task<void> VelomaAppState::logout()
{
    return signOut(std::nullopt);
}

QCoro::Task<void> VelomaAppState::logoutAndErase(bool discardQueued)
{
    return signOut(discardQueued);
}

QCoro::Task<void> VelomaAppState::signOut(std::optional<bool> erase)
{
    if (m_loggingOut)
        co_return;
    m_loggingOut = true;
    QPointer<VelomaAppState> self(this);
    try {
        co_await auth()->logout();
    } catch (...) {
        // Clearing the saved session is best effort; the user still leaves.
    }
    if (!self)
        co_return;
    QPointer<AppStore> previous = m_store;
    if (previous)
        previous->dispose();
    TripTrackingService* previousTracking = m_tracking;
    if (previousTracking)
        previousTracking->dispose();
    if (previous && erase) {
        // After dispose: no poll, retry or connectivity event starts sending what is being removed.
        co_await previous->eraseDeviceData(*erase);
        if (!self)
            co_return;
    }
    // Nothing of the previous user stays in memory: a fresh store for the next sign-in.
    m_store = makeStore();
    m_user.reset();
    Q_EMIT userChanged();
    Q_EMIT storeChanged();
    if (previous)
        previous->deleteLater();
    if (previousTracking)
        previousTracking->deleteLater();
    m_loggingOut = false;
}

void VelomaAppState::setThemeMode(const QString& mode)
{
    m_themeState->setMode(mode);
}

void VelomaAppState::startUpdateCheck()
{
    if (m_updateCheckStarted)
        return;
    m_updateCheckStarted = true;
    checkForUpdates();
}

QCoro::Task<void> VelomaAppState::checkForUpdates()
{
    if (!m_updates)
        co_return;
    QPointer<VelomaAppState> self(this);
    std::optional<UpdateInfo> info;
    try {
        info = co_await m_updates->checkForUpdate();
    } catch (...) {
        co_return;
    }
    // Dropped once the splash page has gone.
    if (self && info && m_loading)
        Q_EMIT updateAvailable(QVariant::fromValue(*info));
}

void VelomaAppState::setUser(std::optional<AppUser> user)
{
    if (user == m_user)
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}

void VelomaAppState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void VelomaAppState::setSavedEmail(const QString& email)
{
    if (email == m_savedEmail)
        return;
    m_savedEmail = email;
    Q_EMIT savedEmailChanged();
}

void VelomaAppState::onResumed()
{
    if (m_user)
        auth()->tryRefresh();
}
