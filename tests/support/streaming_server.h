#pragma once

// A small HTTP server on 127.0.0.1 for download tests: sends a body in chunks with pauses, with
// or without a Content-Length header (then the end of the body is the end of the connection).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <chrono>

struct StreamedAnswer
{
    int status = 200;
    QByteArray body;
    bool sendLength = true;
    // Bytes per chunk; 0 sends the body at once.
    int chunkSize = 0;
    std::chrono::milliseconds chunkDelay{0};
    // Wait before the status line.
    std::chrono::milliseconds headerDelay{0};
};

class StreamingServer : public QObject
{
    Q_OBJECT
public:
    explicit StreamingServer(QObject* parent = nullptr);
    ~StreamingServer() override;

    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;
    // Answers of a GET path, used in order; the last one repeats.
    void on(const QString& path, QList<StreamedAnswer> answers);
    int count(const QString& path) const { return m_counts.value(path); }

private:
    void onConnection();
    void serve(class QTcpSocket* socket, const QString& path);

    QTcpServer m_server;
    QHash<QString, QList<StreamedAnswer>> m_routes;
    QHash<QString, int> m_counts;
};
