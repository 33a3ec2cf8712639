/*
 * Drives ApiService against a ScriptedServer on loopback and checks, through the requests the
 * server records or the ApiException thrown, how each operation builds headers, reads error,
 * empty, malformed and non-UTF-8 bodies, repeats once after the unauthorized callback, keeps
 * idempotency keys, limits plain http and redirects, uploads files and resolves file references.
 * Each test builds a fresh Fixture, scripts answers with server.on before calling the API, and
 * runs the returned task to completion with runTask. A list of scripted answers is served in
 * order, so a refusal followed by a success models a repeat after refresh.
 */
#include "data/api_service.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Members are built in declaration order, so network and server exist before api takes the
// network's address and the server's base URL. The 3 s timeout set in the constructor bounds every
// test; lostConnection lowers it to 150 ms.
struct Fixture
{
    QNetworkAccessManager network;
    ScriptedServer server;
    ApiService api{&network, server.baseUrl()};
    Fixture() { api.setRequestTimeout(3000ms); }
};

// Wraps a ready value in a QCoro task so unauthorized callbacks, which must return Task<bool>, can
// report success or failure without awaiting anything.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

} // namespace

// Each X_data and X pair is a Qt data-driven test: the _data slot adds columns and named rows, and
// QFETCH in the test slot reads the current row's values.
class TestApiService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headersPerOperation_data();
    void headersPerOperation();
    void errorBodies_data();
    void errorBodies();
    void emptyBodiesGiveNone_data();
    void emptyBodiesGiveNone();
    void emptyGetBodyIsFormatError();
    void deeplyNestedAnswerIsFormatError();
    void bodyIsUtf8WhateverTheCharset();
    void malformedUtf8IsReadWithReplacements();
    void repeatAfterRefreshCarriesNewToken_data();
    void repeatAfterRefreshCarriesNewToken();
    void refreshPathNeverRefreshes();
    void failedRefreshReportsFirstAnswer();
    void secondAnswerIsFinal();
    void tokenRenewedMeanwhileRepeatsWithoutRefresh();
    void signInAnswered401AsksForRefresh();
    void idempotencyKeyOnBothAttempts();
    void lostConnection_data();
    void lostConnection();
    void plainHttpOnlyToLoopback_data();
    void plainHttpOnlyToLoopback();
    void redirectsStayOnOrigin_data();
    void redirectsStayOnOrigin();
    void upload();
    void uploadAnswerWithoutTextUrl_data();
    void uploadAnswerWithoutTextUrl();
    void uploadRepeatsAfterRefresh();
    void resolveFileUrl_data();
    void resolveFileUrl();
};

// In these rows Authorization is expected only when a token is set and the path is neither sign-in
// nor refresh, so those two auth calls never carry the bearer token. Content-Type JSON follows
// whether the method sends a body (POST and PUT), not whether a token exists.
void TestApiService::headersPerOperation_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("expectAuth");
    QTest::addColumn<bool>("expectJsonType");

    QTest::newRow("get") << QByteArray("GET") << u"/api/vehicles"_s << true << true << false;
    QTest::newRow("get without token") << QByteArray("GET") << u"/api/vehicles"_s << false << false << false;
    QTest::newRow("post") << QByteArray("POST") << u"/api/trips"_s << true << true << true;
    QTest::newRow("post sign-in") << QByteArray("POST") << u"/api/auth/login"_s << true << false << true;
    QTest::newRow("post refresh") << QByteArray("POST") << u"/api/auth/refresh"_s << true << false << true;
    QTest::newRow("put") << QByteArray("PUT") << u"/api/vehicles/3"_s << true << true << true;
    QTest::newRow("delete") << QByteArray("DELETE") << u"/api/vehicles/3"_s << true << true << false;
}

