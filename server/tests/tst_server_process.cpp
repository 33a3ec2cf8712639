#include "test_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The executable: its one start-up line, its answers and a clean stop on SIGTERM.
class TstServerProcess : public QObject
{
    Q_OBJECT

private:
    static QStringList costArgs(const QTemporaryDir& dir)
    {
        return {QStringLiteral("--files"), dir.filePath(QStringLiteral("files")), QStringLiteral("--hash-ops"), QStringLiteral("1"),
                QStringLiteral("--hash-mem-kib"), QStringLiteral("8")};
    }
    static QStringList baseArgs(const QTemporaryDir& dir, const veloma::server::test::ScratchDatabase& db)
    {
        return QStringList{QStringLiteral("--db"), db.location()} + costArgs(dir);
    }

private Q_SLOTS:
    void printsOneLineAnswersAndStopsOnTerm_data()
    {
        QTest::addColumn<bool>("fromSettingsFile");
        QTest::newRow("--db") << false;
        QTest::newRow("db= in the --config file") << true;
    }
    void printsOneLineAnswersAndStopsOnTerm()
    {
        QFETCH(bool, fromSettingsFile);
        QTemporaryDir dir;
        const veloma::server::test::ScratchDatabase db(dir.filePath(QStringLiteral("fleet.db")));
        QStringList args = baseArgs(dir, db);
        if (fromSettingsFile) {
            QSettings ini(dir.filePath(QStringLiteral("server.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("server/db"), db.location());
            ini.sync();
            args = costArgs(dir) << QStringLiteral("--config") << ini.fileName();
        }
        QProcess proc;
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0"));
        QVERIFY(proc.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && proc.waitForReadyRead(60000))
            out += proc.readAllStandardOutput();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$")).match(QString::fromLatin1(out));
        QVERIFY2(m.hasMatch(), out.constData());

        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/vehicles").arg(m.captured(1)))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(60000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QVERIFY(reply->readAll().contains("\"message\""));
        delete reply;

        proc.terminate();
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        QVERIFY(proc.readAllStandardOutput().isEmpty());
    }

    void refusesBadCommandLines_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("demo seed without accounts file") << QStringList{"--seed", "demo"};
        QTest::newRow("unknown seed") << QStringList{"--seed", "tudo", "--config", "x.ini"};
        QTest::newRow("bad listen") << QStringList{"--listen", "127.0.0.1:porta"};
        QTest::newRow("bad ttl") << QStringList{"--access-ttl", "0"};
        QTest::newRow("drive log into a missing folder") << QStringList{"--write-nmea", "/nao/existe/drive.nmea"};
    }
    void refusesBadCommandLines()
    {
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        const veloma::server::test::ScratchDatabase db(dir.filePath(QStringLiteral("fleet.db")));
        QProcess proc;
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), baseArgs(dir, db) + extra);
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 2);
        QVERIFY(!proc.readAllStandardError().isEmpty());
        QVERIFY(proc.readAllStandardOutput().isEmpty());
    }

    void withoutDatabaseItRefusesToStart()
    {
        QProcess proc;
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 2);
    }

    void databaseLocationsAreShownWithoutPasswords_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sqlite file") << "/var/lib/veloma/fleet.db" << "/var/lib/veloma/fleet.db";
        QTest::newRow("password in the address") << "postgresql://frota:s3nh%40@db.local:5432/frota"
                                                  << "postgresql://frota@db.local:5432/frota";
        QTest::newRow("password as a query item") << "postgres:///frota?host=/run/postgresql&password=s3nh&sslmode=require"
                                                   << "postgres:///frota?host=/run/postgresql&sslmode=require";
    }
    void databaseLocationsAreShownWithoutPasswords()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(veloma::server::Db::displayLocation(location), shown);
    }

    void unreachableDatabaseIsReportedWithoutItsPassword()
    {
        QTemporaryDir dir;
        QProcess proc;
        proc.start(QStringLiteral(VELOMA_SERVER_EXE),
                   QStringList{QStringLiteral("--db"), QStringLiteral("postgresql://frota:segredo-42@127.0.0.1:1/frota?connect_timeout=5")}
                       + costArgs(dir));
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 2);
        const QByteArray err = proc.readAllStandardError();
        QVERIFY2(err.contains("postgresql://frota@127.0.0.1:1/frota"), err.constData());
        QVERIFY2(!err.contains("segredo-42"), err.constData());
    }
};

QTEST_GUILESS_MAIN(TstServerProcess)
#include "tst_server_process.moc"
