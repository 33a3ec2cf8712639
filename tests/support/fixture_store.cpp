/*
 * Builds a real AppStore and TripTrackingService over fakes of each platform facility and a
 * scripted server. A JSON fixture file provides the server's routes and the user list. The setters
 * for fixture, routes and preferences load their data into the fakes and emit fixtureChanged. C++
 * tests call start to run the store's initialize to its end, while QML runs it in the background
 * from componentComplete; both paths then mark the object ready.
 */
#include "fixture_store.h"

#include "data/coro_support.h"
#include "models/app_user.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QJsonArray>
#include <QPointer>
#include <QJsonDocument>

FixtureStore::FixtureStore(QObject* parent) : FixtureStore(QString(), parent) {}

// Members are built in declaration order, so the server, network, report, resolver, clock and
// device fakes all exist before the API, the connectivity service and the device facilities take
// their addresses here.
FixtureStore::FixtureStore(const QString& fixture, QObject* parent)
    : QObject(parent), m_fixture(fixture), m_api(&m_network, m_server.baseUrl()),
      m_connectivity(&m_report, &m_resolver, &m_clock, QStringLiteral("probe.test")),
      m_device(&m_location, &m_imageCapture, &m_urlOpener, QStringLiteral("maps.example.org"),
               DeviceFacilities::kDefaultOdometerTolerancePercent, &m_camera)
{
    // The camera starts absent, matching the cameraAvailable default.
    m_camera.available = false;
    m_api.setToken(QStringLiteral("fixture-token"));
    // Photos start available: the picture taker answers the sample JPEG until
    // setPhotoAvailable(false) is called.
    m_imageCapture.answer = sampleJpeg();
    m_store = std::make_unique<AppStore>(&m_api, &m_connectivity, &m_preferences, &m_files, &m_clock);
    m_tracking = std::make_unique<TripTrackingService>(&m_api, &m_connectivity, &m_location, &m_preferences, &m_files,
                                                       &m_clock);
    // The store calls this hook to restore tracking for its trips. The restore task is handed to
    // coro_support::detached rather than awaited.
    m_store->setTrackingRestore([this] { coro_support::detached(m_tracking->restore(m_store->trips())); });
    connect(&m_connectivity, &ConnectivityService::isOnlineChanged, this, &FixtureStore::onlineChanged);
    // A fixture given to the constructor is served at once; otherwise nothing is served until
    // setFixture.
    if (!m_fixture.isEmpty())
        serve();
}

FixtureStore::~FixtureStore()
{
    // Tracking is disposed before the store, the reverse of their creation order.
    m_tracking->dispose();
    m_store->dispose();
}

QString FixtureStore::fixturePath(const QString& name)
{
    // VELOMA_SOURCE_DIR is pasted in as a string literal, so shell_store.json becomes that root
    // followed by /tests/fixtures/shell_store.json.
    return QStringLiteral(VELOMA_SOURCE_DIR "/tests/fixtures/") + name;
}

void FixtureStore::setFixture(const QString& name)
{
    // Setting the same name again neither rereads the file nor notifies.
    if (name == m_fixture)
        return;
    m_fixture = name;
    serve();
    Q_EMIT fixtureChanged();
}

void FixtureStore::setRole(const QString& role)
{
    if (role == m_role)
        return;
    // Only the name changes: the user is looked up again on the next user() call, and the store is
    // not restarted.
    m_role = role;
    Q_EMIT fixtureChanged();
}

AppUser FixtureStore::user() const
{
    // A role missing from the fixture gives an empty map, so the user has id 0, an empty name and
    // email, and no driver id.
    const QVariantMap u = m_users.value(m_role).toMap();
    // A JSON null driverId arrives as a null QVariant and a missing key as an invalid one; both
    // give no driver id.
    const QVariant driverId = u.value(QStringLiteral("driverId"));
    return AppUser(u.value(QStringLiteral("id")).toInt(), u.value(QStringLiteral("name")).toString(),
                   u.value(QStringLiteral("email")).toString(), userRoleFromName(m_role),
                   driverId.isValid() && !driverId.isNull() ? std::optional<int>(driverId.toInt()) : std::nullopt);
}

void FixtureStore::serve()
{
    QFile file(fixturePath(m_fixture));
    // A missing file only warns; the users and routes stay as they were.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("fixture not found: %s", qPrintable(m_fixture));
        return;
    }
    // Unparsable JSON gives an empty map, which clears the users and serves no routes.
    const QVariantMap root = QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    m_users = root.value(QStringLiteral("users")).toMap();
    serveRoutes(root.value(QStringLiteral("routes")).toMap());
}

void FixtureStore::serveRoutes(const QVariantMap& routes)
{
    for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
        // Keys read "METHOD path": "GET /api/vehicles" splits at index 3 into GET and
        // /api/vehicles, and each route answers status 200.
        const qsizetype space = it.key().indexOf(QLatin1Char(' '));
        answer(it.key().left(space), it.key().mid(space + 1), 200, it.value());
    }
}

