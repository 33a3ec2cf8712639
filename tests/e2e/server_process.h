#pragma once

// A veloma-server child process over a temporary database: started on a free loopback port, stopped
// with SIGTERM and started again on the same database and port (the server going away and coming
// back), killed when the owner goes. Header-only so that the benchmarks can use it too.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

struct ServerOptions
{
    bool seedDemo = true;
    // The server's bulk seed, its --seed-bulk argument as given ("1000", or sizes per list); none
    // when empty.
    QString bulk;
    // Access token lifetime in seconds; 0 keeps the server's default.
    int accessTtlSeconds = 0;
    // Argon2id at its cheapest: the seeded accounts then sign in quickly (tests, not benchmarks).
    bool cheapHashes = true;
    bool images = false;
    // How far above a vehicle's km a refuelling may lie; 0 keeps the server's default.
    int refuelMaxJumpKm = 0;
};

class ServerProcess
{
public:
    // The server built with this tree, unless VELOMA_SERVER_BIN names another one.
    static QString defaultBinary(const QString& builtPath)
    {
        const QByteArray fromEnv = qgetenv("VELOMA_SERVER_BIN");
        return fromEnv.isEmpty() ? builtPath : QString::fromLocal8Bit(fromEnv);
    }

    // dir holds the database and the files; it must outlive the process.
    ServerProcess(QString binary, QString dir) : m_binary(std::move(binary)), m_dir(std::move(dir)) {}
    ~ServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool binaryExists() const { return !m_binary.isEmpty() && QFileInfo(m_binary).isExecutable(); }

    // First start: creates and seeds the database; answers false when the server did not come up.
    bool start(const ServerOptions& options)
    {
        m_options = options;
        QStringList args = commonArgs(0);
        if (options.seedDemo) {
            args << QStringLiteral("--seed") << QStringLiteral("demo") << QStringLiteral("--config")
                 << QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini");
            if (!options.images)
                args << QStringLiteral("--seed-without-images");
        }
        if (!options.bulk.isEmpty())
            args << QStringLiteral("--seed-bulk") << options.bulk;
        return launch(args);
    }

    // Starts again on the same database and port, without seeding.
    bool restart() { return launch(commonArgs(m_port)); }

    // SIGTERM, as a service manager stops it; waits for the exit.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    QString lastError() const { return m_error; }

private:
    QStringList commonArgs(quint16 port) const
    {
        QStringList args{QStringLiteral("--db"), m_dir + QStringLiteral("/fleet.sqlite"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--files"),
                         m_dir + QStringLiteral("/files")};
        if (m_options.accessTtlSeconds > 0)
            args << QStringLiteral("--access-ttl") << QString::number(m_options.accessTtlSeconds);
        if (m_options.refuelMaxJumpKm > 0)
            args << QStringLiteral("--refuel-max-jump-km") << QString::number(m_options.refuelMaxJumpKm);
        // The per-request log lines would bury the tests' own output.
        args << QStringLiteral("--quiet");
        // The synchronisation tests send many queued photos within a minute, again and again after
        // each kill; the upload limits have their own tests.
        args << QStringLiteral("--upload-rate") << QStringLiteral("0") << QStringLiteral("--upload-quota")
             << QStringLiteral("0");
        if (m_options.cheapHashes)
            args << QStringLiteral("--hash-ops") << QStringLiteral("1") << QStringLiteral("--hash-mem-kib")
                 << QStringLiteral("8");
        return args;
    }

    bool launch(const QStringList& args)
    {
        m_error.clear();
        // The server refuses a files folder others may write, whatever the umask made it.
        QDir().mkpath(m_dir + QStringLiteral("/files"));
        QFile::setPermissions(m_dir + QStringLiteral("/files"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProgram(m_binary);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on http://[^:\\s]+:(\\d+)"));
        QByteArray out;
        // Seeding the bulk data under the sanitizers takes a while.
        QDeadlineTimer deadline(300000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return true;
            }
        }
        m_error = QStringLiteral("no \"listening on\" line; output: ") + QString::fromUtf8(out);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        return false;
    }

    QString m_binary;
    QString m_dir;
    ServerOptions m_options;
    quint16 m_port = 0;
    QProcess m_process;
    QString m_error;
};