void TestApiService::headersPerOperation()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, withToken);
    QFETCH(bool, expectAuth);
    QFETCH(bool, expectJsonType);

    Fixture f;
    if (withToken)
        f.api.setToken(QStringLiteral("tok-1"));
    // The reply body does not matter here; only the outgoing request is inspected.
    f.server.on(method, path, ScriptedAnswer::json(200, "{\"ok\":true}"));
    // Serialised compactly, this object must arrive as {"a":1} with no spaces, as the body check
    // below expects.
    Json body = {{"a", 1}};
    if (method == "GET")
        runTask(f.api.get(path));
    else if (method == "POST")
        runTask(f.api.post(path, body));
    else if (method == "PUT")
        runTask(f.api.put(path, body));
    else
        runTask(f.api.del(path));

    // Exactly one recorded request shows there was no repeat or extra call.
    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest r = f.server.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.header("Accept"), QByteArray("application/json"));
    QCOMPARE(r.header("Authorization"), expectAuth ? QByteArray("Bearer tok-1") : QByteArray());
    // Comparing the equality to the flag checks presence and absence alike: GET and DELETE must
    // not send a JSON Content-Type.
    QCOMPARE(r.header("Content-Type") == "application/json", expectJsonType);
    if (expectJsonType)
        QCOMPARE(r.body, QByteArray("{\"a\":1}"));
}

// Rows trace how the message is chosen: a text "message" wins; a null or absent message lets a
// text "error" through; anything else falls back to "Erro <status>". E.g. status 422 with message
// 12 gives "Erro 422" even though error holds text, and an empty, plain-text or array body also
// falls back.
void TestApiService::errorBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    QTest::newRow("message") << 400 << QByteArray(R"({"message":"Placa ja cadastrada","error":"x"})")
                             << u"Placa ja cadastrada"_s;
    QTest::newRow("message null, error text") << 409 << QByteArray(R"({"message":null,"error":"Conflito"})")
                                              << u"Conflito"_s;
    QTest::newRow("only error") << 500 << QByteArray(R"({"error":"Falha interna"})") << u"Falha interna"_s;
    QTest::newRow("message not text") << 422 << QByteArray(R"({"message":12,"error":"ignored"})") << u"Erro 422"_s;
    QTest::newRow("both null") << 400 << QByteArray(R"({"message":null,"error":null})") << u"Erro 400"_s;
    QTest::newRow("plain text") << 502 << QByteArray("Bad gateway") << u"Erro 502"_s;
    QTest::newRow("json array") << 400 << QByteArray(R"(["message"])") << u"Erro 400"_s;
    QTest::newRow("empty") << 404 << QByteArray() << u"Erro 404"_s;
    QTest::newRow("accented utf-8") << 400 << QByteArray(R"({"message":"Veículo inválido"})")
                                    << QString::fromUtf8("Veículo inválido");
}

// Besides status and message, the row pins the toString format, e.g. ApiException(409): Conflito.
void TestApiService::errorBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    Fixture f;
    f.server.on("GET", "/api/x", ScriptedAnswer::json(status, body));
    try {
        runTask(f.api.get(QStringLiteral("/api/x")));
        // Reached only if get returns normally, so an error answer that does not throw fails the
        // row.
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), status);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.toString(), QStringLiteral("ApiException(%1): %2").arg(status).arg(message));
    }
}

// For the three writing methods both 204 and an empty 200 must give no value rather than an empty
// object.
void TestApiService::emptyBodiesGiveNone_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");

    QTest::newRow("post 204") << QByteArray("POST") << 204;
    QTest::newRow("post 200 empty") << QByteArray("POST") << 200;
    QTest::newRow("put 204") << QByteArray("PUT") << 204;
    QTest::newRow("put 200 empty") << QByteArray("PUT") << 200;
    QTest::newRow("delete 204") << QByteArray("DELETE") << 204;
    QTest::newRow("delete 200 empty") << QByteArray("DELETE") << 200;
}

void TestApiService::emptyBodiesGiveNone()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);

    Fixture f;
    f.server.on(method, "/api/r/1", ScriptedAnswer::empty(status));
    // Starting engaged with an empty object makes the final check prove the call reset it, instead
    // of passing because nothing was assigned.
    std::optional<Json> result = Json::object();
    if (method == "POST")
        result = runTask(f.api.post(QStringLiteral("/api/r/1"), Json::object()));
    else if (method == "PUT")
        result = runTask(f.api.put(QStringLiteral("/api/r/1"), Json::object()));
    else
        result = runTask(f.api.del(QStringLiteral("/api/r/1")));
    QVERIFY(!result.has_value());
}

// get returns a plain Json with no empty alternative, so an empty 200 body is expected to surface
// as Json's parse_error.
void TestApiService::emptyGetBodyIsFormatError()
{
    Fixture f;
    f.server.on("GET", "/api/x", ScriptedAnswer::empty(200));
    QVERIFY_THROWS_EXCEPTION(Json::parse_error, runTask(f.api.get(QStringLiteral("/api/x"))));
}

