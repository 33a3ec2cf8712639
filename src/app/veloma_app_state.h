#pragma once

#include "data/api_service.h"
#include "data/app_config.h"
#include "data/auth_service.h"
#include "data/store/app_store.h"
#include "data/connectivity_service.h"
#include "data/device_facilities.h"
#include "data/trip_tracking_service.h"
#include "app_theme/theme_state.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>


class AppLifecycle;
class Clock;
class CredentialStore;
class FileSystem;
class PreferencesStore;
class UpdateService;

// What the root is built from; main creates the real ones, tests fakes.
struct AppServices
{
    ApiService* api = nullptr;
    PreferencesStore* preferences = nullptr;
    CredentialStore* credentials = nullptr;
    FileSystem* files = nullptr;
    const Clock* clock = nullptr;
    ConnectivityService* connectivity = nullptr;
    AppLifecycle* lifecycle = nullptr;
    // Absent where no update feed is configured.
    UpdateService* updates = nullptr;
    // GPS, picture taking and links; a store gets its GPS from here.
    DeviceFacilities* device = nullptr;
    QList<DemoAccount> demoAccounts;
};

// State of the root component: the one AuthService, the session's AppStore and
// TripTrackingService, the signed-in user, the splash
// flag and the theme choice; session restore at start, sign-in, sign-out, the token refresh on
// return to the foreground and the start-up update check.
class VelomaAppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the composition root")
    Q_PROPERTY(ApiService* api READ api CONSTANT)
    Q_PROPERTY(AuthService* auth READ auth CONSTANT)
    Q_PROPERTY(AppStore* store READ store NOTIFY storeChanged)
    // The session's trip tracking, made with its store and replaced with it.
    Q_PROPERTY(TripTrackingService* tracking READ tracking NOTIFY storeChanged)
    // The shared ConnectivityService and the ThemeState, handed to the shell.
    Q_PROPERTY(ConnectivityService* connectivity READ connectivity CONSTANT)
    Q_PROPERTY(ThemeState* themeState READ themeState CONSTANT)
    Q_PROPERTY(DeviceFacilities* device READ device CONSTANT)
    // The signed-in AppUser, or null.
    Q_PROPERTY(QVariant user READ userVariant NOTIFY userChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY userChanged)
    // The splash page is shown while true.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariantList demoAccounts READ demoAccounts CONSTANT)
    // The e-mail the sign-in page starts with: the saved user's when the session was kept but could
    // not be restored (the credential store could not be read), else empty.
    Q_PROPERTY(QString savedEmail READ savedEmail NOTIFY savedEmailChanged)

public:
    using StoreFactory = std::function<AppStore*(QObject* parent)>;
    using StoreInitializer = std::function<QCoro::Task<void>(AppStore*, UserRole, std::optional<int>)>;

    explicit VelomaAppState(const AppServices& services, QObject* parent = nullptr);
    ~VelomaAppState() override;

    // Tests replace how the store is made and initialised.
    void setStoreFactory(StoreFactory factory) { m_storeFactory = std::move(factory); }
    void setStoreInitializer(StoreInitializer initializer) { m_storeInitializer = std::move(initializer); }

    // Removes the cached lists older versions shared between users, registers for lifecycle events,
    // starts the connectivity monitor, restores the theme and the session; nothing waits for another.
    void start();

    ApiService* api() const { return m_api; }
    AuthService* auth();
    AppStore* store();
    TripTrackingService* tracking();
    ConnectivityService* connectivity() const { return m_connectivity; }
    ThemeState* themeState() const { return m_themeState; }
    DeviceFacilities* device() const { return m_device; }
    std::optional<AppUser> user() const { return m_user; }
    bool signedIn() const { return m_user.has_value(); }
    bool loading() const { return m_loading; }
    QVariantList demoAccounts() const { return m_demoAccounts; }
    QString savedEmail() const { return m_savedEmail; }

    QVariant userVariant() const;

    // Sign-in succeeded: show the shell and initialise the store in the background.
    void handleLogin(const AppUser& user);
    Q_INVOKABLE void handleLogin(const QVariant& user);
    Q_INVOKABLE void handleLogout();
    QCoro::Task<void> logout();
    // Signs out and removes the user's data from this device (AppStore::eraseDeviceData): the cached
    // lists and saved photos, and the queued items only when discardQueued. The device's own
    // settings (theme, server address) stay.
    Q_INVOKABLE void handleEraseLogout(bool discardQueued);
    QCoro::Task<void> logoutAndErase(bool discardQueued);
    Q_INVOKABLE void setThemeMode(const QString& mode);

    QCoro::Task<void> restoreSession();
    QCoro::Task<void> initializeStore(UserRole role, std::optional<int> driverId);
    // Asked by the splash page once; announces updateAvailable only while the splash is still shown.
    Q_INVOKABLE void startUpdateCheck();
    QCoro::Task<void> checkForUpdates();

Q_SIGNALS:
    void storeChanged();
    void userChanged();
    void loadingChanged();
    void savedEmailChanged();
    // A newer installer is published (an UpdateInfo).
    void updateAvailable(const QVariant& info);

private:
    void setUser(std::optional<AppUser> user);
    void setLoading(bool loading);
    void setSavedEmail(const QString& email);
    void onResumed();
    AppStore* makeStore();
    // erase: nullopt keeps the user's data on the device; otherwise whether queued items may go.
    QCoro::Task<void> signOut(std::optional<bool> erase);

    QPointer<ApiService> m_api;
    PreferencesStore* m_preferences;
    CredentialStore* m_credentials;
    FileSystem* m_files;
    const Clock* m_clock;
    QPointer<ConnectivityService> m_connectivity;
    QPointer<AppLifecycle> m_lifecycle;
    QPointer<UpdateService> m_updates;
    QVariantList m_demoAccounts;

    AuthService* m_auth = nullptr;
    QPointer<AppStore> m_store;
    QPointer<TripTrackingService> m_tracking;
    std::optional<AppUser> m_user;
    QString m_savedEmail;
    bool m_loading = true;
    bool m_updateCheckStarted = false;
    bool m_loggingOut = false;
    ThemeState* m_themeState;
    DeviceFacilities* m_device;
    StoreFactory m_storeFactory;
    StoreInitializer m_storeInitializer;
};
