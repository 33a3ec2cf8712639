#pragma once

// A real AppStore over the scripted server, answering from a fixture file of tests/fixtures, for
// page-state tests, Qt Quick tests and snapshot scenes. A fixture file is a JSON object:
//
//     { "users":  { "admin": { "id": 1, "name": "...", "email": "...", "role": "admin", "driverId": null }, ... },
//       "routes": { "GET /api/vehicles": [ ... ], "GET /api/notifications/unread": [ ... ], ... } }
//
// Each route answers 200 with its JSON; routes not listed answer 404 (the store keeps an empty list).
//
// C++:  FixtureStore fx(QStringLiteral("shell_store.json"));
//       fx.start(UserRole::admin);                 // initialize() run to its end
//       fx.store()->vehicles() ...; fx.server().requests() ...
// QML:  FixtureStore { id: fx; fixture: "shell_store.json"; role: "admin" }   // then fx.ready, fx.store
//
// It also holds the device's facilities over fakes (fx.device): a location source (a fix in
// Sao Paulo; the store's tracking uses it too), a picture taker answering a small JPEG, a link
// opener that records what it was asked to open and a camera (absent unless cameraAvailable is set).

#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/device_facilities.h"
#include "data/location_service.h"
#include "data/store/app_store.h"
#include "data/trip_tracking_service.h"
#include "fake_camera_frames.h"
#include "fake_file_system.h"
#include "fake_image_capture.h"
#include "fake_location_source.h"
#include "fake_update_platform.h"
#include "models/app_user.h"
#include "fake_platform.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <memory>

class FixtureStore : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // File name in tests/fixtures.
    Q_PROPERTY(QString fixture READ fixture WRITE setFixture NOTIFY fixtureChanged)
    // "admin", "driver" or "maintenance".
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY fixtureChanged)
    Q_PROPERTY(AppStore* store READ store CONSTANT)
    Q_PROPERTY(ApiService* api READ api CONSTANT)
    // The fixture's user of the role (an AppUser).
    Q_PROPERTY(QVariant user READ userForQml NOTIFY fixtureChanged)
    // Extra routes ("GET /api/trips": json), over the fixture's; set when the object is created.
    Q_PROPERTY(QVariantMap routes READ routes WRITE setRoutes NOTIFY fixtureChanged)
    // Values of the device's preferences store before the start (lists and maps are stored as
    // JSON text), e.g. { "veloma_offline_fuel": [ ... ] }.
    Q_PROPERTY(QVariantMap preferences READ preferenceValues WRITE setPreferenceValues NOTIFY fixtureChanged)
    // True once the store's initialize has ended.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(DeviceFacilities* device READ device CONSTANT)
    // The trip tracking made beside the store, as the session makes it (restored by a driver's start).
    Q_PROPERTY(TripTrackingService* tracking READ tracking CONSTANT)
    // False: the device has no location facility (every location answer is negative).
    Q_PROPERTY(bool locationAvailable READ locationAvailable WRITE setLocationAvailable NOTIFY deviceSwitchesChanged)
    // False: picking a picture is cancelled.
    Q_PROPERTY(bool photoAvailable READ photoAvailable WRITE setPhotoAvailable NOTIFY deviceSwitchesChanged)
    // False (the default): the device has no camera. Frames are pushed by the test.
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable WRITE setCameraAvailable NOTIFY deviceSwitchesChanged)
    // The connection as the store sees it (switching reports the device's interfaces going away or back).
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY onlineChanged)

public:
    explicit FixtureStore(QObject* parent = nullptr);
    explicit FixtureStore(const QString& fixture, QObject* parent = nullptr);
    ~FixtureStore() override;

    static QString fixturePath(const QString& name);

    QString fixture() const { return m_fixture; }
    void setFixture(const QString& name);
    QString role() const { return m_role; }
    void setRole(const QString& role);
    QVariantMap routes() const { return m_routes; }
    void setRoutes(const QVariantMap& routes);
    QVariantMap preferenceValues() const { return m_preferenceValues; }
    void setPreferenceValues(const QVariantMap& values);
    AppStore* store() const { return m_store.get(); }
    ApiService* api() { return &m_api; }
    ScriptedServer& server() { return m_server; }
    FakePreferencesStore& preferences() { return m_preferences; }
    AppUser user() const;
    QVariant userForQml() const { return QVariant::fromValue(user()); }
    bool ready() const { return m_ready; }

    DeviceFacilities* device() { return &m_device; }
    TripTrackingService* tracking() const { return m_tracking.get(); }
    FakeLocationSource& locationSource() { return m_locationSource; }
    LocationService& location() { return m_location; }
    FakeImageCapture& imageCapture() { return m_imageCapture; }
    FakeUrlOpener& urlOpener() { return m_urlOpener; }
    FakeCameraFrames& camera() { return m_camera; }
    FakeClock& clock() { return m_clock; }
    FakeFileSystem& files() { return m_files; }
    bool locationAvailable() const { return !m_locationSource.unsupported; }
    void setLocationAvailable(bool available);
    bool photoAvailable() const { return m_imageCapture.answer.has_value(); }
    void setPhotoAvailable(bool available);
    bool cameraAvailable() const { return m_camera.available; }
    void setCameraAvailable(bool available);
    bool online() const { return m_connectivity.isOnline(); }
    void setOnline(bool online);
    // A small valid JPEG (what the picture taker answers).
    static QByteArray sampleJpeg();

    // Answers one route (replacing the fixture's), e.g. before a reload or to script a failure.
    Q_INVOKABLE void answer(const QString& method, const QString& path, int status, const QVariant& value);
    // Every answer of the route waits this long (a load still on its way in a scene).
    Q_INVOKABLE void delay(const QString& method, const QString& path, int milliseconds);
    // What a poll or a synchronisation does: the store reloads the operations lists and notifies.
    Q_INVOKABLE void refresh();
    // Runs the store's initialize for the role to its end (C++ tests).
    void start(UserRole role);

    void classBegin() override {}
    // QML: serves the fixture and starts the store's initialize in the background.
    void componentComplete() override;

Q_SIGNALS:
    void fixtureChanged();
    void readyChanged();
    void deviceSwitchesChanged();
    void onlineChanged();

private:
    void serve();
    void serveRoutes(const QVariantMap& routes);
    QCoro::Task<void> initializeInBackground();

    QString m_fixture;
    QString m_role = QStringLiteral("admin");
    QVariantMap m_users;
    QVariantMap m_routes;
    QVariantMap m_preferenceValues;
    ScriptedServer m_server;
    QNetworkAccessManager m_network;
    ApiService m_api;
    FakeNetworkInterfaceReport m_report;
    FakeHostResolver m_resolver;
    FakeClock m_clock;
    ConnectivityService m_connectivity;
    FakePreferencesStore m_preferences;
    FakeFileSystem m_files;
    FakeLocationSource m_locationSource;
    LocationService m_location{&m_locationSource};
    FakeImageCapture m_imageCapture;
    FakeUrlOpener m_urlOpener;
    FakeCameraFrames m_camera;
    DeviceFacilities m_device;
    bool m_connectivityStarted = false;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<TripTrackingService> m_tracking;
    bool m_ready = false;
};
