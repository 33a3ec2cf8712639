// Composition root: reads the installation settings, creates the platform facilities and the
// services, and shows the root component.
#include "app_theme/app_theme.h"
#include "app/veloma_app_state.h"
#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
#include "data/app_config.h"
#include "data/connectivity_service.h"
#include "data/device_facilities.h"
#include "data/location_service.h"
#include "data/update_service.h"
#include "features/auth/login_page_state.h"
#include "features/tracking/live_map_page_state.h"
#include "shared/map/tile_loader.h"
#include "platform/cache_location.h"
#include "platform/clock.h"
#include "platform/keychain_credential_store.h"
#include "platform/qsettings_preferences_store.h"
#include "platform/qt_camera_frames.h"
#include "platform/qt_app_lifecycle.h"
#include "platform/qt_app_package.h"
#include "platform/qt_file_system.h"
#include "platform/qt_host_resolver.h"
#include "platform/qt_image_capture.h"
#include "platform/qt_location_source.h"
#include "platform/qt_network_interface_report.h"
#include "platform/url_opener.h"

#include <QApplication>
#include <QCoroQml>
#include <QCoroTimer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImageReader>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Settings: compiled-in defaults, then the file given by --config or VELOMA_CONFIG, then the
// server address from VELOMA_SERVER_URL.
AppConfig readConfig(const QString& fileOption)
{
    QString file = fileOption;
    if (file.isEmpty())
        file = qEnvironmentVariable("VELOMA_CONFIG");
    AppConfig config = AppConfig::defaults();
    if (!file.isEmpty()) {
        if (QFile::exists(file))
            config = AppConfig::fromFile(file);
        else
            qWarning("settings file not found: %s (using the defaults)", qPrintable(file));
    }
    QString server = qEnvironmentVariable("VELOMA_SERVER_URL").trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (!server.isEmpty())
        config.baseUrl = server;
    return config;
}

