/*
 * Relays HTTP one exchange per connection on a free loopback port. Each accepted client socket
 * buffers bytes until completeLength sees a full request. choose then draws one fault from a
 * seeded generator and counts it. The proxy then either aborts the client, answers 502 or 503
 * itself, or forwards over a new upstream socket. Forwarding rewrites the Connection header of
 * both request and answer to close. DropAfter and Delay act once the upstream answer is complete.
 * Until setEnabled(true), every request passes.
 */
#pragma once

// A loopback HTTP proxy in front of a server that, at a seeded rate, misbehaves the way a mobile
// network and an overloaded front end do: it drops the connection before the request reaches the
// server, drops it after the server has handled the request (the answer is lost), holds the answer
// past the client's time limit, or answers 502/503 itself. One request per connection (it asks both
// sides to close), bodies by Content-Length.
//
//     FaultyProxy proxy(serverUrl, /*seed*/ 7, /*rate*/ 0.3);
//     proxy.listen();  ... client on proxy.baseUrl() ...  proxy.counts()

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

class FaultyProxy : public QObject
{
public:
    // None counts requests that passed; the five faults after it have the values 1 to 5, which
    // choose relies on.
    enum class Fault { None, DropBefore, DropAfter, Delay, BadGateway, Unavailable };

    // delayMs is how long a Delay fault holds the answer; the same seed and rate give the same
    // sequence of faults for the same order of requests.
    FaultyProxy(const QString& upstream, quint32 seed, double rate, int delayMs)
        : m_upstream(upstream), m_random(seed), m_rate(rate), m_delayMs(delayMs)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket* client = m_server.nextPendingConnection())
                accept(client);
        });
    }

    // Port 0 lets the system choose a free port, which baseUrl reads back after listen.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Faults only while enabled (sign-in and checks go through untouched).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const QHash<Fault, int>& counts() const { return m_counts; }
    int requests() const { return m_requests; }

    static QString name(Fault f)
    {
        switch (f) {
        case Fault::None: return QStringLiteral("passed");
        case Fault::DropBefore: return QStringLiteral("dropped before the server");
        case Fault::DropAfter: return QStringLiteral("dropped after the server");
        case Fault::Delay: return QStringLiteral("held past the time limit");
        case Fault::BadGateway: return QStringLiteral("502");
        case Fault::Unavailable: return QStringLiteral("503");
        }
        return {};
    }

private:
    // Length of a complete HTTP message at the start of data (headers and Content-Length body), or -1.
    static qsizetype completeLength(const QByteArray& data)
    {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return -1;
        // A missing Content-Length means an empty body, so chunked bodies are not waited for.
        // Example: with the blank line starting at byte 120 and Content-Length: 30, the message is
        // complete once 154 bytes are buffered (120 + 4 + 30).
        qsizetype length = 0;
        for (const QByteArray& line : data.left(end).split('\n')) {
            const QByteArray l = line.trimmed();
            // Header names are compared in lower case; mid(15) skips the 15 characters of
            // "content-length:".
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
        }
        return data.size() >= end + 4 + length ? end + 4 + length : -1;
    }

    // The message with its Connection header replaced by "close".
    static QByteArray closing(const QByteArray& message)
    {
        // Callers pass only messages that completeLength accepted, so the blank line is always
        // present.
        const qsizetype end = message.indexOf("\r\n\r\n");
        QList<QByteArray> lines = message.left(end).split('\n');
        QByteArray head;
        for (const QByteArray& line : lines) {
            if (line.trimmed().toLower().startsWith("connection:"))
                continue;
            // The lines were split on \n, so each kept line loses its trailing \r and gets CRLF
            // back.
            head += line.endsWith('\r') ? line.chopped(1) : line;
            head += "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        // Everything after the blank line, the body, is kept byte for byte.
        return head + message.mid(end + 4);
    }

    Fault choose()
    {
        // Example with rate 0.3: a draw of 0.25 picks a fault and a draw of 0.4 passes; bounded(5)
        // gives 0 to 4, shifted to DropBefore through Unavailable.
        if (!m_enabled || m_random.generateDouble() >= m_rate)
            return Fault::None;
        return Fault(1 + m_random.bounded(5));
    }

    void accept(QTcpSocket* client)
    {
        // Shared with the readyRead lambda, which keeps the per-connection buffer alive as long as
        // the connection lasts.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
            buffer->append(client->readAll());
            const qsizetype length = completeLength(*buffer);
            if (length < 0)
                return;
            // Reading stops after the first full request; anything more on this connection is
            // ignored.
            QObject::disconnect(client, &QTcpSocket::readyRead, this, nullptr);
            ++m_requests;
            const Fault fault = choose();
            // Each request, faulted or not, is counted under exactly one key.
            ++m_counts[fault];
            switch (fault) {
            case Fault::DropBefore:
                client->abort();
                return;
            case Fault::BadGateway:
            case Fault::Unavailable:
                client->write(fault == Fault::BadGateway
                                  ? "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                  : "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                client->disconnectFromHost();
                return;
            default:
                // Only the complete request is forwarded; DropAfter and Delay act later, once the
                // answer has arrived.
                forward(client, closing(buffer->left(length)), fault);
            }
        });
    }

    void forward(QTcpSocket* client, const QByteArray& request, Fault fault)
    {
        const QUrl url(m_upstream);
        auto* upstream = new QTcpSocket(this);
        auto answer = std::make_shared<QByteArray>();
        // The client can disconnect and be deleted before the server answers; the guard then reads
        // as null.
        QPointer<QTcpSocket> guardedClient(client);
        auto finish = [this, upstream, answer, guardedClient, fault] {
            // The upstream socket is released on every path through finish, whether or not the
            // client is still there.
            upstream->deleteLater();
            if (!guardedClient)
                return;
            QTcpSocket* c = guardedClient;
            if (fault == Fault::DropAfter) {
                c->abort();
                return;
            }
            const QByteArray response = closing(*answer);
            // Delay holds the write for delayMs, and zero still defers it to the event loop; the
            // timer's context is the client, so a client deleted in the meantime cancels it.
            QTimer::singleShot(fault == Fault::Delay ? m_delayMs : 0, c, [c, response] {
                c->write(response);
                c->disconnectFromHost();
            });
        };
        QObject::connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer, finish] {
            answer->append(upstream->readAll());
            if (completeLength(*answer) >= 0) {
                // Disconnecting every upstream slot keeps later data or a closing error from
                // running the handlers again.
                QObject::disconnect(upstream, nullptr, nullptr, nullptr);
                finish();
            }
        });
        // A failed upstream connection aborts the client, which sees it as a dropped connection.
        QObject::connect(upstream, &QTcpSocket::errorOccurred, upstream, [upstream, guardedClient] {
            upstream->deleteLater();
            if (guardedClient)
                guardedClient->abort();
        });
        // Connects to the host and port of the upstream URL; the request is written from the
        // connected handler.
        upstream->connectToHost(url.host(), quint16(url.port()));
    }

    QTcpServer m_server;
    QString m_upstream;
    QRandomGenerator m_random;
    double m_rate;
    int m_delayMs;
    bool m_enabled = false;
    int m_requests = 0;
    QHash<Fault, int> m_counts;
};
