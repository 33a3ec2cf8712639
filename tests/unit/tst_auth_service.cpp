/*
 * Exercises AuthService against a scripted HTTP server, with fake preference and credential stores
 * in place of the platform ones. Each test builds a fresh Fixture, programs server routes, drives
 * a coroutine to its end through runTask, and then inspects the recorded requests and both stores.
 * The fixture connects ApiService's unauthorized hook to AuthService::tryRefresh, so a 401 on any
 * request can lead to a token refresh and a repeat of that request. The tests cover parsing and
 * storing a sign-in, refresh outcomes including retries and a race with logout, restoring a saved
 * session at start-up, and sign-out.
 */
#include "data/api_service.h"
#include "data/auth_service.h"
#include "fake_platform.h"
#include "scripted_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Members are built in declaration order. The server must exist before api reads its base URL, and
// api before auth takes its address. Destruction runs in the reverse order.
struct Fixture
{
    QNetworkAccessManager network;
    ScriptedServer server;
    ApiService api{&network, server.baseUrl()};
    FakePreferencesStore preferences;
    FakeCredentialStore credentials;
    AuthService auth{&api, &preferences, &credentials};

    Fixture()
    {
        // Tests that need a different request limit set it again after construction.
        api.setRequestTimeout(2000ms);
        // A short pause before a repeated refresh attempt keeps the rows that miss an answer fast.
        auth.setRefreshRetryDelay(20ms);
        // Every 401 seen by ApiService goes to tryRefresh, which yields a bool.
        // requestRepeatedWithRefreshedToken shows that after a successful refresh the refused
        // request is sent again with the new token.
        api.setOnUnauthorized([this] { return auth.tryRefresh(); });
    }
};

// A complete driver sign-in answer, with both tokens and a driverId, shared by the tests that need
// a successful login.
const QByteArray kDriverAnswer =
    R"({"token":"acc-1","refreshToken":"ref-1","role":"DRIVER","driverId":4,"userId":12,"name":"Ana","email":"ana@pm.gov"})";

} // namespace

class TestAuthService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loginRoles_data();
    void loginRoles();
    void loginStoresTokensOnlyInCredentialStore();
    void loginWithoutTokenStillSignsIn();
    void unreadableSignInStoresNothing_data();
    void unreadableSignInStoresNothing();
    void rejectedSignInStoresNothing();
    void tryRefresh_data();
    void tryRefresh();
    void refreshFinishingAfterLogoutIsDiscarded();
    void requestRepeatedWithRefreshedToken();
    void parallelUnauthorizedRequestsShareOneRefresh();
    void loadSaved_data();
    void loadSaved();
    void savedEmail_data();
    void savedEmail();
    void logoutClearsSession();
    void logoutEndsTheServerSession_data();
    void logoutEndsTheServerSession();
};

// Each row splices a raw role field into the login answer. Text outside the three known values, or
// no field at all, must give admin.
void TestAuthService::loginRoles_data()
{
    QTest::addColumn<QByteArray>("roleField");
    QTest::addColumn<UserRole>("role");

    QTest::newRow("driver") << QByteArray(R"("role":"DRIVER",)") << UserRole::driver;
    QTest::newRow("maintenance") << QByteArray(R"("role":"MAINTENANCE",)") << UserRole::maintenance;
    QTest::newRow("admin") << QByteArray(R"("role":"ADMIN",)") << UserRole::admin;
    QTest::newRow("unknown text") << QByteArray(R"("role":"SUPERVISOR",)") << UserRole::admin;
    // An empty array removes the field entirely, because it is concatenated between the token and
    // userId members.
    QTest::newRow("absent") << QByteArray() << UserRole::admin;
}

void TestAuthService::loginRoles()
{
    QFETCH(QByteArray, roleField);
    QFETCH(UserRole, role);
    Fixture f;
    f.server.on("POST", "/api/auth/login",
                ScriptedAnswer::json(200, "{\"token\":\"acc-1\"," + roleField + R"("userId":3,"name":"Rui","email":"r@x"})"));
    const AppUser user = runTask(f.auth.login(u"r@x"_s, u"pw"_s));
    // The answer has no driverId, so the user carries none.
    QCOMPARE(user, AppUser(3, u"Rui"_s, u"r@x"_s, role, std::nullopt));
    // The saved preference must equal user.toJson, so the stored record and the returned user
    // never differ.
    const Json saved = Json::parse(toStdString(f.preferences.getString(AuthService::kUserKey).value()));
    QCOMPARE(toQString(saved.dump()), toQString(user.toJson().dump()));
}

