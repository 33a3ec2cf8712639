/*
 * Tests what the server refuses from a request's head alone, and its health answer, by speaking
 * raw HTTP over a QTcpSocket to a TestServer running in the test's own thread. init creates a
 * fresh server for each test function and cleanup destroys it. answersIn picks complete responses
 * out of the bytes received so far, and exchange feeds it by sending requests one at a time on a
 * single connection. Checks cover the status of every answer, the JSON message of the last one,
 * that the server still answers afterwards, and that no files were stored.
 */
#include "test_server.h"

#include <QSqlDatabase>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

using namespace veloma::server;
using namespace veloma::server::test;

// What the server refuses at the door, from a request's head alone, and its health answer.
class TstServerLimits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> s;

    struct Answer
    {
        int status = 0;
        QByteArray body;
    };

    // The answers complete in `in`, in order.
    static QList<Answer> answersIn(const QByteArray& in)
    {
        // Parsing restarts at the front on every call, so callers can simply append bytes and call
        // again.
        QList<Answer> out;
        qsizetype pos = 0;
        while (true) {
            const qsizetype headEnd = in.indexOf("\r\n\r\n", pos);
            if (headEnd < 0)
                return out;
            const QList<QByteArray> lines = in.mid(pos, headEnd - pos).split('\n');
            // A head with no Content-Length counts as an empty body.
            qint64 length = 0;
            for (const QByteArray& line : lines) {
                // Lines still end in '\r' after splitting on '\n'; trimmed drops it, and 15 is the
                // length of "content-length:".
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // A partly received body stops the scan, leaving only fully received answers.
            if (in.size() < headEnd + 4 + length)
                return out;
            // The status is the second space-separated word of the first line: "HTTP/1.1 413
            // Payload Too Large" gives 413.
            out.append({lines.value(0).split(' ').value(1).toInt(), in.mid(headEnd + 4, length)});
            pos = headEnd + 4 + length;
        }
    }

    // On one connection, writes each request once the previous one is answered, and reads until
    // every request is answered or the server has closed the connection. The server runs in this
    // thread: the waits run its events.
    QList<Answer> exchange(const QList<QByteArray>& requests)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(s->baseUrl()).port()));
        // An empty list on a failed connect makes the caller's comparison fail.
        if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 30000))
            return {};
        QByteArray in;
        for (qsizetype i = 0; i < requests.size() && socket.state() == QAbstractSocket::ConnectedState; ++i) {
            socket.write(requests.at(i));
            // Waiting runs the event loop, which is what lets the in-thread server answer; it ends
            // once i+1 answers are complete or the connection drops, and a timeout just moves on.
            QTest::qWaitFor(
                [&] {
                    in += socket.readAll();
                    return answersIn(in).size() > i || socket.state() != QAbstractSocket::ConnectedState;
                },
                60000);
        }
        in += socket.readAll();
        return answersIn(in);
    }

