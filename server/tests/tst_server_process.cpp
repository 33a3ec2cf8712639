#include "test_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

    // Starts the server on a free port; the port from its start-up line, 0 when it did not start.
    static quint16 start(QProcess& proc, const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        proc.setProcessEnvironment(env);
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), args + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (!proc.waitForStarted())
            return 0;
        QByteArray out;
        while (!out.contains('\n') && proc.waitForReadyRead(60000))
            out += proc.readAllStandardOutput();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$")).match(QString::fromLatin1(out));
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }

    struct Answer
    {
        int status = 0;
        veloma::server::Json json;
    };

    static Answer call(quint16 port, const QByteArray& method, const QString& path, const QByteArray& token = {},
                       const QByteArray& body = {})
    {
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        req.setRawHeader("Content-Type", "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = method == "GET" ? nam.get(req) : nam.sendCustomRequest(req, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(60000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->readAll();
        a.json = veloma::server::Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        delete reply;
        return a;
    }

    static void stop(QProcess& proc)
    {
        proc.terminate();
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 0);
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
        QTest::newRow("unknown time zone") << QStringList{"--time-zone", "Marte/Olimpo"};
        QTest::newRow("trusted proxy by name") << QStringList{"--trusted-proxy", "proxy.local"};
        QTest::newRow("drive log into a missing folder") << QStringList{"--write-nmea", "/nao/existe/drive.nmea"};
        QTest::newRow("upload rate not a number") << QStringList{"--upload-rate", "muitos"};
        QTest::newRow("upload quota in an unknown unit") << QStringList{"--upload-quota", "12Q"};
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

    void helpListsEveryOption()
    {
        QProcess proc;
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), {QStringLiteral("--help")});
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(proc.readAllStandardOutput());
        for (const char* option : {"db", "listen", "files", "seed", "seed-bulk", "seed-without-images", "access-ttl", "config",
                                   "hash-ops", "hash-mem-kib", "write-nmea", "time-zone", "trusted-proxy", "upload-rate", "upload-quota",
                                   "quiet", "help"}) {
            const QRegularExpression line(QStringLiteral("^ +(-\\w, )?--%1( <[^>]+>)? +\\S").arg(QLatin1String(option)),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(line.match(help).hasMatch(), option);
        }
    }

    // The files folder is the server account's alone: one it makes is owner-only, and one that
    // others may write is refused at start.
    void filesFolderIsOwnerOnly_data()
    {
        QTest::addColumn<int>("mode");   // -1: the folder does not exist yet
        QTest::addColumn<bool>("opens");
        QTest::newRow("made by the server") << -1 << true;
        QTest::newRow("owner only") << 0700 << true;
        QTest::newRow("others may read") << 0755 << true;
        QTest::newRow("group may write") << 0770 << false;
        QTest::newRow("anyone may write") << 0777 << false;
        QTest::newRow("anyone may write, sticky") << 01777 << false;
    }
    void filesFolderIsOwnerOnly()
    {
        QFETCH(int, mode);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString files = dir.filePath(QStringLiteral("files"));
        if (mode >= 0) {
            QVERIFY(QDir().mkdir(files));
            QVERIFY(::chmod(QFile::encodeName(files).constData(), mode_t(mode)) == 0);
        }
        veloma::server::ServerConfig config;
        config.filesDir = files;
        veloma::server::FleetServer server(config);
        QString error;
        QCOMPARE(server.open(&error), opens);
        if (!opens) {
            QVERIFY(error.contains(files));
            return;
        }
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(files).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), mode >= 0 ? mode : 0700);
    }

    void defaultFilesFolderIsInTheDataFolder()
    {
        QTemporaryDir data;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        veloma::server::ServerConfig config;
        veloma::server::FleetServer server(config);
        const bool opened = server.open(nullptr);
        const QString files = server.filesDir();
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
        QVERIFY(opened);
        QCOMPARE(files, data.filePath(QStringLiteral("veloma-server/files")));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(files).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    // Offsets in the answers follow the configured zone, not the host's: the same texts whatever TZ is.
    void timesDoNotDependOnTheHostsZone_data()
    {
        QTest::addColumn<QString>("hostZone");
        QTest::newRow("Tokyo") << "Asia/Tokyo";
        QTest::newRow("Sao Paulo") << "America/Sao_Paulo";
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("Lisbon") << "Europe/Lisbon";
    }
    void timesDoNotDependOnTheHostsZone()
    {
        QFETCH(QString, hostZone);
        QTemporaryDir dir;
        const veloma::server::test::ScratchDatabase db(dir.filePath(QStringLiteral("fleet.db")));
        {
            veloma::server::ServerConfig config;
            config.dbPath = db.location();
            config.filesDir = dir.filePath(QStringLiteral("files"));
            config.hashCost.opsLimit = 1;
            config.hashCost.memLimitBytes = 8 * 1024;
            veloma::server::FleetServer server(config);
            QVERIFY(server.open(nullptr));
            server.db().insert(QStringLiteral("INSERT INTO users (name, email, password_hash, role, active, created_at)"
                                              " VALUES ('Ana', 'ana@test.local', ?, 'ADMIN', 1, '2026-01-01T00:00:00Z')"),
                               {veloma::server::hashPassword(QStringLiteral("Senha@123"), config.hashCost)});
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), hostZone);
        QProcess proc;
        const quint16 port = start(proc, baseArgs(dir, db) << QStringLiteral("--time-zone") << QStringLiteral("America/Sao_Paulo")
                                                       << QStringLiteral("--quiet"), env);
        QVERIFY(port);
        const Answer login = call(port, "POST", QStringLiteral("/api/auth/login"), {},
                                  R"({"email":"ana@test.local","password":"Senha@123"})");
        QCOMPARE(login.status, 200);
        const QByteArray token = QByteArray::fromStdString(login.json["token"].get<std::string>());
        // A wall time without an offset is the users' wall time; one with an offset keeps its instant.
        const Answer made = call(port, "POST", QStringLiteral("/api/v1/reservations"), token,
                                 R"({"title":"Visita","startDatetime":"2026-12-20T08:00:00","endDatetime":"2026-12-20T11:30:00Z"})");
        QCOMPARE(made.status, 201);
        QCOMPARE(QString::fromStdString(made.json["startDatetime"].get<std::string>()), QStringLiteral("2026-12-20T08:00:00-03:00"));
        QCOMPARE(QString::fromStdString(made.json["endDatetime"].get<std::string>()), QStringLiteral("2026-12-20T08:30:00-03:00"));
        QVERIFY(made.json["createdAt"].get<std::string>().ends_with("-03:00"));
        stop(proc);
    }

    // The uploads per minute come from the command line or the settings file's [server] section,
    // the command line winning.
    void uploadRateIsASetting_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("settings");   // [server] lines of a --config file; empty: none
        QTest::addColumn<int>("allowed");
        QTest::newRow("command line") << QStringList{"--upload-rate", "2"} << QByteArray() << 2;
        QTest::newRow("settings file") << QStringList() << QByteArray("upload-rate=1\n") << 1;
        QTest::newRow("command line over the file") << QStringList{"--upload-rate", "3"} << QByteArray("upload-rate=1\n") << 3;
        QTest::newRow("quota in the file") << QStringList() << QByteArray("upload-quota=1K\n")
                                           << int(1024 / veloma::server::test::tinyPng().size());
    }
    void uploadRateIsASetting()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, settings);
        QFETCH(int, allowed);
        QTemporaryDir dir;
        const veloma::server::test::ScratchDatabase db(dir.filePath(QStringLiteral("fleet.db")));
        {
            veloma::server::ServerConfig config;
            config.dbPath = db.location();
            config.filesDir = dir.filePath(QStringLiteral("files"));
            config.hashCost.opsLimit = 1;
            config.hashCost.memLimitBytes = 8 * 1024;
            veloma::server::FleetServer server(config);
            QVERIFY(server.open(nullptr));
            server.db().insert(QStringLiteral("INSERT INTO users (name, email, password_hash, role, active, created_at)"
                                              " VALUES ('Ana', 'ana@test.local', ?, 'DRIVER', 1, '2026-01-01T00:00:00Z')"),
                               {veloma::server::hashPassword(QStringLiteral("Senha@123"), config.hashCost)});
        }
        if (!settings.isEmpty()) {
            QFile ini(dir.filePath(QStringLiteral("server.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[server]\n" + settings);
            ini.close();
            extra << QStringLiteral("--config") << ini.fileName();
        }
        QProcess proc;
        const quint16 port = start(proc, baseArgs(dir, db) + extra << QStringLiteral("--quiet"));
        QVERIFY(port);
        const Answer login = call(port, "POST", QStringLiteral("/api/auth/login"), {},
                                  R"({"email":"ana@test.local","password":"Senha@123"})");
        QCOMPARE(login.status, 200);
        const QByteArray token = QByteArray::fromStdString(login.json["token"].get<std::string>());
        const auto upload = [&] {
            QNetworkAccessManager nam;
            QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/api/upload").arg(port)));
            req.setRawHeader("Content-Type", "multipart/form-data; boundary=limite");
            req.setRawHeader("Authorization", "Bearer " + token);
            const QByteArray body = "--limite\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.png\"\r\n"
                                    "Content-Type: image/png\r\n\r\n" + veloma::server::test::tinyPng() + "\r\n--limite--\r\n";
            QNetworkReply* reply = nam.post(req, body);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(60000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            delete reply;
            return status;
        };
        for (int i = 0; i < allowed; ++i)
            QCOMPARE(upload(), 201);
        QCOMPARE(upload(), 429);
        stop(proc);
    }

    // One line per request on stderr, without query string, token or body; none with --quiet.
    void logsOneLinePerRequest_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("logging") << false;
        QTest::newRow("quiet") << true;
    }
    void logsOneLinePerRequest()
    {
        QFETCH(bool, quiet);
        QTemporaryDir dir;
        const veloma::server::test::ScratchDatabase db(dir.filePath(QStringLiteral("fleet.db")));
        QProcess proc;
        const quint16 port = start(proc, baseArgs(dir, db) + (quiet ? QStringList{QStringLiteral("--quiet")} : QStringList{}));
        QVERIFY(port);
        QCOMPARE(call(port, "GET", QStringLiteral("/api/vehicles/12?token=segredo-da-consulta"), "segredo-do-token").status, 401);
        QCOMPARE(call(port, "POST", QStringLiteral("/api/auth/login"), {}, R"({"email":"x@y.z","password":"segredo-do-corpo"})").status, 401);
        QCOMPARE(call(port, "GET", QStringLiteral("/healthz")).status, 200);
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(raw.waitForConnected(30000));
        raw.write("POST /api/upload?token=segredo-na-porta HTTP/1.1\r\nHost: t\r\n"
                  "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 999999999\r\n\r\n");
        QVERIFY(raw.waitForReadyRead(60000));
        QVERIFY(raw.readAll().startsWith("HTTP/1.1 413"));
        stop(proc);
        const QByteArray err = proc.readAllStandardError();
        QVERIFY2(!err.contains("segredo"), err.constData());
        const QList<QByteArray> expected = quiet ? QList<QByteArray>{}
                                                 : QList<QByteArray>{"method=GET path=/api/vehicles/12 status=401",
                                                                     "method=POST path=/api/auth/login status=401",
                                                                     "method=GET path=/healthz status=200",
                                                                     "method=POST path=/api/upload status=413"};
        QList<QByteArray> got;
        for (const QByteArray& line : err.split('\n')) {
            if (!line.startsWith("method="))
                continue;
            QVERIFY2(QRegularExpression(QStringLiteral(" ms=\\d+$")).match(QString::fromLatin1(line)).hasMatch(), line.constData());
            got.append(line.left(line.lastIndexOf(" ms=")));
        }
        QCOMPARE(got, expected);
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