void TestAuthService::loginStoresTokensOnlyInCredentialStore()
{
    Fixture f;
    // This stale token must neither go out with the sign-in request nor survive it, as the checks
    // below show.
    f.api.setToken(u"stale"_s);
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(200, kDriverAnswer));
    const AppUser user = runTask(f.auth.login(u"ana@pm.gov"_s, u"s3nha"_s));

    QCOMPARE(user.driverId(), std::optional<int>(4));
    QCOMPARE(user.role(), UserRole::driver);
    QCOMPARE(f.api.token(), std::optional<QString>(u"acc-1"_s));
    QCOMPARE(f.credentials.values.value(AuthService::kTokenKey), u"acc-1"_s);
    QCOMPARE(f.credentials.values.value(AuthService::kRefreshTokenKey), u"ref-1"_s);
    const QString savedUser = f.preferences.getString(AuthService::kUserKey).value();
    // The saved record takes id from userId and holds the role in lower case. It carries neither
    // token.
    QCOMPARE(savedUser, u"{\"id\":12,\"name\":\"Ana\",\"email\":\"ana@pm.gov\",\"role\":\"driver\",\"driverId\":4}"_s);
    // Every preference value is scanned, so a token under any key fails the test.
    for (const QVariant& v : std::as_const(f.preferences.values))
        QVERIFY(!v.toString().contains(u"acc-1"_s) && !v.toString().contains(u"ref-1"_s));

    const RecordedRequest r = f.server.requests().first();
    // The stale token set above is not attached to the sign-in request.
    QVERIFY(!r.hasHeader("Authorization"));
    QCOMPARE(r.body, QByteArray(R"({"email":"ana@pm.gov","password":"s3nha"})"));
}

void TestAuthService::loginWithoutTokenStillSignsIn()
{
    Fixture f;
    f.server.on("POST", "/api/auth/login",
                ScriptedAnswer::json(200, R"({"role":"ADMIN","userId":1,"name":"Bia","email":"b@x"})"));
    // Without a token the sign-in still succeeds: the user record is saved, but nothing is written
    // to the credential store.
    const AppUser user = runTask(f.auth.login(u"b@x"_s, u"pw"_s));
    QCOMPARE(user.id(), 1);
    QVERIFY(f.credentials.values.isEmpty());
    QVERIFY(f.preferences.contains(AuthService::kUserKey));
}

// Each row breaks the answer in exactly one way: wrong shape, a required field missing, or a field
// of the wrong JSON type. Optional fields such as driverId and token must still have the right
// type when they are present.
void TestAuthService::unreadableSignInStoresNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("array") << QByteArray(R"([{"token":"acc-1","userId":1,"name":"a","email":"e"}])");
    QTest::newRow("no userId") << QByteArray(R"({"token":"acc-1","refreshToken":"r","name":"a","email":"e"})");
    QTest::newRow("userId text") << QByteArray(R"({"token":"acc-1","userId":"1","name":"a","email":"e"})");
    QTest::newRow("no name") << QByteArray(R"({"token":"acc-1","userId":1,"email":"e"})");
    QTest::newRow("email number") << QByteArray(R"({"token":"acc-1","userId":1,"name":"a","email":5})");
    QTest::newRow("driverId text") << QByteArray(R"({"token":"acc-1","userId":1,"name":"a","email":"e","driverId":"x"})");
    QTest::newRow("token number") << QByteArray(R"({"token":7,"userId":1,"name":"a","email":"e"})");
}

void TestAuthService::unreadableSignInStoresNothing()
{
    QFETCH(QByteArray, body);
    Fixture f;
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(200, body));
    // The parse must fail before anything is stored: neither store is written, and ApiService gets
    // no token.
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(f.auth.login(u"a@x"_s, u"pw"_s)));
    QVERIFY(f.credentials.values.isEmpty());
    QVERIFY(f.preferences.values.isEmpty());
    QVERIFY(!f.api.token().has_value());
}