// Microseconds since the epoch, as `date +%s%N` counts them.
qint64 wallClockUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Memory measurement: signs in with a configured demonstration account, waits for the store to
// load, prints the resident memory and quits.
QCoro::Task<void> measureAfterSignIn(VelomaAppState* root, DemoAccount account)
{
    using namespace std::chrono_literals;
    while (root->loading())
        co_await QCoro::sleepFor(20ms);
    try {
        const AppUser user = co_await root->auth()->login(account.email, account.password);
        root->handleLogin(user);
    } catch (const std::exception& e) {
        fprintf(stderr, "sign-in failed: %s\n", e.what());
        QCoreApplication::exit(2);
        co_return;
    }
    co_await QCoro::sleepFor(50ms);
    while (root->store()->isLoading())
        co_await QCoro::sleepFor(50ms);
    co_await QCoro::sleepFor(1000ms);
    printf("rss-kb %ld\n", residentKb());
    fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veloma"));
    QApplication::setOrganizationName(QStringLiteral("Veloma"));
    QApplication::setApplicationVersion(QStringLiteral(VELOMA_VERSION));
    // Only the toolkit's own texts follow this; the application's texts are Portuguese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Settings file (INI)."),
                                          QStringLiteral("file"));
    // Start-up measurement: print the time to the first frame of the sign-in page and quit.
    QCommandLineOption firstFrameOption(QStringLiteral("bench-first-frame"));
    firstFrameOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption rssOption(QStringLiteral("bench-rss-after-sign-in"),
                                       QStringLiteral("Demonstration account to sign in with."),
                                       QStringLiteral("email"));
    rssOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(configOption);
    parser.addOption(firstFrameOption);
    parser.addOption(rssOption);
    parser.process(app);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Lets QML chain .then() on the store's asynchronous operations.
    QCoro::Qml::registerTypes();
    // The window's types load on the engine's loader thread from here on (tens of milliseconds),
    // while this thread sets up the services and registers the fonts; the window is built once both
    // are done. The engine goes before the services (see the block below).
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto component = std::make_unique<QQmlComponent>(
        engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Veloma/App/Main.qml")), QQmlComponent::Asynchronous);

    const AppConfig config = readConfig(parser.value(configOption));

    QNetworkAccessManager network;
    ApiService::setDefaultBase(config.baseUrl);
    ApiService api(&network, config.baseUrl);
    // Map tiles come through the same network manager, with their own disk cache.
    if (!TileLoader::isAllowedTemplate(config.tileServerUrl))
        qWarning("maps/tileServerUrl is not an https address (or http on this machine): maps show no tiles");
    const QString tileCache = config.tileCacheMegabytes > 0 ? appCachePath() + QStringLiteral("/tiles") : QString();
    TileLoader tiles(&network, config.tileServerUrl, config.tileAppId, tileCache,
                     static_cast<qint64>(config.tileCacheMegabytes) * 1024 * 1024);
    TileLoader::setShared(&tiles);
    LiveMapPageState::setDefaultSignalTimeoutMinutes(config.liveSignalTimeoutMinutes);

    QSettingsPreferencesStore preferences;
    KeychainCredentialStore credentials;
    QtFileSystem files;
    SystemClock clock;
    QtNetworkInterfaceReport interfaces;
    QtHostResolver resolver;
    ConnectivityService connectivity(&interfaces, &resolver, &clock, config.probeHost);
    ConnectivityService::setInstance(&connectivity);
    QtAppLifecycle lifecycle;

    QtAppPackage package;
    std::unique_ptr<UpdateService> updates;
    const QStringList feeds = UpdateService::feedAddresses(config);
    if (!feeds.isEmpty())
        updates = std::make_unique<UpdateService>(&network, &package, feeds, config.updatePublicKey);

    // No location facility (location/source=none, or none on this platform) leaves a service that
    // answers every question negatively: trips still start and finish.
    const std::unique_ptr<LocationSource> locationSource =
        makeLocationSource(config.locationSource, config.settingsDir);
    LocationService location(locationSource.get());
    QtImageCapture imageCapture;
    QtUrlOpener urlOpener;
    QtCameraFrames camera;
    DeviceFacilities device(&location, &imageCapture, &urlOpener, config.webMapsHost,
                            config.odometerTolerancePercent, &camera);

    AppServices services;
    services.api = &api;
    services.preferences = &preferences;
    services.credentials = &credentials;
    services.files = &files;
    services.clock = &clock;
    services.connectivity = &connectivity;
    services.lifecycle = &lifecycle;
    services.updates = updates.get();
    services.demoAccounts = config.demoAccounts;
    services.device = &device;
    VelomaAppState root(services);

    int status = 0;
    {
        // The window (declared below, so gone first), then its component and engine, go before the
        // services they use.
        const auto releaseEngine = qScopeGuard([&component, &engine] {
            component.reset();
            engine.reset();
        });
        AppTheme::loadFonts();
        QApplication::setFont(QFont(AppTheme::fontFamily()));
        // Started before the window is built: when nothing is saved the restore ends at once and
        // the window opens on the sign-in page without building the splash page first.
        root.start();
        if (component->isLoading()) {
            // This thread would wait for the loader here: it opens the sign-in form's faces meanwhile.
            if (!root.signedIn())
                AppTheme::prepareFonts(LoginPageState::pageFonts());
            QEventLoop loading;
            QObject::connect(component.get(), &QQmlComponent::statusChanged, &loading, &QEventLoop::quit);
            loading.exec();
        }
        const std::unique_ptr<QObject> rootObject(
            component->isReady()
                ? component->createWithInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&root)}})
                : nullptr);
        if (!rootObject) {
            for (const QQmlError& error : component->errors())
                fprintf(stderr, "%s\n", qPrintable(error.toString()));
            return 1;
        }
        auto* window = qobject_cast<QQuickWindow*>(rootObject.get());
        // What the first frame does not need waits for it, so as not to compete with it for the
        // processor and the library loader:
        // - the network report's backend (until then the name probe decides);
        // - the list of image formats. The first image decoded on this thread asks for it, which
        //   loads every image-format plugin (the PDF one pulls in a whole PDF engine): asked on a
        //   worker thread, the pages opened later do not pause for it. (The sign-in page's images
        //   are decoded on Qt Quick's own image thread.)
        const auto afterFirstFrame = [&interfaces] {
            interfaces.start();
            QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
        };
        if (window) {
            auto started = std::make_shared<QMetaObject::Connection>();
            *started = QObject::connect(window, &QQuickWindow::frameSwapped, &app, [started, afterFirstFrame] {
                QObject::disconnect(*started);
                afterFirstFrame();
            }, Qt::QueuedConnection);
        } else {
            afterFirstFrame();
        }

        if (parser.isSet(firstFrameOption) && window) {
            // The time is taken as the sign-in page's first frame is swapped (on the render thread
            // where there is one) and printed from this thread afterwards, so that work queued
            // behind the frame is not counted in it. Whether the sign-in page shows, rather than
            // the splash page, is followed on this thread.
            auto signInShown = std::make_shared<std::atomic<bool>>(!root.loading() && !root.signedIn());
            auto swappedAt = std::make_shared<std::atomic<qint64>>(-1);
            // The same moment on the wall clock, so that a caller can count from the process start.
            auto swappedAtWallUs = std::make_shared<std::atomic<qint64>>(-1);
            const auto follow = [&root, signInShown] { *signInShown = !root.loading() && !root.signedIn(); };
            QObject::connect(&root, &VelomaAppState::loadingChanged, &app, follow);
            QObject::connect(&root, &VelomaAppState::userChanged, &app, follow);
            QObject::connect(window, &QQuickWindow::frameSwapped, window,
                             [&sinceStart, signInShown, swappedAt, swappedAtWallUs] {
                qint64 none = -1;
                if (*signInShown && swappedAt->compare_exchange_strong(none, sinceStart.elapsed()))
                    *swappedAtWallUs = wallClockUs();
            }, Qt::DirectConnection);
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, [swappedAt, swappedAtWallUs] {
                static bool printed = false;
                if (printed || *swappedAtWallUs < 0)
                    return;
                printed = true;
                printf("first-frame-ms %lld\nfirst-frame-wall-us %lld\n", static_cast<long long>(swappedAt->load()),
                       static_cast<long long>(swappedAtWallUs->load()));
                fflush(stdout);
                QCoreApplication::exit(0);
            }, Qt::QueuedConnection);
        }

        if (parser.isSet(rssOption)) {
            const QString email = parser.value(rssOption);
            const auto account = std::find_if(config.demoAccounts.cbegin(), config.demoAccounts.cend(),
                                              [&](const DemoAccount& a) { return a.email == email; });
            if (account == config.demoAccounts.cend()) {
                fprintf(stderr, "no demonstration account %s in the settings\n", qPrintable(email));
                return 2;
            }
            measureAfterSignIn(&root, *account);
        }
        status = QApplication::exec();
    }
    ConnectivityService::setInstance(nullptr);
    return status;
}
