/*
 * Tests VelomaAppState with fake preferences, credentials, clock, network reports and lifecycle,
 * and a ScriptedServer behind the real ApiService. The Fixture wires these into AppServices and
 * replaces store initialisation with a hook that records each call and either runs the store's own
 * loads or a scripted behaviour such as an immediate, delayed or gated failure. Tests drive start,
 * restoreSession, handleLogin, logout and logoutAndErase, then check sign-in state, which store
 * and tracking service are current, what stays in the fake stores and on disk, and in some cases
 * the QML window loaded from resources.
 */
#include "app/veloma_app_state.h"
#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
#include "data/local_storage_service.h"
#include "data/update_service.h"
#include "fake_app_lifecycle.h"
#include "fake_platform.h"
#include "platform/qt_file_system.h"
#include "scripted_server.h"

#include <QCoroQml>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Builds the JSON kept under the saved user key; driverId is written as null when no value is
// given, so the key is present either way.
QString savedUser(const QString& role, const QVariant& driverId = {})
{
    Json j = Json::object();
    j["id"] = 3;
    j["name"] = "Joao Carlos";
    j["email"] = "joao@exemplo.com";
    j["role"] = role.toStdString();
    if (driverId.isValid())
        j["driverId"] = driverId.toInt();
    else
        j["driverId"] = nullptr;
    return QString::fromStdString(j.dump());
}

// One store initialisation as the hook saw it; the QPointer lets a test check later whether that
// store was deleted.
struct InitCall
{
    UserRole role;
    std::optional<int> driverId;
    QPointer<AppStore> store;
};

// Depth-first search by objectName, checking the item itself first; answers null when nothing in
// the tree matches.
QQuickItem* findItem(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The real root window on the state, once the splash page has gone.
std::unique_ptr<QQmlApplicationEngine> openWindow(VelomaAppState* state)
{
    // The state goes in as the initial app property, so Main.qml has it from creation rather than
    // after load.
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(state)}});
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Veloma/App/Main.qml")));
    return engine;
}

} // namespace