void TestAuthService::rejectedSignInStoresNothing()
{
    Fixture f;
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(401, R"({"message":"Credenciais invalidas"})"));
    try {
        runTask(f.auth.login(u"a@x"_s, u"errada"_s));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(e.message(), u"Credenciais invalidas"_s);
    }
    // No refresh token is stored, so the refresh callback gives up without a request.
    QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);
    QVERIFY(f.credentials.values.isEmpty());
    QVERIFY(f.preferences.values.isEmpty());
}

void TestAuthService::tryRefresh_data()
{
    // storedRefresh decides whether a refresh token exists beforehand. answers is the queue the
    // refresh route plays in order. requests is how many refresh calls the server must see.
    QTest::addColumn<bool>("storedRefresh");
    QTest::addColumn<QList<ScriptedAnswer>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("refreshAfter"); // the stored refresh token afterwards

    const auto ok = ScriptedAnswer::json(200, R"({"accessToken":"acc-2","refreshToken":"ref-2"})");
    // Without a stored refresh token the call returns false and contacts nobody, so the queued
    // answer is never used.
    QTest::newRow("no refresh token") << false << QList<ScriptedAnswer>{ok} << false << 0 << QString();
    QTest::newRow("new token, rotated refresh token") << true << QList<ScriptedAnswer>{ok} << true << 1 << u"ref-2"_s;
    QTest::newRow("new token, refresh token kept")
        << true << QList<ScriptedAnswer>{ScriptedAnswer::json(200, R"({"accessToken":"acc-2"})")} << true << 1
        << u"ref-1"_s;
    // An empty refreshToken is treated like an absent one, so ref-1 stays.
    QTest::newRow("new token, empty refresh token ignored")
        << true << QList<ScriptedAnswer>{ScriptedAnswer::json(200, R"({"accessToken":"acc-2","refreshToken":""})")}
        << true << 1 << u"ref-1"_s;
    QTest::newRow("answer without accessToken")
        << true << QList<ScriptedAnswer>{ScriptedAnswer::json(200, R"({"refreshToken":"x"})")} << false << 1
        << u"ref-1"_s;
    // A refusal or server error ends the attempt after one request. The second queued answer is
    // never fetched.
    QTest::newRow("refused 401") << true << QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"), ok} << false << 1
                                 << u"ref-1"_s;
    QTest::newRow("server error 500") << true << QList<ScriptedAnswer>{ScriptedAnswer::json(500, "{}"), ok} << false
                                      << 1 << u"ref-1"_s;
    // An answer slower than the request limit counts as no server reached, one request per attempt.
    const auto unanswered = ScriptedAnswer::json(200, R"({"accessToken":"late"})").withDelay(4000ms);
    // After a second unanswered attempt the refresh gives up, and the stored refresh token is
    // untouched.
    QTest::newRow("no connection twice") << true << QList<ScriptedAnswer>{unanswered} << false << 2 << u"ref-1"_s;
    // One miss and then success: the attempt repeated after the retry delay gets acc-2 and the
    // rotated ref-2.
    QTest::newRow("no connection, then token") << true << QList<ScriptedAnswer>{unanswered, ok} << true << 2
                                               << u"ref-2"_s;
}