void TestApiService::deeplyNestedAnswerIsFormatError()
{
    // Deep enough that copying or converting the value afterwards would overflow the stack.
    const int depth = 200000;
    Fixture f;
    // 200000 opening brackets followed by 200000 closing ones; the test expects get to reject the
    // answer with parse_error instead of returning it.
    f.server.on("GET", "/api/x", ScriptedAnswer::json(200, QByteArray(depth, '[') + QByteArray(depth, ']')));
    QVERIFY_THROWS_EXCEPTION(Json::parse_error, runTask(f.api.get(QStringLiteral("/api/x"))));
}

// The header announces ISO-8859-1 while the bytes are UTF-8; the test expects the body read as
// UTF-8 regardless of the charset.
void TestApiService::bodyIsUtf8WhateverTheCharset()
{
    Fixture f;
    f.server.on("GET", "/api/x",
                ScriptedAnswer::json(200, QString::fromUtf8(R"({"name":"São João"})").toUtf8())
                    .withHeader("Content-Type", "application/json; charset=iso-8859-1"));
    const Json j = runTask(f.api.get(QStringLiteral("/api/x?size=10")));
    QCOMPARE(toQString(j["name"].get<std::string>()), QString::fromUtf8("São João"));
    // Also checks that a query string given in the path reaches the server as the query and not as
    // part of the path.
    QCOMPARE(f.server.requests().first().query, QStringLiteral("size=10"));
}

void TestApiService::malformedUtf8IsReadWithReplacements()
{
    Fixture f;
    // The lone byte in the name is not valid UTF-8; the test expects it replaced by U+FFFD while
    // the rest of the object, including n, is still parsed.
    f.server.on("GET", "/api/x", ScriptedAnswer::json(200, QByteArray("{\"name\":\"S\xE3o\",\"n\":1}")));
    const Json j = runTask(f.api.get(QStringLiteral("/api/x")));
    QCOMPARE(toQString(j["name"].get<std::string>()), QStringLiteral("S\uFFFDo"));
    QCOMPARE(j["n"].get<int>(), 1);
}

// Both 401 and 403 count as unauthorized and lead to the callback.
void TestApiService::repeatAfterRefreshCarriesNewToken_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("401") << 401;
    QTest::newRow("403") << 403;
}

void TestApiService::repeatAfterRefreshCarriesNewToken()
{
    QFETCH(int, status);
    Fixture f;
    f.api.setToken(QStringLiteral("old"));
    int calls = 0;
    ApiService* api = &f.api;
    // The callback installs a new token on the service, standing in for a real refresh, and counts
    // how often it runs.
    f.api.setOnUnauthorized([&calls, api]() -> QCoro::Task<bool> {
        ++calls;
        api->setToken(QStringLiteral("new"));
        return answer(true);
    });
    // The refusal then success shows the repeat rebuilds its headers: the second request must
    // carry the token set inside the callback.
    f.server.on("GET", "/api/trips",
                QList<ScriptedAnswer>{ScriptedAnswer::json(status, "{}"), ScriptedAnswer::json(200, "[1,2]")});

    const Json j = runTask(f.api.get(QStringLiteral("/api/trips")));
    QCOMPARE(j.size(), size_t(2));
    QCOMPARE(calls, 1);
    const auto log = f.server.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).header("Authorization"), QByteArray("Bearer old"));
    QCOMPARE(log.at(1).header("Authorization"), QByteArray("Bearer new"));
}

// A 401 on the refresh path itself must reach the caller without calling the callback, so a
// failing refresh cannot start another refresh; the server sees one request.
void TestApiService::refreshPathNeverRefreshes()
{
    Fixture f;
    int calls = 0;
    f.api.setOnUnauthorized([&calls]() -> QCoro::Task<bool> {
        ++calls;
        return answer(true);
    });
    f.server.on("POST", "/api/auth/refresh", ScriptedAnswer::json(401, R"({"message":"Token expirado"})"));
    try {
        runTask(f.api.post(QStringLiteral("/api/auth/refresh"), Json{{"refreshToken", "r"}}));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(e.message(), QStringLiteral("Token expirado"));
    }
    QCOMPARE(calls, 0);
    QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 1);
}