class TestAppRoot : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Order matters: the server exists before api reads its base URL, dir before files takes
        // paths inside it, and the fakes before connectivity takes their addresses.
        ScriptedServer server;
        QNetworkAccessManager network;
        ApiService api{&network, server.baseUrl()};
        FakePreferencesStore prefs;
        FakeCredentialStore credentials;
        QTemporaryDir dir;
        QtFileSystem files{dir.path() + QStringLiteral("/docs"), dir.path() + QStringLiteral("/tmp")};
        FakeClock clock;
        FakeNetworkInterfaceReport interfaces;
        FakeHostResolver resolver;
        ConnectivityService connectivity{&interfaces, &resolver, &clock, QStringLiteral("probe.example")};
        FakeAppLifecycle lifecycle;
        std::unique_ptr<VelomaAppState> state;
        QList<InitCall> initCalls;
        // What the next store initialisations do (in order; the last one repeats).
        QList<std::function<QCoro::Task<void>()>> initBehaviour;
        // The store's own initialisation (its loads against the scripted server) instead.
        bool realInitialize = false;

        // Besides wiring the services, the hook replaces how the state initialises each new store.
        // With no behaviour scripted it finishes at once; a list is used front to back with the
        // last entry kept for every later call, e.g. {gated failure, success} makes the first
        // store fail and every later one succeed.
        Fixture()
        {
            AppServices s;
            s.api = &api;
            s.preferences = &prefs;
            s.credentials = &credentials;
            s.files = &files;
            s.clock = &clock;
            s.connectivity = &connectivity;
            s.lifecycle = &lifecycle;
            state = std::make_unique<VelomaAppState>(s);
            state->setStoreInitializer([this](AppStore* store, UserRole role, std::optional<int> driverId) {
                initCalls.append({role, driverId, store});
                if (realInitialize)
                    return store->initialize(role, driverId);
                if (initBehaviour.isEmpty())
                    return []() -> QCoro::Task<void> { co_return; }();
                // takeFirst only while more than one remains, so the last behaviour is never
                // removed and repeats.
                const auto behaviour = initBehaviour.size() > 1 ? initBehaviour.takeFirst() : initBehaviour.first();
                return behaviour();
            });
            // A 1 ms delay keeps refresh retries from slowing the tests.
            state->auth()->setRefreshRetryDelay(1ms);
        }

        void saveSession(const QString& role, const QVariant& driverId = {})
        {
            // Stores a user and both tokens as a previous session would, so restoreSession has
            // something to restore.
            prefs.values.insert(AuthService::kUserKey, savedUser(role, driverId));
            credentials.values.insert(AuthService::kTokenKey, QStringLiteral("old-token"));
            credentials.values.insert(AuthService::kRefreshTokenKey, QStringLiteral("refresh-token"));
        }

        // Signs the user in and waits for the store's first load to end.
        void signIn(int id, const QString& name)
        {
            // The user is always an admin here; the e-mail is built from the name.
            state->handleLogin(AppUser(id, name, name + QStringLiteral("@x"), UserRole::admin, {}));
            // QTRY_VERIFY spins the event loop until the first load ends or the default timeout
            // passes.
            QTRY_VERIFY(!state->store()->isLoading());
        }

        // The six cached lists.
        void serverAnswersLists()
        {
            // Two vehicles and one trip: the cached-lists test expects exactly these counts back
            // from the cache.
            server.on("GET", "/api/vehicles", ScriptedAnswer::json(200, R"([{"id":1,"plate":"AAA1A11"},{"id":2,"plate":"BBB2B22"}])"));
            server.on("GET", "/api/trips", ScriptedAnswer::json(200, R"([{"id":5,"origin":"Garagem"}])"));
            server.on("GET", "/api/drivers", ScriptedAnswer::json(200, R"([{"id":3,"name":"Rui"}])"));
            server.on("GET", "/api/fuel-records", ScriptedAnswer::json(200, R"([{"id":4}])"));
            server.on("GET", "/api/fines", ScriptedAnswer::json(200, R"([{"id":6}])"));
            server.on("GET", "/api/schedules", ScriptedAnswer::json(200, R"([{"id":7}])"));
        }

        void serverUnreachable()
        {
            // Every list path drops the connection, so a load can only fill its list from the
            // cache.
            for (const char* path : {"/api/vehicles", "/api/trips", "/api/drivers", "/api/fuel-records", "/api/fines",
                                     "/api/schedules"})
                server.on("GET", QLatin1String(path), ScriptedAnswer::dropped());
        }

        // Preference keys that name the user's cache ("..._user_<id>").
        QStringList cacheKeysOf(int userId) const
        {
            QStringList keys;
            for (const QString& key : prefs.values.keys()) {
                // For id 1 this matches veloma_cache_vehicles_user_1 but not a key ending in
                // _user_11, since the whole suffix must match.
                if (key.startsWith(QStringLiteral("veloma_cache_")) && key.endsWith(QStringLiteral("_user_%1").arg(userId)))
                    keys << key;
            }
            return keys;
        }

        QString photosOf(int userId) const
        {
            // Per-user photo folder under the temporary documents path; erase tests check whether
            // it still exists.
            return dir.path() + QStringLiteral("/docs/offline_photos/user_%1").arg(userId);
        }

        // A photo left in the user's folder; answers its path.
        QString leavePhoto(int userId, const QString& name)
        {
            const QString path = photosOf(userId) + QLatin1Char('/') + name;
            // qFatal because this helper returns a value, where QVERIFY's bare return would not
            // compile.
            if (!files.makePath(photosOf(userId)) || !files.writeFile(path, "jpeg"))
                qFatal("cannot write the test photo");
            return path;
        }

        // A refuelling queued on the device by that user, with its invoice photo.
        static Json queuedFuel(int userId, const QString& clientId, const QString& photo)
        {
            // arg(photo, clientId) fills %1 and %2, then arg(userId) fills the remaining %3.
            return Json::parse(QStringLiteral(R"({"plate":"AAA1A11","driverId":null,"driverName":"X","liters":30,)"
                                              R"("total":180,"odometerKm":1000,"fuelType":"GASOLINA",)"
                                              R"("savedAt":"2026-12-15T10:00:00","invoiceFileUrl":null,)"
                                              R"("odometerPhotoUrl":null,"localInvoicePath":"%1",)"
                                              R"("localOdometerPath":null,"clientId":"%2","authorUserId":%3})")
                                   .arg(photo, clientId)
                                   .arg(userId)
                                   .toStdString());
        }
    };

    // Counts failures thrown by scripted behaviours; it is never reset, so tests compare against
    // the value read when they start.
    static inline int s_failuresThrown = 0;

    // A plain function, not a capturing lambda coroutine: the frame must own its values, since the
    // closure that starts it is gone before a delayed failure resumes.
    static QCoro::Task<void> failAfter(int status, std::chrono::milliseconds after)
    {
        // With no delay the task throws before suspending at all.
        if (after > 0ms)
            co_await QCoro::sleepFor(after);
        ++s_failuresThrown;
        throw ApiException(status, QStringLiteral("Erro %1").arg(status));
    }

    // Fails once the test opens the gate (checked every few milliseconds: the order of events is
    // the test's, not the clock's).
    static QCoro::Task<void> failWhenReleased(int status, std::shared_ptr<bool> gate)
    {
        // The shared_ptr keeps the flag alive in the coroutine frame after the test's behaviour
        // list has dropped its copy.
        while (!*gate)
            co_await QCoro::sleepFor(5ms);
        ++s_failuresThrown;
        throw ApiException(status, QStringLiteral("Erro %1").arg(status));
    }

    static std::function<QCoro::Task<void>()> failOnRelease(int status, std::shared_ptr<bool> gate)
    {
        // Captures by value so each call starts a fresh coroutine frame owning its own status and
        // gate.
        return [status, gate]() { return failWhenReleased(status, gate); };
    }

    static std::function<QCoro::Task<void>()> failWith(int status, std::chrono::milliseconds after = 0ms)
    {
        // Same by-value capture as failOnRelease; each call starts a new failAfter task.
        return [status, after]() { return failAfter(status, after); };
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set once before any QML loads, since the style must be chosen before controls are
        // created; QCoro's QML types are registered for the same reason.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QCoro::Qml::registerTypes();
    }

    // The real window: with nothing saved it opens on the sign-in page, ready for typing.
    void theWindowOpensOnTheSignInPageWithTheEmailFieldFocused()
    {
        Fixture f;
        f.state->start();
        const auto engine = openWindow(f.state.get());
        QCOMPARE(engine->rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        QVERIFY(window);
        // Focus only becomes active in an active window, so activation is requested and awaited
        // before the focus check.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(!f.state->loading());
        QQuickItem* email = findItem(window->contentItem(), QStringLiteral("emailField"));
        QVERIFY(email);
        QTRY_VERIFY(email->hasActiveFocus());
    }

    // A newer release found while the splash page shows is offered on a page pushed above it by
    // address; "Atualizar depois" takes it away again.
    void anAvailableUpdateIsOfferedAndLaterClosesIt()
    {
        Fixture f;
        f.state->start();
        const auto engine = openWindow(f.state.get());
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        QVERIFY(window);
        // Finds the page by the class-name prefix, since QML types get generated class names with
        // suffixes.
        const auto updatePage = [window]() -> QQuickItem* {
            const std::function<QQuickItem*(QQuickItem*)> find = [&find](QQuickItem* item) -> QQuickItem* {
                if (QByteArray(item->metaObject()->className()).startsWith("UpdateScreen"))
                    return item;
                for (QQuickItem* child : item->childItems()) {
                    if (QQuickItem* found = find(child))
                        return found;
                }
                return nullptr;
            };
            return find(window->contentItem());
        };
        QCOMPARE(updatePage(), nullptr);
        const UpdateInfo info(QStringLiteral("9.9.9"), QStringLiteral("1.0.0"),
                              QStringLiteral("https://updates.exemplo.com/veloma-9.9.9.exe"), std::nullopt, std::nullopt);
        // Emitted directly, standing in for a real update check.
        Q_EMIT f.state->updateAvailable(QVariant::fromValue(info));
        QQuickItem* page = updatePage();
        QVERIFY(page);
        QCOMPARE(page->property("info").value<UpdateInfo>().version(), QStringLiteral("9.9.9"));
        // Calls laterRequested as the page's button would.
        QVERIFY(QMetaObject::invokeMethod(page, "laterRequested"));
        QTRY_COMPARE(updatePage(), nullptr);
    }

    // Only a definite "no entry" ends the saved session; a keychain that is locked, declines or
    // does not answer in time leaves everything stored and the sign-in page offers the e-mail.
    void restoreWithoutAReadableToken_data()
    {
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<bool>("sessionKept");
        QTest::addColumn<QString>("email");
        QTest::newRow("no entry clears the session") << false << false << QString();
        QTest::newRow("store unavailable keeps it") << true << true << QStringLiteral("joao@exemplo.com");
    }
    void restoreWithoutAReadableToken()
    {
        QFETCH(bool, unavailable);
        QFETCH(bool, sessionKept);
        QFETCH(QString, email);
        Fixture f;
        f.saveSession(QStringLiteral("admin"));
        // A locked or unanswering store keeps user and both tokens; a missing token entry clears
        // the user and refresh token. Either way no request reaches the server and no store is
        // initialised.
        if (unavailable)
            f.credentials.unavailable = true;
        else
            f.credentials.values.remove(AuthService::kTokenKey);
        f.state->start();
        QTRY_VERIFY(!f.state->loading());
        QVERIFY(!f.state->signedIn());
        QVERIFY(f.initCalls.isEmpty());
        QCOMPARE(f.prefs.values.contains(AuthService::kUserKey), sessionKept);
        QCOMPARE(f.credentials.values.contains(AuthService::kRefreshTokenKey), sessionKept);
        QCOMPARE(f.credentials.values.contains(AuthService::kTokenKey), unavailable);
        QCOMPARE(f.server.requests().size(), 0);

        const auto engine = openWindow(f.state.get());
        QCOMPARE(engine->rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        QVERIFY(window);
        QQuickItem* field = nullptr;
        // The assignment inside QTRY_VERIFY keeps the found field for the text check; the saved
        // e-mail appears only when the session was kept.
        QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("emailField"))));
        QCOMPARE(field->property("text").toString(), email);
    }

    void noSavedSessionEndsTheSplashSignedOut()
    {
        Fixture f;
        // loading is already true after construction and stays true until restoreSession ends.
        QVERIFY(f.state->loading());
        runTask(f.state->restoreSession());
        QVERIFY(!f.state->loading());
        QVERIFY(!f.state->signedIn());
        QCOMPARE(f.server.requests().size(), 0);
        QVERIFY(f.initCalls.isEmpty());
    }

    void unreadableSavedUserEndsSignedOut()
    {
        Fixture f;
        f.saveSession(QStringLiteral("admin"));
        // Valid tokens with an unparsable saved user still end signed out.
        f.prefs.values.insert(AuthService::kUserKey, QStringLiteral("{not json"));
        runTask(f.state->restoreSession());
        QVERIFY(!f.state->loading());
        QVERIFY(!f.state->signedIn());
    }

    // With the server closed the refresh gets no answer, yet the saved user is shown and the store
    // is initialised with the saved role and no driver id.
    void refreshFailingWithoutConnectionStillShowsTheShell()
    {
        Fixture f;
        f.saveSession(QStringLiteral("admin"));
        f.server.close();
        runTask(f.state->restoreSession());
        QVERIFY(!f.state->loading());
        QVERIFY(f.state->signedIn());
        QCOMPARE(f.state->user()->name(), QStringLiteral("Joao Carlos"));
        QCOMPARE(f.initCalls.size(), 1);
        QCOMPARE(f.initCalls.first().role, UserRole::admin);
        QCOMPARE(f.initCalls.first().driverId, std::nullopt);
    }

    void driverIdIsResolvedBeforeTheRefreshAndTheShell()
    {
        Fixture f;
        f.saveSession(QStringLiteral("driver"));
        f.server.on("GET", "/api/drivers/me", ScriptedAnswer::json(200, R"({"id":42,"name":"Joao Carlos"})"));
        f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, R"({"accessToken":"new-token"})"));
        QStringList seenWhenShown;
        // Records the requests already made when the user is shown: the driver id lookup and the
        // refresh must both come first, in that order.
        connect(f.state.get(), &VelomaAppState::userChanged, this, [&] {
            for (const auto& r : f.server.requests())
                seenWhenShown << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        });
        runTask(f.state->restoreSession());
        QCOMPARE(seenWhenShown,
                 (QStringList{QStringLiteral("GET /api/drivers/me"), QStringLiteral("POST /api/auth/refresh")}));
        QCOMPARE(f.state->user()->driverId(), std::optional<int>(42));
        QCOMPARE(f.initCalls.size(), 1);
        QCOMPARE(f.initCalls.first().role, UserRole::driver);
        QCOMPARE(f.initCalls.first().driverId, std::optional<int>(42));
        QCOMPARE(f.api.token(), std::optional<QString>(QStringLiteral("new-token")));
    }

    // Only 401 and 403 from the store's initialisation sign out and clear the saved user and
    // token; 500 or no answer (status 0) keep the session.
    void storeInitialisationFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("401 signs out") << 401 << true;
        QTest::newRow("403 signs out") << 403 << true;
        QTest::newRow("500 is ignored") << 500 << false;
        QTest::newRow("no answer is ignored") << 0 << false;
    }
    void storeInitialisationFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, signedOut);
        Fixture f;
        f.saveSession(QStringLiteral("admin"));
        f.initBehaviour = {failWith(status)};
        f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, R"({"accessToken":"n"})"));
        runTask(f.state->restoreSession());
        QTRY_COMPARE(f.state->signedIn(), !signedOut);
        QCOMPARE(f.prefs.values.contains(AuthService::kUserKey), !signedOut);
        QCOMPARE(f.credentials.values.contains(AuthService::kTokenKey), !signedOut);
    }

    void aLateFailureOfThePreviousStoreKeepsTheNewUser()
    {
        Fixture f;
        // The first session's initialisation fails with 401 after the user already left and
        // another one signed in.
        const auto gate = std::make_shared<bool>(false);
        f.initBehaviour = {failOnRelease(401, gate), []() -> QCoro::Task<void> { co_return; }};
        // Read now because earlier tests also increment the shared counter.
        const int failuresBefore = s_failuresThrown;
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        runTask(f.state->logout());
        f.state->handleLogin(AppUser(2, QStringLiteral("Marcos"), QStringLiteral("m@x"), UserRole::maintenance, {}));
        // Still no failure: the gate holds the first initialisation while the second user signs
        // in.
        QCOMPARE(s_failuresThrown, failuresBefore);
        *gate = true;
        QTRY_COMPARE(s_failuresThrown, failuresBefore + 1);
        // Lets any reaction to the late 401 run before checking that the second user stays signed
        // in.
        QCoreApplication::processEvents();
        QVERIFY(f.state->signedIn());
        QCOMPARE(f.state->user()->name(), QStringLiteral("Marcos"));
    }

    void aSignOutDuringInitialisationLeavesTheNextUserAFreshStore()
    {
        Fixture f;
        const auto gate = std::make_shared<bool>(false);
        f.initBehaviour = {failOnRelease(401, gate), []() -> QCoro::Task<void> { co_return; }};
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        QPointer<AppStore> first = f.state->store();
        // Some loads answered before another one met the 401.
        first->vehicleList().append(Vehicle());
        // Created before the gate opens so it counts only the replacement caused by the 401.
        QSignalSpy storeChanged(f.state.get(), &VelomaAppState::storeChanged);
        *gate = true;
        QTRY_VERIFY(!f.state->signedIn());
        // One storeChanged, a new store and the first one disposed; the next user's store must
        // then start empty despite the vehicle added to the first.
        QCOMPARE(storeChanged.size(), 1);
        QVERIFY(f.state->store() != first.data());
        QVERIFY(!first || first->isDisposed());

        f.state->handleLogin(AppUser(2, QStringLiteral("Marcos"), QStringLiteral("m@x"), UserRole::maintenance, {}));
        QCOMPARE(f.initCalls.size(), 2);
        QCOMPARE(f.initCalls.at(1).store.data(), f.state->store());
        QVERIFY(f.state->store() != first.data());
        QVERIFY(!f.state->store()->isDisposed());
        QVERIFY(f.state->store()->vehicles().isEmpty());
        // The first store is gone once the event loop has run, not at the moment of sign-out.
        QTRY_VERIFY(first.isNull());
    }

    void signOutDisposesTheStoreAndStartsAFreshOne()
    {
        Fixture f;
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        QPointer<AppStore> first = f.state->store();
        // A saved user is put in place so the test can see logout remove it.
        f.prefs.values.insert(AuthService::kUserKey, savedUser(QStringLiteral("admin")));
        QSignalSpy userChanged(f.state.get(), &VelomaAppState::userChanged);
        // logout emits userChanged once and swaps in a new, undisposed store while the old one is
        // disposed.
        runTask(f.state->logout());
        QVERIFY(!f.state->signedIn());
        QCOMPARE(userChanged.size(), 1);
        QVERIFY(!f.prefs.values.contains(AuthService::kUserKey));
        QVERIFY(f.state->store() != nullptr);
        QVERIFY(f.state->store() != first.data());
        QVERIFY(!f.state->store()->isDisposed());
        QVERIFY(!first || first->isDisposed());
        QTRY_VERIFY(first.isNull()); // deleted once control returns to the event loop
    }

    void aRefusedSessionReportedByTheStoreSignsOut()
    {
        Fixture f;
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        QPointer<AppStore> first = f.state->store();
        // Another failure than a refused session keeps the user in.
        first->reportSessionRefused(ApiException(500, QStringLiteral("Falha interna")));
        // A short wait so a queued sign-out, if any, would have run before the check.
        QTest::qWait(20);
        QVERIFY(f.state->signedIn());

        first->reportSessionRefused(ApiException(401, QStringLiteral("Sessao expirada")));
        QTRY_VERIFY(!f.state->signedIn());
        QVERIFY(f.state->store() != first.data());

        // The next user is not signed out by a late report of the old store.
        f.state->handleLogin(AppUser(2, QStringLiteral("Marcos"), QStringLiteral("m@x"), UserRole::maintenance, {}));
        // The first store may already be deleted; the QPointer guard avoids calling into it.
        if (first)
            first->reportSessionRefused(ApiException(403, QStringLiteral("Acesso negado")));
        QTest::qWait(20);
        QVERIFY(f.state->signedIn());
    }

    void aNewSessionShowsOnlyItsUsersCachedLists_data()
    {
        QTest::addColumn<int>("nextUser");
        QTest::addColumn<int>("vehicles");
        QTest::addColumn<int>("trips");
        QTest::newRow("another user sees nothing of the first") << 2 << 0 << 0;
        QTest::newRow("the same user sees the lists after a plain sign-out") << 1 << 2 << 1;
    }
    // Lists loaded by user 1 are cached under keys with that id. With the server dropping, user 2
    // sees none of them while user 1 gets the 2 vehicles and 1 trip back; all six keys of user 1
    // survive a plain logout.
    void aNewSessionShowsOnlyItsUsersCachedLists()
    {
        QFETCH(int, nextUser);
        QFETCH(int, vehicles);
        QFETCH(int, trips);
        Fixture f;
        f.realInitialize = true;
        f.serverAnswersLists();
        f.signIn(1, QStringLiteral("Ana"));
        QCOMPARE(f.state->store()->vehicles().size(), 2);
        runTask(f.state->logout());

        // The next first load fails: only the cache can fill the lists.
        f.serverUnreachable();
        f.signIn(nextUser, QStringLiteral("Outro"));
        QCOMPARE(f.state->store()->vehicles().size(), vehicles);
        QCOMPARE(f.state->store()->trips().size(), trips);
        QCOMPARE(f.cacheKeysOf(1).size(), 6);
    }

    void eraseSignOutLeavesNothingOfTheUser()
    {
        Fixture f;
        f.realInitialize = true;
        f.prefs.values.insert(QStringLiteral("veloma_theme_mode"), QStringLiteral("dark"));
        // Seeds one vehicle cache for user 2, the one key of that user that must survive the
        // erase.
        LocalStorageService(&f.prefs, 2).cacheVehicles({Vehicle({.id = 9})});
        const QString othersPhoto = f.leavePhoto(2, QStringLiteral("km_2.jpg"));
        f.serverAnswersLists();
        f.signIn(1, QStringLiteral("Ana"));
        QCOMPARE(f.cacheKeysOf(1).size(), 6);
        // A photo taken offline for a form that was then left.
        const std::optional<QString> photo = f.state->store()->savePhotoLocally("jpeg", QStringLiteral("nfe_1.jpg"));
        QVERIFY(photo && QFileInfo::exists(*photo));

        // false leaves queued items in place; there are none here, so everything of user 1 goes.
        runTask(f.state->logoutAndErase(false));
        QVERIFY(!f.state->signedIn());
        QCOMPARE(f.cacheKeysOf(1), QStringList());
        QVERIFY(!QFileInfo::exists(f.photosOf(1)));
        QVERIFY(!f.prefs.values.contains(AuthService::kUserKey));
        // Another user's data and the device's settings stay.
        QCOMPARE(f.cacheKeysOf(2), QStringList{QStringLiteral("veloma_cache_vehicles_user_2")});
        QVERIFY(QFileInfo::exists(othersPhoto));
        QCOMPARE(f.prefs.values.value(QStringLiteral("veloma_theme_mode")).toString(), QStringLiteral("dark"));

        // Signing in again as user 1 with the server down finds no cache left to fill the lists.
        f.serverUnreachable();
        f.signIn(1, QStringLiteral("Ana"));
        QVERIFY(f.state->store()->vehicles().isEmpty());
    }

    void eraseSignOutWithQueuedItems_data()
    {
        QTest::addColumn<bool>("discardQueued");
        QTest::newRow("not agreed: the item and its photo stay") << false;
        QTest::newRow("agreed: the item and the user's photos go") << true;
    }
    // The offline queue holds one refuelling per user; only user 1's counts as pending. Erase
    // always drops user 1's caches, but user 1's queued item and photos, including one not
    // attached to any item, go only when discarding is agreed; user 2's item and photo always
    // stay.
    void eraseSignOutWithQueuedItems()
    {
        QFETCH(bool, discardQueued);
        Fixture f;
        f.realInitialize = true;
        const QString own = f.leavePhoto(1, QStringLiteral("nfe_own.jpg"));
        const QString left = f.leavePhoto(1, QStringLiteral("km_left.jpg"));
        const QString others = f.leavePhoto(2, QStringLiteral("nfe_other.jpg"));
        Json queue = Json::array();
        queue.push_back(Fixture::queuedFuel(1, QStringLiteral("c-own"), own));
        queue.push_back(Fixture::queuedFuel(2, QStringLiteral("c-other"), others));
        f.prefs.values.insert(QStringLiteral("veloma_offline_fuel"), QString::fromStdString(queue.dump()));
        f.serverAnswersLists();
        f.signIn(1, QStringLiteral("Ana"));
        QCOMPARE(f.state->store()->pendingSyncCount(), 1);

        runTask(f.state->logoutAndErase(discardQueued));
        QCOMPARE(f.cacheKeysOf(1), QStringList());
        const Json stored = Json::parse(f.prefs.values.value(QStringLiteral("veloma_offline_fuel")).toString().toStdString());
        QStringList clientIds;
        for (const Json& item : stored)
            clientIds << QString::fromStdString(item.at("clientId").get<std::string>());
        const QStringList expected = discardQueued ? QStringList{QStringLiteral("c-other")}
                                                   : QStringList{QStringLiteral("c-own"), QStringLiteral("c-other")};
        QCOMPARE(clientIds, expected);
        QCOMPARE(QFileInfo::exists(own), !discardQueued);
        QCOMPARE(QFileInfo::exists(left), !discardQueued);
        QVERIFY(QFileInfo::exists(others));
    }

    // Cache keys without a user suffix are removed at start, leaving the theme setting as the only
    // key.
    void startRemovesTheListsOlderVersionsShared()
    {
        Fixture f;
        for (const char* key : {"veloma_cache_vehicles", "veloma_cache_trips", "veloma_cache_drivers",
                                "veloma_cache_fuel_records", "veloma_cache_fines", "veloma_cache_schedules"})
            f.prefs.values.insert(QString::fromLatin1(key), QStringLiteral(R"([{"id":1,"plate":"AAA1A11"}])"));
        f.prefs.values.insert(QStringLiteral("veloma_theme_mode"), QStringLiteral("dark"));
        f.state->start();
        QTRY_VERIFY(!f.state->loading());
        QCOMPARE(f.prefs.values.keys(), QStringList{QStringLiteral("veloma_theme_mode")});
    }

    // Trip tracking belongs to the session: it sends the signed-in user's points, and a sign-out
    // ends it with the store and starts a fresh one for the next user.
    void trackingIsTheSessionsAndEndsWithIt()
    {
        Fixture f;
        f.state->handleLogin(AppUser(7, QStringLiteral("Joao"), QStringLiteral("j@x"), UserRole::driver, 3));
        QPointer<TripTrackingService> first = f.state->tracking();
        QVERIFY(first);
        QCOMPARE(first->userId(), std::optional<int>(7));
        runTask(f.state->logout());
        QVERIFY(f.state->tracking() != nullptr);
        QVERIFY(f.state->tracking() != first.data());
        // The fresh tracking service has no user until the next sign-in.
        QCOMPARE(f.state->tracking()->userId(), std::nullopt);
        QTRY_VERIFY(first.isNull());
    }

    void returningToTheForeground_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("signed in refreshes the token") << true << 1;
        QTest::newRow("signed out calls no server") << false << 0;
    }
    // A refresh token is stored but no user, so start ends signed out. Resume refreshes only when
    // signed in; the second count after 50 ms checks that one resume caused no extra refresh.
    void returningToTheForeground()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, refreshes);
        Fixture f;
        f.credentials.values.insert(AuthService::kRefreshTokenKey, QStringLiteral("refresh-token"));
        f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, R"({"accessToken":"n"})"));
        f.state->start();
        QTRY_VERIFY(!f.state->loading());
        if (signedIn)
            f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        f.lifecycle.resume();
        QTRY_COMPARE(f.server.count("POST", "/api/auth/refresh"), refreshes);
        QTest::qWait(50);
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), refreshes);
    }

    void themeChoiceIsStored()
    {
        Fixture f;
        // The choice is written to preferences and shown by the theme state at once, with no wait.
        f.state->setThemeMode(QStringLiteral("dark"));
        QCOMPARE(f.prefs.values.value(QStringLiteral("veloma_theme_mode")).toString(), QStringLiteral("dark"));
        QCOMPARE(f.state->themeState()->modeText(), QStringLiteral("dark"));
    }
};

// QTEST_MAIN creates a GUI application, which the QML windows opened by some tests need.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