void TestAuthService::tryRefresh()
{
    QFETCH(bool, storedRefresh);
    QFETCH(QList<ScriptedAnswer>, answers);
    QFETCH(bool, result);
    QFETCH(int, requests);
    QFETCH(QString, refreshAfter);

    Fixture f;
    // Only rows whose server never answers in time need a short limit; a short one elsewhere would
    // turn a slow moment of the machine into "no connection".
    const bool unansweredRow = std::any_of(answers.cbegin(), answers.cend(),
                                           [](const ScriptedAnswer& a) { return a.delay > 0ms; });
    if (unansweredRow) {
        // 600 ms is below the 4000 ms delay, so each delayed answer counts as no connection.
        f.api.setRequestTimeout(600ms);
        // The short limit governs only the attempts the server is meant to miss: once the last of
        // them has arrived, the next attempt (the answer that must succeed) has the usual limit.
        const qsizetype missed = std::find_if(answers.cbegin(), answers.cend(),
                                              [](const ScriptedAnswer& a) { return a.delay == 0ms; })
                                 - answers.cbegin();
        if (missed < answers.size()) {
            // Once the refresh route has seen missed requests, the usual limit is restored before
            // the next attempt goes out.
            connect(&f.server, &ScriptedServer::requestReceived, &f.server, [&f, missed] {
                if (f.server.count("POST", "/api/auth/refresh") >= missed)
                    f.api.setRequestTimeout(ApiService::kRequestTimeout);
            });
        }
    }
    // Holding acc-1 lets the checks below tell a kept token from a replaced one.
    f.api.setToken(u"acc-1"_s);
    if (storedRefresh)
        f.credentials.values.insert(AuthService::kRefreshTokenKey, u"ref-1"_s);
    f.server.on("POST", "/api/auth/refresh", answers);

    QCOMPARE(runTask(f.auth.tryRefresh()), result);
    QCOMPARE(f.server.count("POST", "/api/auth/refresh"), requests);
    // Every attempt sends ref-1 and no Authorization header, although ApiService holds acc-1. A
    // retry reuses the original refresh token.
    for (const auto& r : f.server.requests()) {
        QCOMPARE(r.body, QByteArray(R"({"refreshToken":"ref-1"})"));
        QVERIFY(!r.hasHeader("Authorization"));
    }
    QCOMPARE(f.api.token(), std::optional<QString>(result ? u"acc-2"_s : u"acc-1"_s));
    // After a failure no access token is written. value() on a missing key gives a null QString.
    QCOMPARE(f.credentials.values.value(AuthService::kTokenKey), result ? u"acc-2"_s : QString());
    QCOMPARE(f.credentials.values.value(AuthService::kRefreshTokenKey), refreshAfter);
}

void TestAuthService::refreshFinishingAfterLogoutIsDiscarded()
{
    Fixture f;
    f.credentials.values.insert(AuthService::kRefreshTokenKey, u"ref-1"_s);
    f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, R"({"accessToken":"acc-2"})").withDelay(100ms));

    // The task is obtained before logout and awaited only after it. Its answer, delayed 100 ms,
    // comes back when the session is already gone.
    auto refreshing = f.auth.tryRefresh();
    runTask(f.auth.logout());
    // The late answer is discarded: the result is false and neither the token nor the stores come
    // back.
    QCOMPARE(runTask(std::move(refreshing)), false);
    QVERIFY(!f.api.token().has_value());
    QVERIFY(f.credentials.values.isEmpty());
}

void TestAuthService::requestRepeatedWithRefreshedToken()
{
    Fixture f;
    f.api.setToken(u"acc-1"_s);
    f.credentials.values.insert(AuthService::kRefreshTokenKey, u"ref-1"_s);
    f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, R"({"accessToken":"acc-2"})"));
    // The first GET is refused and the second succeeds; the answers are used in that order.
    f.server.on("GET", "/api/vehicles",
                QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(200, "[]")});

    // The 401 reaches the unauthorized hook, which refreshes, and the GET is then sent once more.
    runTask(f.api.get(u"/api/vehicles"_s));
    const auto log = f.server.requests(QByteArray("GET"), "/api/vehicles");
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(1).header("Authorization"), QByteArray("Bearer acc-2"));
}