// When the callback answers false, the first 403 and its message reach the caller and no second
// request is sent.
void TestApiService::failedRefreshReportsFirstAnswer()
{
    Fixture f;
    f.api.setOnUnauthorized([]() -> QCoro::Task<bool> { return answer(false); });
    f.server.on("DELETE", "/api/x", ScriptedAnswer::json(403, R"({"message":"Sem permissao"})"));
    try {
        runTask(f.api.del(QStringLiteral("/api/x")));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 403);
        QCOMPARE(e.message(), QStringLiteral("Sem permissao"));
    }
    QCOMPARE(f.server.requests().size(), 1);
}

// With a single scripted answer every request gets 401. The service repeats once after a
// successful callback and then throws the second 401, so the callback runs once and the server
// records two requests.
void TestApiService::secondAnswerIsFinal()
{
    Fixture f;
    int calls = 0;
    f.api.setOnUnauthorized([&calls]() -> QCoro::Task<bool> {
        ++calls;
        return answer(true);
    });
    f.server.on("GET", "/api/x", ScriptedAnswer::json(401, "{}"));
    try {
        runTask(f.api.get(QStringLiteral("/api/x")));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 401);
        QCOMPARE(e.message(), QStringLiteral("Erro 401"));
    }
    QCOMPARE(calls, 1);
    QCOMPARE(f.server.requests().size(), 2);
}

void TestApiService::tokenRenewedMeanwhileRepeatsWithoutRefresh()
{
    Fixture f;
    f.api.setToken(QStringLiteral("old"));
    int calls = 0;
    f.api.setOnUnauthorized([&calls]() -> QCoro::Task<bool> {
        ++calls;
        return answer(true);
    });
    f.server.on("GET", "/api/trips",
                QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(200, "[1]")});

    // The request leaves with the old token; a refresh elsewhere renews it before the 401 is read.
    auto loading = f.api.get(QStringLiteral("/api/trips"));
    // QCoro tasks start running when created, so the first request has already left with the old
    // token; the token is replaced before the 401 is read. The test expects a plain repeat with
    // the current token and no callback.
    f.api.setToken(QStringLiteral("new"));
    const Json j = runTask(std::move(loading));
    QCOMPARE(j.size(), size_t(1));
    QCOMPARE(calls, 0);
    const auto log = f.server.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).header("Authorization"), QByteArray("Bearer old"));
    QCOMPARE(log.at(1).header("Authorization"), QByteArray("Bearer new"));
}

// Sign-in never sends the token, yet a 401 on the login path still calls the callback once; with
// false returned the ApiException reaches the caller.
void TestApiService::signInAnswered401AsksForRefresh()
{
    Fixture f;
    int calls = 0;
    f.api.setOnUnauthorized([&calls]() -> QCoro::Task<bool> {
        ++calls;
        return answer(false);
    });
    f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(401, R"({"message":"Credenciais invalidas"})"));
    QVERIFY_THROWS_EXCEPTION(ApiException, runTask(f.api.post(QStringLiteral("/api/auth/login"), Json::object())));
    QCOMPARE(calls, 1);
}

// The same Idempotency-Key must be on the first attempt and on the repeat after refresh, so the
// server can treat both as one write.
void TestApiService::idempotencyKeyOnBothAttempts()
{
    Fixture f;
    f.api.setOnUnauthorized([]() -> QCoro::Task<bool> { return answer(true); });
    f.server.on("POST", "/api/fuel-records",
                QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(201, R"({"id":7})")});
    RequestOptions options;
    options.idempotencyKey = QStringLiteral("k-123");
    const auto j = runTask(f.api.post(QStringLiteral("/api/fuel-records"), Json::object(), options));
    QCOMPARE((*j)["id"].get<int>(), 7);
    const auto log = f.server.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).header("Idempotency-Key"), QByteArray("k-123"));
    QCOMPARE(log.at(1).header("Idempotency-Key"), QByteArray("k-123"));

    // Empties the recorded requests so first() below reads the post made without options, which
    // must send no Idempotency-Key.
    f.server.clearLog();
    runTask(f.api.post(QStringLiteral("/api/fuel-records"), Json::object()));
    QVERIFY(!f.server.requests().first().hasHeader("Idempotency-Key"));
}

