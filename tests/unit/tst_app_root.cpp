#include "app/veloma_app_state.h"
#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace std::chrono_literals;

namespace {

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

struct InitCall
{
    UserRole role;
    std::optional<int> driverId;
    QPointer<AppStore> store;
};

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
                if (initBehaviour.isEmpty())
                    return []() -> QCoro::Task<void> { co_return; }();
                const auto behaviour = initBehaviour.size() > 1 ? initBehaviour.takeFirst() : initBehaviour.first();
                return behaviour();
            });
            state->auth()->setRefreshRetryDelay(1ms);
        }

        void saveSession(const QString& role, const QVariant& driverId = {})
        {
            prefs.values.insert(AuthService::kUserKey, savedUser(role, driverId));
            credentials.values.insert(AuthService::kTokenKey, QStringLiteral("old-token"));
            credentials.values.insert(AuthService::kRefreshTokenKey, QStringLiteral("refresh-token"));
        }
    };

    static inline int s_failuresThrown = 0;

    // A plain function, not a capturing lambda coroutine: the frame must own its values, since the
    // closure that starts it is gone before a delayed failure resumes.
    static QCoro::Task<void> failAfter(int status, std::chrono::milliseconds after)
    {
        if (after > 0ms)
            co_await QCoro::sleepFor(after);
        ++s_failuresThrown;
        throw ApiException(status, QStringLiteral("Erro %1").arg(status));
    }

    // Fails once the test opens the gate (checked every few milliseconds: the order of events is
    // the test's, not the clock's).
    static QCoro::Task<void> failWhenReleased(int status, std::shared_ptr<bool> gate)
    {
        while (!*gate)
            co_await QCoro::sleepFor(5ms);
        ++s_failuresThrown;
        throw ApiException(status, QStringLiteral("Erro %1").arg(status));
    }

    static std::function<QCoro::Task<void>()> failOnRelease(int status, std::shared_ptr<bool> gate)
    {
        return [status, gate]() { return failWhenReleased(status, gate); };
    }

    static std::function<QCoro::Task<void>()> failWith(int status, std::chrono::milliseconds after = 0ms)
    {
        return [status, after]() { return failAfter(status, after); };
    }

private Q_SLOTS:
    void initTestCase()
    {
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
        Q_EMIT f.state->updateAvailable(QVariant::fromValue(info));
        QQuickItem* page = updatePage();
        QVERIFY(page);
        QCOMPARE(page->property("info").value<UpdateInfo>().version(), QStringLiteral("9.9.9"));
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
        QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("emailField"))));
        QCOMPARE(field->property("text").toString(), email);
    }

    void noSavedSessionEndsTheSplashSignedOut()
    {
        Fixture f;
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
        f.prefs.values.insert(AuthService::kUserKey, QStringLiteral("{not json"));
        runTask(f.state->restoreSession());
        QVERIFY(!f.state->loading());
        QVERIFY(!f.state->signedIn());
    }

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
        const int failuresBefore = s_failuresThrown;
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        runTask(f.state->logout());
        f.state->handleLogin(AppUser(2, QStringLiteral("Marcos"), QStringLiteral("m@x"), UserRole::maintenance, {}));
        QCOMPARE(s_failuresThrown, failuresBefore);
        *gate = true;
        QTRY_COMPARE(s_failuresThrown, failuresBefore + 1);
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
        QSignalSpy storeChanged(f.state.get(), &VelomaAppState::storeChanged);
        *gate = true;
        QTRY_VERIFY(!f.state->signedIn());
        QCOMPARE(storeChanged.size(), 1);
        QVERIFY(f.state->store() != first.data());
        QVERIFY(!first || first->isDisposed());

        f.state->handleLogin(AppUser(2, QStringLiteral("Marcos"), QStringLiteral("m@x"), UserRole::maintenance, {}));
        QCOMPARE(f.initCalls.size(), 2);
        QCOMPARE(f.initCalls.at(1).store.data(), f.state->store());
        QVERIFY(f.state->store() != first.data());
        QVERIFY(!f.state->store()->isDisposed());
        QVERIFY(f.state->store()->vehicles().isEmpty());
        QTRY_VERIFY(first.isNull());
    }

    void signOutDisposesTheStoreAndStartsAFreshOne()
    {
        Fixture f;
        f.state->handleLogin(AppUser(1, QStringLiteral("Ana"), QStringLiteral("ana@x"), UserRole::admin, {}));
        QPointer<AppStore> first = f.state->store();
        f.prefs.values.insert(AuthService::kUserKey, savedUser(QStringLiteral("admin")));
        QSignalSpy userChanged(f.state.get(), &VelomaAppState::userChanged);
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
        f.state->setThemeMode(QStringLiteral("dark"));
        QCOMPARE(f.prefs.values.value(QStringLiteral("veloma_theme_mode")).toString(), QStringLiteral("dark"));
        QCOMPARE(f.state->themeState()->modeText(), QStringLiteral("dark"));
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
