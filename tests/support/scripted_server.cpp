/*
 * Serves scripted HTTP/1.1 answers on a loopback port for tests. Each accepted socket gets a byte
 * buffer in m_buffers. onReadyRead gathers bytes until the header block and the Content-Length
 * body are both complete. handle then logs the request, emits requestReceived and picks an answer
 * from the route keyed by upper-cased method and decoded path, or the fallback, and writes it
 * after the summed delay. on and setDelay share one Route per key, so their order does not matter,
 * and close tears down every tracked socket.
 */
#include "scripted_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Only the phrase after the code; a code not listed here gets the word "Status", and the status
// line still carries the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool hasHeaderIn(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The first header whose name matches ignoring case wins, so a repeated header yields its first
// value; an absent one gives an empty array.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    return hasHeaderIn(headers, name);
}

// Port 0 lets the system pick a free port, read back later by baseUrl and port; if listening
// fails, the test run ends at once through qFatal.
ScriptedServer::ScriptedServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("ScriptedServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
}

ScriptedServer::~ScriptedServer()
{
    close();
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

quint16 ScriptedServer::port() const
{
    return m_server.serverPort();
}

// Route key is the upper-cased method, a space and the path as UTF-8, e.g. on("get", "/api/x")
// stores under "GET /api/x"; the path must match exactly.
QByteArray ScriptedServer::key(const QByteArray& method, QAnyStringView path)
{
    return method.toUpper() + ' ' + path.toString().toUtf8();
}

void ScriptedServer::on(const QByteArray& method, QAnyStringView path, ScriptedAnswer answer)
{
    on(method, path, QList<ScriptedAnswer>{std::move(answer)});
}

void ScriptedServer::on(const QByteArray& method, QAnyStringView path, QList<ScriptedAnswer> answers)
{
    // Replaces only the answers, so a delay set earlier for the same key stays in the Route.
    m_routes[key(method, path)].answers = std::move(answers);
}

void ScriptedServer::setDelay(const QByteArray& method, QAnyStringView path, std::chrono::milliseconds delay)
{
    // Creates the Route if it is missing, with no answers, so its requests get the fallback after
    // this delay until on() fills it.
    m_routes[key(method, path)].delay = delay;
}

QList<RecordedRequest> ScriptedServer::requests(const QByteArray& method, QAnyStringView path) const
{
    QList<RecordedRequest> out;
    for (const auto& r : m_log)
        if (r.method.compare(method, Qt::CaseInsensitive) == 0 && r.path == path.toString())
            out << r;
    return out;
}

void ScriptedServer::close()
{
    // m_buffers is emptied before aborting, so onReadyRead finds no buffer for these sockets, and
    // disconnect(this) keeps the disconnected lambda away from m_buffers while abort runs.
    m_server.close();
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket* s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void ScriptedServer::onNewConnection()
{
    // Takes every pending connection, since several may queue before the signal is handled;
    // parenting ties leftover sockets to the server's lifetime.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedServer::onReadyRead(QTcpSocket* socket)
{
    // A socket not in m_buffers was closed or has disconnected; its bytes are ignored.
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    QByteArray& buffer = it.value();
    buffer += socket->readAll();

    // Nothing is parsed until the blank line ending the headers has arrived; partial headers wait
    // in the buffer for the next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting on '\n' and trimming removes each '\r'. The first line is the request line, the
    // rest are headers.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    if (lines.isEmpty())
        return;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // A request line without a target cannot be routed, so the connection is cut without an
    // answer.
    if (requestLine.size() < 2) {
        socket->abort();
        return;
    }

    RecordedRequest request;
    request.method = requestLine.at(0);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // A missing or unparsable Content-Length leaves 0, which means no body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    // The headers are parsed again on each readyRead until the body is complete, e.g.
    // Content-Length 10 with only 6 body bytes keeps waiting.
    if (buffer.size() - bodyStart < contentLength)
        return; // wait for the rest of the body
    request.body = buffer.mid(bodyStart, contentLength);
    // Removes exactly this request's bytes; anything after them stays buffered.
    buffer.remove(0, bodyStart + contentLength);

    const QByteArray target = requestLine.at(1);
    const qsizetype q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    // Routing uses the percent-decoded path, so "/api/a%20b" matches a route "/api/a b", while the
    // query is kept as sent.
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));

    handle(socket, std::move(request));
}

void ScriptedServer::handle(QTcpSocket* socket, RecordedRequest request)
{
    // Logged before any delay or drop, so tests can count requests whose answer is still pending
    // or never comes.
    m_log.append(request);
    Q_EMIT requestReceived(request);

    ScriptedAnswer answer = m_fallback;
    std::chrono::milliseconds delay{0};
    auto route = m_routes.find(key(request.method, request.path));
    if (route != m_routes.end() && !route->answers.isEmpty()) {
        // With several answers the first is consumed and the last is never removed, e.g. [401,
        // 200] answers 401 once and then 200 for every later request.
        answer = route->answers.size() > 1 ? route->answers.takeFirst() : route->answers.first();
        delay = route->delay;
    } else if (route != m_routes.end()) {
        delay = route->delay;
    }
    // Route and answer delays add up: a 500 ms route with a 100 ms answer waits 600 ms.
    delay += answer.delay;

    // The QPointer turns a reply to a deleted socket, or to a peer that already left, into a
    // no-op.
    QPointer<QTcpSocket> guard(socket);
    auto reply = [guard, answer] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        if (answer.drop) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        for (const auto& h : answer.headers)
            out += h.first + ": " + h.second + "\r\n";
        if (!answer.body.isEmpty() && !hasHeaderIn(answer.headers, "Content-Type"))
            out += "Content-Type: application/json\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += answer.body;
        guard->write(out);
        guard->disconnectFromHost();
    };
    // The timer is bound to the socket, so deleting it cancels the reply; a zero delay answers
    // synchronously inside readyRead.
    if (delay.count() > 0)
        QTimer::singleShot(delay, socket, reply);
    else
        reply();
}