void TestAuthService::parallelUnauthorizedRequestsShareOneRefresh()
{
    constexpr int kLoads = 9;
    Fixture f;
    f.api.setToken(u"acc-1"_s);
    f.credentials.values.insert(AuthService::kRefreshTokenKey, u"ref-1"_s);
    // Slow enough that every first answer arrives while the refresh is still running.
    f.server.on("POST", "/api/auth/refresh",
                ScriptedAnswer::json(200, R"({"accessToken":"acc-2","refreshToken":"ref-2"})").withDelay(100ms));
    // Like a real server, only the renewed access token is accepted.
    ScriptedServer* server = &f.server;
    // Each arriving GET reprograms the route from its own Authorization header. Requests still
    // carrying acc-1 get 401, and those with acc-2 get a one-element array.
    connect(server, &ScriptedServer::requestReceived, server, [server](const RecordedRequest& r) {
        if (r.path != u"/api/vehicles"_s)
            return;
        server->on("GET", "/api/vehicles",
                   r.header("Authorization") == "Bearer acc-2" ? ScriptedAnswer::json(200, "[{\"id\":1}]")
                                                               : ScriptedAnswer::json(401, "{}"));
    });

    // All nine tasks are created before any is awaited, so their refusals overlap the single
    // delayed refresh.
    std::vector<QCoro::Task<Json>> loads;
    for (int i = 0; i < kLoads; ++i)
        loads.push_back(f.api.get(u"/api/vehicles"_s));
    for (auto& load : loads)
        QCOMPARE(runTask(std::move(load)).size(), size_t(1));

    const auto refreshes = f.server.requests("POST", "/api/auth/refresh");
    // The overlapping 401s share one refresh, sent with the original ref-1.
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first().body, QByteArray(R"({"refreshToken":"ref-1"})"));
    int retried = 0;
    for (const auto& r : f.server.requests("GET", "/api/vehicles"))
        retried += r.header("Authorization") == "Bearer acc-2" ? 1 : 0;
    QCOMPARE(retried, kLoads);
    // 2 × 9 = 18 GETs: nine first attempts refused plus nine retries, so no load was retried
    // twice.
    QCOMPARE(f.server.count("GET", "/api/vehicles"), 2 * kLoads);
    QCOMPARE(f.api.token(), std::optional<QString>(u"acc-2"_s));
    QCOMPARE(f.credentials.values.value(AuthService::kTokenKey), u"acc-2"_s);
    QCOMPARE(f.credentials.values.value(AuthService::kRefreshTokenKey), u"ref-2"_s);
}

void TestAuthService::loadSaved_data()
{
    // driversMe answers GET /api/drivers/me. restored says whether loadSaved returns a user.
    // sessionKept says whether the stored refresh token survives.
    QTest::addColumn<QString>("savedUser"); // null: none saved
    QTest::addColumn<QString>("token");     // null: none stored
    QTest::addColumn<ScriptedAnswer>("driversMe");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<int>("driverId"); // -1: none
    QTest::addColumn<bool>("sessionKept");
    QTest::addColumn<bool>("storeUnavailable"); // reading the credential store fails

    // This answer supplies id 9, which a driver saved without a driverId picks up.
    const auto me = ScriptedAnswer::json(200, R"({"id":9,"name":"Ana"})");
    const QString admin = uR"({"id":1,"name":"Bia","email":"b@x","role":"admin","driverId":null})"_s;
    const QString driverNoId = uR"({"id":2,"name":"Ana","email":"a@x","role":"driver","driverId":null})"_s;

    // With nothing saved no user is returned, yet nothing is removed either.
    QTest::newRow("nothing saved") << QString() << u"acc"_s << me << false << UserRole::admin << -1 << true
                                   << false;
    // A saved user without a usable token, whether absent or empty, is not restored, and the whole
    // session is cleared.
    QTest::newRow("user without token") << admin << QString() << me << false << UserRole::admin << -1 << false
                                        << false;
    QTest::newRow("empty token") << admin << u""_s << me << false << UserRole::admin << -1 << false << false;
    QTest::newRow("admin") << admin << u"acc"_s << me << true << UserRole::admin << -1 << true << false;
    QTest::newRow("maintenance") << uR"({"id":5,"name":"C","email":"c@x","role":"maintenance","driverId":null})"_s
                                 << u"acc"_s << me << true << UserRole::maintenance << -1 << true << false;
    // Saved role text is matched in lower case only, so DRIVER falls back to admin and no driver
    // lookup is made.
    QTest::newRow("upper-case role reads as admin")
        << uR"({"id":2,"name":"Ana","email":"a@x","role":"DRIVER","driverId":null})"_s << u"acc"_s << me << true
        << UserRole::admin << -1 << true << false;
    QTest::newRow("driver id from server") << driverNoId << u"acc"_s << me << true << UserRole::driver << 9 << true
                                           << false;
    // A driver is still restored when the driver-id lookup gets no answer or is refused; driverId
    // simply stays empty.
    QTest::newRow("driver, server unreachable") << driverNoId << u"acc"_s << ScriptedAnswer::dropped() << true
                                                << UserRole::driver << -1 << true << false;
    QTest::newRow("driver, server refuses") << driverNoId << u"acc"_s << ScriptedAnswer::json(404, "{}") << true
                                            << UserRole::driver << -1 << true << false;
    // An unreadable or incomplete saved user is not restored, but the session data is left in
    // place.
    QTest::newRow("not json") << u"{id:"_s << u"acc"_s << me << false << UserRole::admin << -1 << true << false;
    QTest::newRow("missing email") << uR"({"id":1,"name":"Bia","role":"admin"})"_s << u"acc"_s << me << false
                                   << UserRole::admin << -1 << true << false;
    // A locked, declining or too slow store says nothing about the session: all of it stays.
    QTest::newRow("credential store unavailable")
        << admin << u"acc"_s << me << false << UserRole::admin << -1 << true << true;
    QTest::newRow("driver, credential store unavailable")
        << driverNoId << u"acc"_s << me << false << UserRole::driver << -1 << true << true;
}

