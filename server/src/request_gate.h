#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace veloma::server {

// The listening socket of the HTTP server. Qt's HTTP server reads a whole request body into memory
// before any handler sees the request, so each request's head is looked at here first, as it
// arrives: a body announced larger than allowed (or without a length) is answered at once and the
// connection closed, before the body is sent.
class RequestGate : public QTcpServer
{
public:
    struct Limits
    {
        qint64 multipartBytes = 0;   // multipart/form-data uploads, to uploadPath only
        QString uploadPath;
        qint64 otherBytes = 0;       // every other body (JSON)
        qint64 headBytes = 64 * 1024;
    };
    // Called with the refusal's status for each refused request (for the request log).
    using RefusalLog = std::function<void(const QByteArray& requestLine, int status)>;

    RequestGate(Limits limits, RefusalLog log, QObject* parent = nullptr);

    // To be called once the HTTP server is bound to this gate (see the .cpp for why).
    void watchAfterBind();

    QTcpSocket* nextPendingConnection() override;

protected:
    void incomingConnection(qintptr handle) override;

private:
    void armTakenConnections();
    Limits m_limits;
    RefusalLog m_log;
    QList<QPointer<QObject>> m_unarmed;   // watches whose second handler is not connected yet
};

} // namespace veloma::server