void TestApiService::lostConnection_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("slow answer beyond the limit") << u"slow"_s;
    QTest::newRow("connection dropped") << u"drop"_s;
    QTest::newRow("server gone") << u"closed"_s;
}

// Slow, dropped and closed servers must all map to status 0, a fixed message naming the base URL,
// and a non-empty cause that never contains the bearer token.
void TestApiService::lostConnection()
{
    QFETCH(QString, situation);
    Fixture f;
    f.api.setToken(QStringLiteral("secret-token"));
    // 150 ms against an answer delayed by 3000 ms makes the slow row end by timeout.
    f.api.setRequestTimeout(150ms);
    if (situation == u"slow"_s)
        f.server.on("GET", "/api/x", ScriptedAnswer::json(200, "[]").withDelay(3000ms));
    else if (situation == u"drop"_s)
        f.server.on("GET", "/api/x", ScriptedAnswer::dropped());
    else
        f.server.close();
    // Read before the call so the expected message uses the same base URL string the service
    // reports.
    const QString base = f.api.baseUrl();
    try {
        runTask(f.api.get(QStringLiteral("/api/x")));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 0);
        QCOMPARE(e.message(), QStringLiteral("Nao foi possivel conectar ao servidor em %1.").arg(base));
        QVERIFY(!e.cause().isEmpty());
        QVERIFY(!e.cause().contains(QStringLiteral("secret-token")));
    }
}

void TestApiService::plainHttpOnlyToLoopback_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("loopback address") << u"http://127.0.0.1:%1"_s << true;
    QTest::newRow("localhost") << u"http://localhost:%1"_s << true;
    QTest::newRow("private network") << u"http://192.168.0.10:%1"_s << false;
    QTest::newRow("public host") << u"http://frota.example.org:%1"_s << false;
    QTest::newRow("no scheme check bypass") << u"ftp://127.0.0.1:%1"_s << false;
}

void TestApiService::plainHttpOnlyToLoopback()
{
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    Fixture f;
    f.api.setToken(QStringLiteral("secret-token"));
    // %1 becomes the scripted server's port, so allowed rows reach the same server the fixture
    // listens on.
    f.api.setBaseUrl(base.arg(f.server.port()));
    f.server.on("GET", "/api/x", ScriptedAnswer::json(200, "[]"));
    if (allowed) {
        runTask(f.api.get(QStringLiteral("/api/x")));
        QCOMPARE(f.server.requests().size(), 1);
        return;
    }
    try {
        runTask(f.api.get(QStringLiteral("/api/x")));
        QFAIL("expected ApiException");
    } catch (const ApiException& e) {
        QCOMPARE(e.statusCode(), 0);
        QCOMPARE(e.message(),
                 QStringLiteral("Conexao insegura recusada: o servidor %1 precisa usar https.").arg(f.api.baseUrl()));
    }
    // No recorded request shows the refusal happens before connecting, so the token never leaves
    // the process.
    QVERIFY(f.server.requests().isEmpty());
}

void TestApiService::redirectsStayOnOrigin_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("same origin followed") << true;
    QTest::newRow("other origin refused") << false;
}

// /api/x answers 302 pointing either at the same server or at a second one. The same-origin
// redirect is followed to the "same" body; the other is refused with status 0 and the second
// server records nothing.
void TestApiService::redirectsStayOnOrigin()
{
    QFETCH(bool, sameOrigin);
    Fixture f;
    ScriptedServer other;
    other.on("GET", "/api/y", ScriptedAnswer::json(200, R"({"at":"other"})"));
    f.server.on("GET", "/api/y", ScriptedAnswer::json(200, R"({"at":"same"})"));
    // Absolute Location built from the chosen server's base URL plus /api/y.
    const QByteArray target = (sameOrigin ? f.server.baseUrl() : other.baseUrl()).toUtf8() + "/api/y";
    f.server.on("GET", "/api/x", ScriptedAnswer::empty(302).withHeader("Location", target));
    f.api.setToken(QStringLiteral("tok"));

    if (sameOrigin) {
        const Json j = runTask(f.api.get(QStringLiteral("/api/x")));
        QCOMPARE(j["at"].get<std::string>(), std::string("same"));
    } else {
        try {
            runTask(f.api.get(QStringLiteral("/api/x")));
            QFAIL("expected ApiException");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode(), 0);
        }
        QVERIFY(other.requests().isEmpty());
    }
}