void TestAuthService::loadSaved()
{
    QFETCH(QString, savedUser);
    QFETCH(QString, token);
    QFETCH(ScriptedAnswer, driversMe);
    QFETCH(bool, restored);
    QFETCH(UserRole, role);
    QFETCH(int, driverId);
    QFETCH(bool, sessionKept);
    QFETCH(bool, storeUnavailable);

    Fixture f;
    // When set, reads from the credential store fail.
    f.credentials.unavailable = storeUnavailable;
    f.server.on("GET", "/api/drivers/me", driversMe);
    if (!savedUser.isNull())
        f.preferences.values.insert(AuthService::kUserKey, savedUser);
    if (!token.isNull())
        f.credentials.values.insert(AuthService::kTokenKey, token);
    // A refresh token is always present, so whether it survives shows whether loadSaved cleared
    // the session.
    f.credentials.values.insert(AuthService::kRefreshTokenKey, u"ref"_s);

    const std::optional<AppUser> user = runTask(f.auth.loadSaved());
    QCOMPARE(user.has_value(), restored);
    // With nothing saved the start-up does not wait on the credential store at all.
    if (savedUser.isNull())
        QVERIFY(f.credentials.log.isEmpty());
    if (restored) {
        QCOMPARE(user->role(), role);
        QCOMPARE(user->driverId(), driverId < 0 ? std::nullopt : std::optional<int>(driverId));
        QCOMPARE(f.api.token(), std::optional<QString>(token));
        // The record written back equals the returned user, so a driver id fetched from the server
        // is kept in storage.
        const AppUser stored =
            AppUser::fromSavedJson(Json::parse(toStdString(f.preferences.getString(AuthService::kUserKey).value())));
        QCOMPARE(stored, *user);
        // Only a driver causes a request, and it carries the restored token; other roles cause no
        // traffic.
        if (role == UserRole::driver)
            QCOMPARE(f.server.requests().first().header("Authorization"), QByteArray("Bearer acc"));
        else
            QVERIFY(f.server.requests().isEmpty());
    }
    QCOMPARE(f.credentials.values.contains(AuthService::kRefreshTokenKey), sessionKept);
    if (sessionKept) {
        QCOMPARE(f.preferences.values.contains(AuthService::kUserKey), !savedUser.isNull());
        QCOMPARE(f.credentials.values.contains(AuthService::kTokenKey), !token.isNull());
        // The credential store's log may contain no removal while the session is kept.
        QVERIFY(!f.credentials.log.join(u'\n').contains(u"remove"_s));
    }
    // A failed store read applies no token and sends nothing to the server.
    if (storeUnavailable) {
        QVERIFY(!f.api.token().has_value());
        QVERIFY(f.server.requests().isEmpty());
    }
    if (!sessionKept) {
        QVERIFY(f.preferences.values.isEmpty());
        QVERIFY(f.credentials.values.isEmpty());
        QVERIFY(!f.api.token().has_value());
    }
}