private Q_SLOTS:
    void init() { s = std::make_unique<TestServer>(); }
    void cleanup() { s.reset(); }

    // Each request announces a body and sends at most a few bytes of it: a refusal can only come
    // from the head, and the answer comes without the server waiting for the rest.
    void bodiesOverTheLimitAreRefusedFromTheHead_data()
    {
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("message");   // of the last answer
        const QByteArray upload = "POST /api/upload HTTP/1.1\r\nHost: t\r\nContent-Type: multipart/form-data; boundary=b\r\n";
        QTest::newRow("upload announced past the limit")
            << QList<QByteArray>{upload + "Content-Length: 1000000000\r\n\r\n--b\r\n"} << QList<int>{413} << "Arquivo maior que 10 MB";
        // One byte past 10 MiB plus 64 KiB: 10485760 + 65536 + 1 = 10551297.
        QTest::newRow("upload announced just past the limit and its multipart margin")
            << QList<QByteArray>{upload + "Content-Length: " + QByteArray::number(10 * 1024 * 1024 + 64 * 1024 + 1) + "\r\n\r\n--b"}
            << QList<int>{413} << "Arquivo maior que 10 MB";
        // One byte past 1 MiB: 1048576 + 1 = 1048577.
        QTest::newRow("JSON body announced past its limit")
            << QList<QByteArray>{"POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: 1048577\r\n\r\n{"}
            << QList<int>{413} << "Corpo da requisicao muito grande";
        // Multipart on a route other than upload is held to the JSON limit, so a 2 MiB
        // announcement gets 413 before the 415 of the next row; that row's mixed case also shows
        // the content type is matched regardless of case.
        QTest::newRow("multipart label on another route: the JSON limit")
            << QList<QByteArray>{"POST /api/trips/1/tracking/point HTTP/1.1\r\nHost: t\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                 "Content-Length: 2097152\r\n\r\n{"}
            << QList<int>{413} << "Corpo da requisicao muito grande";
        QTest::newRow("multipart label on another route: refused")
            << QList<QByteArray>{"POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: Multipart/Form-Data; boundary=b\r\n"
                                 "Content-Length: 2\r\n\r\n{}"}
            << QList<int>{415} << "Formulario multipart aceito apenas em /api/upload";
        QTest::newRow("body without a length")
            << QList<QByteArray>{"POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n{"}
            << QList<int>{411} << "Envie o corpo da requisicao com Content-Length";
        // 70 KiB of header with no blank line: the 431 must come without the head ever ending.
        QTest::newRow("head that never ends")
            << QList<QByteArray>{QByteArray("GET /api/vehicles HTTP/1.1\r\nX-Filler: ") + QByteArray(70 * 1024, 'a')}
            << QList<int>{431} << "Cabecalhos da requisicao muito grandes";
        // A small JSON body without a token passes the size checks and gets the API's 401.
        const QByteArray small = "POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
        QTest::newRow("JSON body within its limit reaches the API")
            << QList<QByteArray>{small} << QList<int>{401} << "Token de acesso ausente. Entre novamente.";
        QTest::newRow("each request on a kept connection is looked at")
            << QList<QByteArray>{small, small, upload + "Content-Length: 1000000000\r\n\r\n--b\r\n"}
            << QList<int>{401, 401, 413} << "Arquivo maior que 10 MB";
    }
    void bodiesOverTheLimitAreRefusedFromTheHead()
    {
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QList<int>, statuses);
        QFETCH(QString, message);
        const QList<Answer> answers = exchange(requests);
        QList<int> got;
        for (const Answer& a : answers)
            got.append(a.status);
        QCOMPARE(got, statuses);
        // Parses without exceptions, so a non-JSON body fails the is_object check and gets
        // printed.
        const Json body = Json::parse(answers.last().body.constBegin(), answers.last().body.constEnd(), nullptr, false);
        QVERIFY2(body.is_object() && body["message"].is_string(), answers.last().body.constData());
        QCOMPARE(qstr(body["message"].get<std::string>()), message);
        // The server goes on serving.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles"), QString()).status, 401);
        // Refused uploads leave the files count at zero.
        QCOMPARE(s->count(QStringLiteral("files")), 0);
    }

    // Heads and bodies split across reads (cut inside the head's end too) are followed all the same.
    void requestsArrivingInPiecesAreFollowed()
    {
        const QByteArray small = "POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
        const QByteArray big = "POST /api/trips HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: 5000000\r\n\r\n";
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(s->baseUrl()).port()));
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 30000));
        const QByteArray stream = small + small + big;
        qsizetype from = 0;
        // Cuts fall inside the first head, inside the first head's closing "\r\n\r\n", one byte
        // into the second request, before its last body byte, inside the big head, inside that
        // head's closing "\r\n\r\n", and at the end.
        for (const qsizetype cut : {qsizetype(40), small.size() - 3, small.size() + 1, 2 * small.size() - 1,
                                    2 * small.size() + 50, stream.size() - 2, stream.size()}) {
            socket.write(stream.mid(from, cut - from));
            socket.flush();
            from = cut;
            QTest::qWait(20);   // lets the pieces arrive apart; the outcome does not depend on it
        }
        QByteArray in;
        QTest::qWaitFor([&] {
            in += socket.readAll();
            return answersIn(in).size() >= 3 || socket.state() != QAbstractSocket::ConnectedState;
        }, 60000);
        in += socket.readAll();
        QList<int> got;
        for (const Answer& a : answersIn(in))
            got.append(a.status);
        // The big request announces 5000000 bytes and sends none, so its 413 can come only from
        // the head.
        QCOMPARE(got, (QList<int>{401, 401, 413}));
    }

    void healthAnswersWhetherTheDatabaseAnswers()
    {
        const Reply ok = s->get(QStringLiteral("/healthz"), QString());
        QCOMPARE(ok.status, 200);
        QVERIFY2(ok.json == Json({{"status", "ok"}}), ok.body.constData());

        // The server runs in this process, so its Qt SQL connections are visible here; passing
        // false keeps closed ones from reopening.
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(QLatin1String("veloma-server-")))
                QSqlDatabase::database(name, false).close();
        }
        const Reply down = s->get(QStringLiteral("/healthz"), QString());
        QCOMPARE(down.status, 503);
        QVERIFY2(down.json["status"] == "unavailable", down.body.constData());
    }
};

QTEST_GUILESS_MAIN(TstServerLimits)
#include "tst_server_limits.moc"
