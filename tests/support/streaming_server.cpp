/*
 * Streams scripted HTTP answers on a loopback port for download tests. Each connection keeps its
 * own buffer in a shared pointer captured by its readyRead lambda. Once a header block has
 * arrived, the path with its query cut off goes to serve. serve counts the request, picks an
 * answer and, after headerDelay, writes the head and then the body in timed chunks. A route's
 * answers are used in order with the last repeating, and an unknown path gets an empty 404.
 */
#include "streaming_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

StreamingServer::StreamingServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StreamingServer::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("StreamingServer: cannot listen: %s", qPrintable(m_server.errorString()));
}

StreamingServer::~StreamingServer()
{
    m_server.close();
}

QString StreamingServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void StreamingServer::on(const QString& path, QList<StreamedAnswer> answers)
{
    m_routes[path] = std::move(answers);
}

void StreamingServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Only the request line is used; headers and any body are discarded when the buffer is
            // cleared for a later request.
            if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                return;
            const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            QString path = words.size() > 1 ? QString::fromUtf8(words.at(1)) : QString();
            path = path.section(QLatin1Char('?'), 0, 0);
            serve(socket, path);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void StreamingServer::serve(QTcpSocket* socket, const QString& path)
{
    // Counted before routing, so count() includes requests to unknown paths.
    ++m_counts[path];
    StreamedAnswer answer;
    auto it = m_routes.find(path);
    if (it == m_routes.end() || it->isEmpty()) {
        answer.status = 404;
    } else {
        answer = it->size() > 1 ? it->takeFirst() : it->first();
    }

    QPointer<QTcpSocket> guard(socket);
    auto sendBody = std::make_shared<std::function<void(qsizetype)>>();
    *sendBody = [guard, answer, sendBody](qsizetype offset) {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        // chunkSize 0 sends the whole body in one write; a 10-byte body with chunkSize 4 writes 4,
        // 4 and 2 bytes at offsets 0, 4 and 8, then disconnects.
        const qsizetype step = answer.chunkSize > 0 ? answer.chunkSize : answer.body.size();
        if (offset < answer.body.size()) {
            guard->write(answer.body.mid(offset, step));
            guard->flush();
        }
        const qsizetype next = offset + step;
        if (next >= answer.body.size()) {
            guard->disconnectFromHost();
            return;
        }
        // The timer holds only a weak reference and is bound to the socket, so neither keeps the
        // chain alive.
        std::weak_ptr<std::function<void(qsizetype)>> weak = sendBody;
        QTimer::singleShot(answer.chunkDelay, guard, [weak, next] {
            if (auto f = weak.lock())
                (*f)(next);
        });
    };
    auto start = [guard, answer, sendBody] {
        if (!guard)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
        head += "Content-Type: application/octet-stream\r\n";
        if (answer.sendLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        guard->write(head);
        guard->flush();
        (*sendBody)(0);
    };
    // The chunk chain refers to itself; the socket's end breaks the cycle.
    auto holder = new QObject(socket);
    // The holder is a child of the socket, so its destruction clears the function and releases the
    // lambda's shared pointer to itself.
    connect(holder, &QObject::destroyed, [sendBody]() mutable { *sendBody = nullptr; });
    // The whole answer starts after headerDelay; using the socket as context drops it if the
    // socket is deleted first.
    QTimer::singleShot(answer.headerDelay, socket, start);
}
