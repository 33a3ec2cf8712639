#pragma once

// An in-process scripted fleet server for tests: a small HTTP/1.1 server on 127.0.0.1 (a free
// port) built on QTcpServer, so that delays and dropped connections are exact.
//
// Usage (inside a test, on the main thread, with QCoro awaits):
//
//     ScriptedServer server;                                   // listening at once
//     ApiService api(&network, server.baseUrl());
//     server.on("GET", "/api/vehicles", ScriptedAnswer::json(200, R"([{"id":1}])"));
//     server.on("POST", "/api/auth/refresh",                   // successive answers differ;
//               {ScriptedAnswer::json(401, "{}"), ScriptedAnswer::json(200, R"({"accessToken":"b"})")});
//     server.setDelay("GET", "/api/slow", 500ms);              // every answer of that route waits
//     server.on("GET", "/api/gone", ScriptedAnswer::dropped()); // connection closed without answering
//     const Json v = runTask(api.get("/api/vehicles"));        // run a task to completion
//     QCOMPARE(server.requests().size(), 1);
//     QCOMPARE(server.requests().first().header("Authorization"), "Bearer t");
//
// Paths may be given as "literals" (QAnyStringView). Routes match method + path; the query is ignored for matching but kept in the log. A route's
// answers are used in order and the last one repeats. A request without a route answers 404
// with {"message":"Rota nao encontrada"}. Every answer closes its connection.

#include <QAnyStringView>
#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

struct ScriptedAnswer
{
    int status = 200;
    QByteArray body;
    // Extra headers; "Content-Type: application/json" is added to a non-empty body unless given here.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Wait before answering (added to the route's delay).
    std::chrono::milliseconds delay{0};
    // Close the connection without answering. Qt's client may send the request once more on a
    // fresh connection before it gives up, so count attempts with a delay beyond the request limit.
    bool drop = false;

    static ScriptedAnswer json(int status, const QByteArray& body)
    {
        ScriptedAnswer a;
        a.status = status;
        a.body = body;
        return a;
    }
    static ScriptedAnswer text(int status, const QByteArray& body)
    {
        ScriptedAnswer a = json(status, body);
        a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")});
        return a;
    }
    static ScriptedAnswer empty(int status = 204)
    {
        ScriptedAnswer a;
        a.status = status;
        return a;
    }
    static ScriptedAnswer dropped()
    {
        ScriptedAnswer a;
        a.drop = true;
        return a;
    }
    ScriptedAnswer withDelay(std::chrono::milliseconds d) const
    {
        ScriptedAnswer a = *this;
        a.delay = d;
        return a;
    }
    ScriptedAnswer withHeader(const QByteArray& name, const QByteArray& value) const
    {
        ScriptedAnswer a = *this;
        a.headers.append({name, value});
        return a;
    }
};

struct RecordedRequest
{
    QByteArray method;
    QString path;  // without the query
    QString query; // without the "?", percent-encoded as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Value of a header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    quint16 port() const;

    // Sets the answers of a route (replacing earlier ones).
    void on(const QByteArray& method, QAnyStringView path, ScriptedAnswer answer);
    void on(const QByteArray& method, QAnyStringView path, QList<ScriptedAnswer> answers);
    // Delay applied to every answer of the route (also to routes set later with on()).
    void setDelay(const QByteArray& method, QAnyStringView path, std::chrono::milliseconds delay);
    // Answer for requests that match no route.
    void setFallback(ScriptedAnswer answer) { m_fallback = std::move(answer); }

    const QList<RecordedRequest>& requests() const { return m_log; }
    // Requests logged for one route.
    QList<RecordedRequest> requests(const QByteArray& method, QAnyStringView path) const;
    int count(const QByteArray& method, QAnyStringView path) const { return requests(method, path).size(); }
    void clearLog() { m_log.clear(); }

    // Stops listening and closes open connections (a server that went away).
    void close();

Q_SIGNALS:
    // A request was read completely and logged (before its answer is sent).
    void requestReceived(const RecordedRequest& request);

private:
    struct Route
    {
        QList<ScriptedAnswer> answers;
        std::chrono::milliseconds delay{0};
    };

    void onNewConnection();
    void onReadyRead(class QTcpSocket* socket);
    void handle(QTcpSocket* socket, RecordedRequest request);
    static QByteArray key(const QByteArray& method, QAnyStringView path);

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<RecordedRequest> m_log;
    ScriptedAnswer m_fallback = ScriptedAnswer::json(404, QByteArrayLiteral("{\"message\":\"Rota nao encontrada\"}"));
};

// Runs a QCoro task to completion inside a local event loop and returns its value (or rethrows its
// exception). QCoro 0.8 has no QCoro::waitFor, so tests use this:
//     const Json j = runTask(api.get("/api/x"));
//     QVERIFY_THROWS_EXCEPTION(ApiException, runTask(api.get("/api/y")));
template<typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    using Stored = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    Stored result{};
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

Q_DECLARE_METATYPE(ScriptedAnswer)
