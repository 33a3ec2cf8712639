#pragma once

// The real client stack of one user against a real server: HTTP client, sign-in with refresh, the
// connectivity monitor (its network report and host look-up faked so a test decides "offline"),
// and the application store over a documents folder on disk. Header-only, shared by the tests,
// the synchronisation runner and the sign-in benchmark.

#include "data/api_service.h"
#include "data/app_config.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
#include "data/connectivity_service.h"
#include "data/coro_support.h"
#include "data/location_service.h"
#include "data/trip_tracking_service.h"
#include "platform/clock.h"
#include "fake_platform.h"
#include "platform/qt_file_system.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>
#include <stdexcept>

// The demo account of a role ("ADMIN", "DRIVER", "MAINTENANCE") from the demo profile the server
// seeds from.
inline DemoAccount demoAccount(const QString& role)
{
    const AppConfig config = AppConfig::fromFile(QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini"));
    for (const DemoAccount& account : config.demoAccounts) {
        if (account.role.compare(role, Qt::CaseInsensitive) == 0)
            return account;
    }
    throw std::runtime_error("no demo account for role " + role.toStdString());
}

// A small real picture ("PNG" or "JPG"), different for each seed.
inline QByteArray samplePhoto(int seed, const char* format)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    for (int y = 4; y < 28; ++y) {
        for (int x = seed % 40; x < seed % 40 + 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// The body of a plain GET (files are public), or an empty array on any failure.
inline QByteArray fetchBytes(const QString& url)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// The items of a list answer (a page's "content" or a bare array).
inline Json listItems(const Json& answer)
{
    if (answer.is_array())
        return answer;
    if (answer.is_object() && answer.contains("content") && answer["content"].is_array())
        return answer["content"];
    return Json::array();
}

// An integer field, or -1 when it is absent or not a number.
inline int jsonInt(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<int>() : -1;
}

// True when the field holds a text (a file address, a name).
inline bool hasText(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string();
}

class E2eClient
{
public:
    // preferences: where the cache and the offline queues live (an in-memory store when null).
    // credentials: where the tokens are kept (a fake keychain when null).
    E2eClient(const QString& baseUrl, const QString& documents, PreferencesStore* preferences = nullptr,
              CredentialStore* credentials = nullptr)
        : m_api(&m_network, baseUrl),
          m_preferences(preferences ? preferences : &m_ownPreferences),
          m_tokenStore(credentials ? credentials : &m_credentials),
          m_auth(&m_api, m_preferences, m_tokenStore),
          m_connectivity(&m_report, &m_resolver, &m_clock, QStringLiteral("localhost")),
          m_files(documents, documents + QStringLiteral("/tmp"))
    {
        m_clock.current = QDateTime::currentDateTime();
        m_api.setOnUnauthorized([this]() { return m_auth.tryRefresh(); });
        m_store = std::make_unique<AppStore>(&m_api, &m_connectivity, m_preferences, &m_files);
        makeTracking();
        // As the session does: a driver's tracked trip resumes once the trips are loaded.
        m_store->setTrackingRestore([this] { coro_support::detached(m_tracking->restore(m_store->trips())); });
    }

    ~E2eClient()
    {
        m_tracking->dispose();
        m_store->dispose();
    }

    // The device's GPS (before signing in: tracking is made afresh with it).
    void setLocation(LocationSource* source)
    {
        m_location = std::make_unique<LocationService>(source);
        makeTracking();
    }

    // Signs in with the role's demo account and loads the role's lists.
    QCoro::Task<void> signIn(QString role)
    {
        const DemoAccount account = demoAccount(role);
        co_await m_connectivity.init();
        m_user = co_await m_auth.login(account.email, account.password);
        m_store->setUserId(m_user.id());
        m_tracking->setUserId(m_user.id());
        co_await m_store->initialize(m_user.role(), m_user.driverId());
    }

    // The device's network coming and going (the connectivity service's events follow).
    void setOnline(bool online)
    {
        m_clock.advance(60000); // past the probe spacing
        m_report.report(online ? QList<InterfaceKind>{InterfaceKind::WiFi} : QList<InterfaceKind>{});
    }

    ApiService& api() { return m_api; }
    AuthService& auth() { return m_auth; }
    AppStore& store() { return *m_store; }
    TripTrackingService* tracking() { return m_tracking.get(); }
    ConnectivityService& connectivity() { return m_connectivity; }
    FakeCredentialStore& credentials() { return m_credentials; }
    // The store the tokens go to (the fake unless another was given).
    CredentialStore& tokenStore() { return *m_tokenStore; }
    const AppUser& user() const { return m_user; }

private:
    QNetworkAccessManager m_network;
    ApiService m_api;
    FakePreferencesStore m_ownPreferences;
    PreferencesStore* m_preferences;
    FakeCredentialStore m_credentials;
    CredentialStore* m_tokenStore;
    AuthService m_auth;
    FakeNetworkInterfaceReport m_report;
    FakeHostResolver m_resolver;
    FakeClock m_clock;
    ConnectivityService m_connectivity;
    QtFileSystem m_files;
    std::unique_ptr<LocationService> m_location;
    std::unique_ptr<AppStore> m_store;
    // Points are stamped with the real time, as the store's own times are.
    SystemClock m_systemClock;
    std::unique_ptr<TripTrackingService> m_tracking;
    AppUser m_user;

    void makeTracking()
    {
        m_tracking.reset();
        m_tracking = std::make_unique<TripTrackingService>(&m_api, &m_connectivity, m_location.get(), m_preferences,
                                                           &m_files, &m_systemClock);
    }
};