// savedEmail depends only on the saved user record. Unreadable or incomplete records offer no
// email.
void TestAuthService::savedEmail_data()
{
    QTest::addColumn<QString>("savedUser"); // null: none saved
    QTest::addColumn<QString>("email");     // null: none offered
    QTest::newRow("nothing saved") << QString() << QString();
    QTest::newRow("saved user")
        << uR"({"id":1,"name":"Bia","email":"b@x","role":"admin","driverId":null})"_s << u"b@x"_s;
    QTest::newRow("not json") << u"{id:"_s << QString();
    QTest::newRow("missing email") << uR"({"id":1,"name":"Bia","role":"admin"})"_s << QString();
}

void TestAuthService::savedEmail()
{
    QFETCH(QString, savedUser);
    QFETCH(QString, email);
    Fixture f;
    if (!savedUser.isNull())
        f.preferences.values.insert(AuthService::kUserKey, savedUser);
    QCOMPARE(f.auth.savedEmail(), email.isNull() ? std::nullopt : std::optional<QString>(email));
}

void TestAuthService::logoutClearsSession()
{
    Fixture f;
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(200, kDriverAnswer));
    f.server.on("GET", "/api/trips", ScriptedAnswer::json(200, "[]"));
    runTask(f.auth.login(u"ana@pm.gov"_s, u"pw"_s));

    runTask(f.auth.logout());
    QVERIFY(!f.api.token().has_value());
    QVERIFY(f.credentials.values.isEmpty());
    QVERIFY(f.preferences.values.isEmpty());
    const int before = f.server.requests().size();

    // After logout the next request goes out without an Authorization header, so ApiService holds
    // no token.
    runTask(f.api.get(u"/api/trips"_s));
    QCOMPARE(f.server.requests().size(), before + 1);
    QVERIFY(!f.server.requests().last().hasHeader("Authorization"));
}

void TestAuthService::logoutEndsTheServerSession_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // The rows cover success, refusal, no answer in time and a dropped connection; the local
    // session must end in each case.
    QTest::newRow("server ends it") << ScriptedAnswer::empty(204);
    QTest::newRow("server refuses") << ScriptedAnswer::json(500, "{}");
    QTest::newRow("no answer in time") << ScriptedAnswer::empty(204).withDelay(10000ms);
    QTest::newRow("connection dropped") << ScriptedAnswer::dropped();
}

void TestAuthService::logoutEndsTheServerSession()
{
    QFETCH(ScriptedAnswer, answer);
    Fixture f;
    // A 30 s limit puts the unanswered request's own timeout far beyond the 8 s bound checked
    // below. Passing therefore shows that logout does not wait for the server.
    f.api.setRequestTimeout(30000ms);
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(200, kDriverAnswer));
    f.server.on("POST", "/api/auth/logout", answer);
    runTask(f.auth.login(u"ana@pm.gov"_s, u"pw"_s));

    QElapsedTimer elapsed;
    elapsed.start();
    runTask(f.auth.logout());
    // Well before the unanswered request's own limit: the sign-out does not hang on the server.
    QVERIFY(elapsed.elapsed() < 8000);
    // Qt's network access sends a request once more when a kept connection closes unanswered.
    const auto sent = f.server.requests("POST", "/api/auth/logout");
    // Because of that resend, the test expects at least one logout request, not exactly one.
    QVERIFY(!sent.isEmpty());
    for (const RecordedRequest& r : sent) {
        // Logout sends the refresh token captured from the sign-in, with no Authorization header.
        QCOMPARE(r.body, QByteArray(R"({"refreshToken":"ref-1"})"));
        QVERIFY(!r.hasHeader("Authorization"));
    }
    QVERIFY(!f.api.token().has_value());
    QVERIFY(f.credentials.values.isEmpty());
    QVERIFY(f.preferences.values.isEmpty());
    // A failed logout request, even a 500, must not start a refresh.
    QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);
    // The request left behind runs to its end before the fixture goes.
    QTest::qWait(int(std::max<qint64>(0, answer.delay.count() + 1000 - elapsed.elapsed())));
}

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