// The upload must be multipart with Authorization but no Accept header, one part named file with
// the given filename and octet-stream type, and the answer's url text returned unchanged.
void TestApiService::upload()
{
    Fixture f;
    f.api.setToken(QStringLiteral("tok"));
    f.server.on("POST", "/api/upload", ScriptedAnswer::json(200, R"({"url":"/files/abc.jpg"})"));
    // The explicit length of 8 keeps the embedded zero byte, so body.contains(bytes) checks the
    // binary content arrives intact.
    const QByteArray bytes("\x89PNG\r\n\x00\x01", 8);
    const QString url = runTask(f.api.uploadFile(bytes, QStringLiteral("odometro.jpg")));
    QCOMPARE(url, QStringLiteral("/files/abc.jpg"));

    const RecordedRequest r = f.server.requests().first();
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
    QVERIFY(!r.hasHeader("Accept"));
    QVERIFY(r.body.contains("name=\"file\"; filename=\"odometro.jpg\""));
    QVERIFY(r.body.contains("Content-Type: application/octet-stream"));
    QVERIFY(r.body.contains(bytes));
}

// Any answer without a text url (a number, a missing key or an array) must raise RecordFormatError
// instead of returning.
void TestApiService::uploadAnswerWithoutTextUrl_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("url number") << QByteArray(R"({"url":5})");
    QTest::newRow("url missing") << QByteArray(R"({"path":"/files/a"})");
    QTest::newRow("array") << QByteArray(R"(["/files/a"])");
}

void TestApiService::uploadAnswerWithoutTextUrl()
{
    QFETCH(QByteArray, body);
    Fixture f;
    f.server.on("POST", "/api/upload", ScriptedAnswer::json(200, body));
    QVERIFY_THROWS_EXCEPTION(RecordFormatError, runTask(f.api.uploadFile(QByteArray("x"), QStringLiteral("a.jpg"))));
}

// On the repeat after refresh the file bytes must be sent again, with the new token.
void TestApiService::uploadRepeatsAfterRefresh()
{
    Fixture f;
    f.api.setToken(QStringLiteral("old"));
    ApiService* api = &f.api;
    f.api.setOnUnauthorized([api]() -> QCoro::Task<bool> {
        api->setToken(QStringLiteral("new"));
        return answer(true);
    });
    f.server.on("POST", "/api/upload",
                QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"),
                                      ScriptedAnswer::json(200, R"({"url":"https://cdn.example.org/a.jpg"})")});
    const QString url = runTask(f.api.uploadFile(QByteArray("abc"), QStringLiteral("a.jpg")));
    QCOMPARE(url, QStringLiteral("https://cdn.example.org/a.jpg"));
    const auto log = f.server.requests();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(1).header("Authorization"), QByteArray("Bearer new"));
    QVERIFY(log.at(1).body.contains("abc"));
}

void TestApiService::resolveFileUrl_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    const QString def = ApiService::defaultBase();
    QTest::newRow("slash, default base") << u"/files/a.jpg"_s << QString() << def + u"/files/a.jpg"_s;
    QTest::newRow("slash, given base") << u"/files/a.jpg"_s << u"http://127.0.0.1:8080"_s
                                       << u"http://127.0.0.1:8080/files/a.jpg"_s;
    QTest::newRow("relative") << u"files/a.jpg"_s << u"http://h"_s << u"files/a.jpg"_s;
    QTest::newRow("https") << u"https://cdn.example.org/a.jpg"_s << u"http://h"_s << u"https://cdn.example.org/a.jpg"_s;
    QTest::newRow("data") << u"data:image/png;base64,AA"_s << QString() << u"data:image/png;base64,AA"_s;
    QTest::newRow("blob") << u"blob:xyz"_s << QString() << u"blob:xyz"_s;
    QTest::newRow("file") << u"file:///tmp/a.jpg"_s << QString() << u"file:///tmp/a.jpg"_s;
}

void TestApiService::resolveFileUrl()
{
    QFETCH(QString, reference);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    // A null QString in the row means no base and becomes nullopt; a non-null string, even an
    // empty one, would be passed on.
    const std::optional<QString> b = base.isNull() ? std::nullopt : std::optional<QString>(base);
    QCOMPARE(ApiService::resolveFileUrl(reference, b), expected);
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough for networking without windows.
QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
