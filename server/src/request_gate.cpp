#include "request_gate.h"

#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>

namespace veloma::server {

namespace {

constexpr int kLingerMs = 5000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
    }
}

// Follows the byte stream of one connection request by request. It sees every byte before the HTTP
// server reads it: its first readyRead handler is connected before the server's, and a second one,
// connected after the server's, notes what the server left unread.
class ConnectionWatch : public QObject
{
public:
    ConnectionWatch(QTcpSocket* socket, const RequestGate::Limits& limits, RequestGate::RefusalLog log)
        : QObject(socket), m_socket(socket), m_limits(limits), m_log(std::move(log))
    {
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionWatch::beforeServer);
    }

    QTcpSocket* socket() const { return m_socket; }

    bool taken = false;
    bool armed = false;

    void arm()
    {
        armed = true;
        connect(m_socket, &QTcpSocket::readyRead, this, &ConnectionWatch::afterServer);
    }

private:
    void beforeServer()
    {
        if (m_refused) {
            m_socket->readAll();
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        if (available <= m_examined) {
            m_examined = available;
            return;
        }
        const QByteArray fresh = m_socket->peek(available).mid(m_examined);
        m_examined = available;
        scan(fresh);
    }

    void afterServer() { m_examined = m_refused ? 0 : m_socket->bytesAvailable(); }

    void scan(const QByteArray& data)
    {
        qsizetype pos = 0;
        while (pos < data.size() && !m_refused) {
            if (m_bodyLeft > 0) {
                const qint64 skip = std::min<qint64>(m_bodyLeft, data.size() - pos);
                m_bodyLeft -= skip;
                pos += qsizetype(skip);
                continue;
            }
            const qsizetype from = std::max<qsizetype>(0, m_head.size() - 3);
            m_head += data.mid(pos);
            pos = data.size();
            const qsizetype end = m_head.indexOf("\r\n\r\n", from);
            if (end < 0) {
                if (m_head.size() > m_limits.headBytes)
                    refuse(431, QStringLiteral("Cabecalhos da requisicao muito grandes"));
                return;
            }
            const QByteArray rest = m_head.mid(end + 4);
            const QByteArray head = m_head.left(end);
            m_head.clear();
            examineHead(head);
            // What follows the head is this request's body, then the next request.
            if (!m_refused && !rest.isEmpty())
                scan(rest);
            return;
        }
    }

    void examineHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        m_requestLine = lines.value(0).trimmed();
        QByteArray contentType;
        qint64 length = 0;
        bool haveLength = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 n = value.toLongLong(&ok);
                if (!ok || n < 0 || (haveLength && n != length))
                    return refuse(400, QStringLiteral("Content-Length invalido"));
                length = n;
                haveLength = true;
            } else if (name == "transfer-encoding" && value.toLower() != "identity") {
                // A body without a length could only be measured by reading it whole.
                return refuse(411, QStringLiteral("Envie o corpo da requisicao com Content-Length"));
            } else if (name == "content-type") {
                contentType = value.toLower();
            }
        }
        // The upload limit only where uploads go; a multipart label anywhere else buys nothing.
        const QList<QByteArray> requestWords = m_requestLine.split(' ');
        const QString target = QUrl::fromEncoded(requestWords.value(1)).path(QUrl::FullyDecoded);
        if (contentType.startsWith("multipart/") && target == m_limits.uploadPath) {
            if (length > m_limits.multipartBytes)
                return refuse(413, QStringLiteral("Arquivo maior que %1 MB")
                                       .arg(std::max<qint64>(1, (m_limits.multipartBytes - (64 << 10)) >> 20)));
        } else if (length > m_limits.otherBytes) {
            return refuse(413, QStringLiteral("Corpo da requisicao muito grande"));
        }
        m_bodyLeft = length;
    }

    void refuse(int status, const QString& message)
    {
        m_refused = true;
        // Nothing of this connection reaches the HTTP server any more.
        m_socket->readAll();
        const QByteArray body = "{\"message\":\"" + message.toUtf8() + "\",\"status\":" + QByteArray::number(status) + "}";
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
                        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n" + body);
        if (m_log)
            m_log(m_requestLine, status);
        // Closing at once while the client still sends would reset the connection and could lose the
        // answer; so the sending side is shut, what still arrives is read and dropped, for a while.
        QPointer<QTcpSocket> socket(m_socket);
        auto shutWrite = [socket] {
            if (socket && socket->socketDescriptor() >= 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        if (m_socket->bytesToWrite() > 0)
            connect(m_socket, &QTcpSocket::bytesWritten, this, [socket, shutWrite] {
                if (socket && socket->bytesToWrite() == 0)
                    shutWrite();
            });
        else
            shutWrite();
        m_socket->flush();
        QTimer::singleShot(kLingerMs, m_socket, [socket] {
            if (socket)
                socket->abort();
        });
    }

    QTcpSocket* m_socket;
    const RequestGate::Limits m_limits;
    const RequestGate::RefusalLog m_log;
    QByteArray m_head;
    QByteArray m_requestLine;
    qint64 m_bodyLeft = 0;
    qint64 m_examined = 0;
    bool m_refused = false;
};

} // namespace

RequestGate::RequestGate(Limits limits, RefusalLog log, QObject* parent)
    : QTcpServer(parent), m_limits(limits), m_log(std::move(log))
{
}

void RequestGate::incomingConnection(qintptr handle)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    m_unarmed.append(new ConnectionWatch(socket, m_limits, m_log));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    addPendingConnection(socket);
}

QTcpSocket* RequestGate::nextPendingConnection()
{
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    for (const QPointer<QObject>& object : std::as_const(m_unarmed)) {
        auto* watch = static_cast<ConnectionWatch*>(object.data());
        if (watch && watch->socket() == socket)
            watch->taken = true;
    }
    return socket;
}

void RequestGate::watchAfterBind()
{
    // The HTTP server takes a new socket (and connects its readyRead handler) from a handler of
    // one of these signals; these connections are made after its own, so they run after it.
    connect(this, &QTcpServer::pendingConnectionAvailable, this, &RequestGate::armTakenConnections);
    connect(this, &QTcpServer::newConnection, this, &RequestGate::armTakenConnections);
}

void RequestGate::armTakenConnections()
{
    m_unarmed.removeIf([](const QPointer<QObject>& object) {
        auto* watch = static_cast<ConnectionWatch*>(object.data());
        if (!watch)
            return true;
        if (!watch->taken)
            return false;
        watch->arm();
        return true;
    });
}

} // namespace veloma::server