void FixtureStore::setRoutes(const QVariantMap& routes)
{
    // Kept for the property getter; these routes are served on top of the fixture's.
    m_routes = routes;
    serveRoutes(routes);
    Q_EMIT fixtureChanged();
}

namespace {

// From QML, JavaScript objects and arrays arrive wrapped as a QJSValue.
QVariant plainValue(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// Any value as JSON text (maps, lists and plain values alike); empty for none.
QByteArray jsonText(const QVariant& value)
{
    // Invalid or null values give empty text, which answer() serves with no body. Anything else is
    // wrapped and cut back, e.g. {"a":1} becomes [{"a":1}] and then {"a":1} again.
    if (!value.isValid() || value.isNull())
        return {};
    // QJsonDocument holds only objects and arrays: write a one-element array and drop its brackets.
    return QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

void FixtureStore::setPreferenceValues(const QVariantMap& values)
{
    m_preferenceValues = values;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant value = plainValue(it.value());
        // Lists and maps are stored as JSON text, e.g. the list [1,2] as the string [1,2].
        // Anything else goes through QVariant::toString, so true is stored as "true".
        const bool structured = value.metaType().id() == QMetaType::QVariantList ||
                                value.metaType().id() == QMetaType::QVariantMap;
        m_preferences.setString(it.key(), structured ? QString::fromUtf8(jsonText(value)) : value.toString());
    }
    Q_EMIT fixtureChanged();
}

void FixtureStore::answer(const QString& method, const QString& path, int status, const QVariant& value)
{
    const QByteArray text = jsonText(plainValue(value));
    // An empty body uses ScriptedAnswer::empty with the given status, e.g. answer("DELETE",
    // "/api/trips/3", 204, null).
    m_server.on(method.toUtf8(), path, text.isEmpty() ? ScriptedAnswer::empty(status) : ScriptedAnswer::json(status, text));
}

void FixtureStore::delay(const QString& method, const QString& path, int milliseconds)
{
    m_server.setDelay(method.toUtf8(), path, std::chrono::milliseconds(milliseconds));
}

QByteArray FixtureStore::sampleJpeg()
{
    // A tiny dark grey picture keeps the encoded bytes small.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // QImage::save writes nothing when the JPEG format is unsupported, which would leave the bytes
    // empty.
    image.save(&buffer, "JPG");
    return bytes;
}

void FixtureStore::setLocationAvailable(bool available)
{
    if (available == locationAvailable())
        return;
    // The switch goes through the fake source itself, so every query of the location service
    // throws LocationUnsupported.
    m_locationSource.unsupported = !available;
    Q_EMIT deviceSwitchesChanged();
}

void FixtureStore::setPhotoAvailable(bool available)
{
    if (available == photoAvailable())
        return;
    // Turning photos back on answers a freshly encoded sample JPEG.
    m_imageCapture.answer = available ? std::optional<QByteArray>(sampleJpeg()) : std::nullopt;
    Q_EMIT deviceSwitchesChanged();
}

void FixtureStore::setCameraAvailable(bool available)
{
    if (available == cameraAvailable())
        return;
    m_camera.available = available;
    Q_EMIT deviceSwitchesChanged();
}

void FixtureStore::setOnline(bool online)
{
    // The connectivity service is started only on the first switch that actually changes the
    // state.
    if (online == m_connectivity.isOnline())
        return;
    if (!m_connectivityStarted) {
        // Every report is probed at once (no spacing), so that going back online is immediate.
        m_connectivity.setProbeSpacing(std::chrono::milliseconds(0));
        runTask(m_connectivity.init());
        m_connectivityStarted = true;
    }
    // Going offline reports no interfaces and going online reports WiFi alone. The service's
    // isOnlineChanged then reaches QML as onlineChanged.
    m_report.report(online ? QList<InterfaceKind>{InterfaceKind::WiFi} : QList<InterfaceKind>{});
}

void FixtureStore::refresh()
{
    // The immediately invoked coroutine takes the store and role as parameters rather than
    // captures, so they live in its own frame after the lambda object is gone. Any failure of the
    // reload is swallowed.
    [](AppStore* store, UserRole role) -> QCoro::Task<void> {
        try {
            co_await store->refreshOperations(role);
        } catch (...) {
        }
    }(m_store.get(), userRoleFromName(m_role));
}

void FixtureStore::start(UserRole role)
{
    // The role name is stored first, so user() and its driver id match the role being started.
    m_role = userRoleName(role);
    runTask(m_store->initialize(role, user().driverId()));
    m_ready = true;
    Q_EMIT readyChanged();
}

void FixtureStore::componentComplete()
{
    initializeInBackground();
}

QCoro::Task<void> FixtureStore::initializeInBackground()
{
    // The object can be destroyed while initialize is pending; the QPointer then turns null, and
    // nothing after the await touches it.
    QPointer<FixtureStore> self(this);
    try {
        // A failed initialize is swallowed, so ready still turns true with whatever state the
        // store reached.
        co_await m_store->initialize(userRoleFromName(m_role), user().driverId());
    } catch (...) {
    }
    if (!self)
        co_return;
    m_ready = true;
    Q_EMIT readyChanged();
}
