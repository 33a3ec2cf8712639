// veloma-server: the reference fleet server.
//   veloma-server --db PATH|URL [--listen 127.0.0.1:PORT] [--files DIR] [--seed demo] [--seed-bulk N|vehicles=N,drivers=N,trips=N,fuel=N]
//                 [--access-ttl SECONDS] [--config FILE] [--hash-ops N] [--hash-mem-kib N]
//                 [--time-zone ZONE] [--trusted-proxy ADDRESS[,...]]... [--upload-rate N]
//                 [--upload-quota BYTES[K|M|G]] [--quiet]
//   The --config file's [server] section may also set max-speed-kmh=, trip-km-allowance= and
//   refuel-max-jump-km= (odometer plausibility; defaults 150, 30 and 2000); --max-speed-kmh N and
//   --refuel-max-jump-km N override them. document-reminder-days= (default 30) is how long before
//   a document's expiry the administrators are reminded of it.
//   veloma-server --write-nmea FILE     (writes the demo drive's NMEA log and exits)
#include "fleet_server.h"
#include "nmea_drive.h"
#include "seed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimeZone>

#include <csignal>
#include <limits>
#include <optional>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace veloma::server;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop from the main thread (the handler only writes a byte).
void installStopSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// "500", "300K", "200M", "1G" (powers of 1024); none for anything else.
std::optional<qint64> parseByteCount(const QString& text)
{
    QString t = text.trimmed().toUpper();
    qint64 unit = 1;
    if (t.endsWith(QLatin1Char('K')) || t.endsWith(QLatin1Char('M')) || t.endsWith(QLatin1Char('G'))) {
        unit = t.endsWith(QLatin1Char('K')) ? 1024 : t.endsWith(QLatin1Char('M')) ? 1024 * 1024 : 1024LL * 1024 * 1024;
        t.chop(1);
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > std::numeric_limits<qint64>::max() / unit)
        return std::nullopt;
    return n * unit;
}

int failWith(const QString& message)
{
    std::fprintf(stderr, "veloma-server: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veloma-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Veloma reference fleet server"));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("SQLite database file (:memory: for a throwaway one), or a PostgreSQL URL"
                                                  " postgresql://user:password@host:port/dbname. Also db= in the [server]"
                                                  " section of the --config file."),
                                   QStringLiteral("path|url"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("Address and port (default 127.0.0.1:8787; port 0 picks one)."),
                                       QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8787"));
    const QCommandLineOption filesOpt(QStringLiteral("files"), QStringLiteral("Folder of uploaded and generated images, writable by this account"
                                                     " alone (default: veloma-server/files in the data folder,"
                                                     " $XDG_DATA_HOME or ~/.local/share)."),
                                      QStringLiteral("dir"));
    const QCommandLineOption tilesOpt(QStringLiteral("tiles"), QStringLiteral("Folder of map tiles (z/x/y.png) served under"
                                                     " /tiles/{z}/{x}/{y}.png for clients on a closed network."),
                                      QStringLiteral("dir"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed data set: demo."), QStringLiteral("name"));
    const QCommandLineOption bulkOpt(QStringLiteral("seed-bulk"), QStringLiteral("Add N drivers, trips and fuel records, or the sizes given"
                                                    " (vehicles=N,drivers=N,trips=N,fuel=N) over five years."),
                                     QStringLiteral("n|sizes"));
    const QCommandLineOption noImagesOpt(QStringLiteral("seed-without-images"),
                                         QStringLiteral("Seed without generating pictures."));
    const QCommandLineOption ttlOpt(QStringLiteral("access-ttl"), QStringLiteral("Access token lifetime in seconds (default 900)."),
                                    QStringLiteral("seconds"));
    const QCommandLineOption configOpt(QStringLiteral("config"),
                                       QStringLiteral("INI file with the [demo] accounts and [server] db=."),
                                       QStringLiteral("file"));
    const QCommandLineOption opsOpt(QStringLiteral("hash-ops"), QStringLiteral("Argon2id passes (default 2)."),
                                    QStringLiteral("n"));
    const QCommandLineOption memOpt(QStringLiteral("hash-mem-kib"), QStringLiteral("Argon2id memory in KiB (default 19456)."),
                                    QStringLiteral("kib"));
    const QCommandLineOption nmeaOpt(QStringLiteral("write-nmea"),
                                     QStringLiteral("Write the demo drive's NMEA log to FILE and exit."), QStringLiteral("file"));
    const QCommandLineOption zoneOpt(QStringLiteral("time-zone"),
                                     QStringLiteral("Users' time zone, an IANA id such as America/Sao_Paulo (default: the host's)."),
                                     QStringLiteral("zone"));
    const QCommandLineOption proxyOpt(QStringLiteral("trusted-proxy"),
                                      QStringLiteral("Reverse proxy whose X-Forwarded-For names the client: an address or"
                                                     " subnet, repeatable or a comma list. Also trusted-proxy= in the"
                                                     " [server] section of the --config file. Default: none."),
                                      QStringLiteral("address"));
    const QCommandLineOption uploadRateOpt(QStringLiteral("upload-rate"),
                                           QStringLiteral("Uploads each account may make within a minute (default 60; 0: no"
                                                          " limit). Also upload-rate= in the [server] section of the --config file."),
                                           QStringLiteral("n"));
    const QCommandLineOption uploadQuotaOpt(QStringLiteral("upload-quota"),
                                            QStringLiteral("Bytes each account may upload within 24 hours, with an optional K, M"
                                                           " or G (default 200M; 0: no limit). Also upload-quota= in the [server]"
                                                           " section of the --config file."),
                                            QStringLiteral("bytes"));
    const QCommandLineOption speedOpt(QStringLiteral("max-speed-kmh"),
                                      QStringLiteral("Top speed a trip's km are measured against (default 150)."),
                                      QStringLiteral("kmh"));
    const QCommandLineOption jumpOpt(QStringLiteral("refuel-max-jump-km"),
                                     QStringLiteral("How far above a vehicle's km a refuelling's reading may lie (default 2000)."),
                                     QStringLiteral("km"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("No log line per request on stderr."));
    parser.addOptions({dbOpt, listenOpt, filesOpt, tilesOpt, seedOpt, bulkOpt, noImagesOpt, ttlOpt, configOpt, opsOpt, memOpt, nmeaOpt,
                       zoneOpt, proxyOpt, uploadRateOpt, uploadQuotaOpt, speedOpt, jumpOpt, quietOpt});
    parser.process(app);

    if (parser.isSet(nmeaOpt)) {
        QSaveFile out(parser.value(nmeaOpt));
        if (!out.open(QIODevice::WriteOnly) || out.write(nmeaLog(demoDrive(Gazetteer::demo()))) < 0 || !out.commit())
            return failWith(QStringLiteral("cannot write %1: %2").arg(parser.value(nmeaOpt), out.errorString()));
        return 0;
    }

    ServerConfig config;
    QString error;
    if (parser.isSet(dbOpt))
        config.dbPath = parser.value(dbOpt);
    else if (parser.isSet(configOpt))
        config.dbPath = QSettings(parser.value(configOpt), QSettings::IniFormat).value(QStringLiteral("server/db")).toString().trimmed();
    else
        config.dbPath.clear();
    if (config.dbPath.isEmpty())
        return failWith(QStringLiteral("--db PATH|URL (or db= in the --config file's [server] section) is required"));
    config.filesDir = parser.value(filesOpt);
    config.tilesDir = parser.value(tilesOpt);
    if (!config.tilesDir.isEmpty() && !QFileInfo(config.tilesDir).isDir())
        return failWith(QStringLiteral("--tiles %1 is not a folder").arg(config.tilesDir));

    const QString listen = parser.value(listenOpt);
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    const QString host = colon >= 0 ? listen.left(colon) : QStringLiteral("127.0.0.1");
    bool portOk = false;
    const uint port = (colon >= 0 ? listen.mid(colon + 1) : listen).toUInt(&portOk);
    if (!portOk || port > 65535 || !config.listenAddress.setAddress(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host))
        return failWith(QStringLiteral("--listen expects host:port, got %1").arg(listen));
    config.port = quint16(port);
    if (!config.listenAddress.isLoopback())
        std::fprintf(stderr, "veloma-server: listening beyond loopback on plain HTTP; put TLS in front of it\n");

    if (parser.isSet(ttlOpt)) {
        bool ok = false;
        config.accessTtlSeconds = parser.value(ttlOpt).toLongLong(&ok);
        if (!ok || config.accessTtlSeconds < 1)
            return failWith(QStringLiteral("--access-ttl expects a positive number of seconds"));
    }
    if (parser.isSet(zoneOpt)) {
        config.timeZone = parser.value(zoneOpt).trimmed();
        if (!QTimeZone(config.timeZone.toUtf8()).isValid())
            return failWith(QStringLiteral("--time-zone expects a zone id such as America/Sao_Paulo, got %1").arg(config.timeZone));
    }
    QStringList proxies = parser.values(proxyOpt);
    if (parser.isSet(configOpt))
        proxies += QSettings(parser.value(configOpt), QSettings::IniFormat).value(QStringLiteral("server/trusted-proxy")).toStringList();
    if (const auto trusted = parseTrustedProxies(proxies, &error))
        config.trustedProxies = *trusted;
    else
        return failWith(error);
    // The command line wins over the settings file.
    const auto setting = [&](const QCommandLineOption& option, const QString& key) -> QString {
        if (parser.isSet(option))
            return parser.value(option);
        if (parser.isSet(configOpt))
            return QSettings(parser.value(configOpt), QSettings::IniFormat).value(QStringLiteral("server/") + key).toString();
        return {};
    };
    if (const QString rate = setting(uploadRateOpt, QStringLiteral("upload-rate")); !rate.isEmpty()) {
        bool ok = false;
        config.uploadsPerMinute = rate.trimmed().toInt(&ok);
        if (!ok || config.uploadsPerMinute < 0)
            return failWith(QStringLiteral("upload-rate expects a number of uploads per minute, got %1").arg(rate));
    }
    if (const QString quota = setting(uploadQuotaOpt, QStringLiteral("upload-quota")); !quota.isEmpty()) {
        const auto bytes = parseByteCount(quota);
        if (!bytes)
            return failWith(QStringLiteral("upload-quota expects bytes per day such as 200M, got %1").arg(quota));
        config.uploadBytesPerDay = *bytes;
    }
    if (parser.isSet(configOpt)) {
        // Odometer plausibility settings; absent keys keep the defaults.
        const QSettings file(parser.value(configOpt), QSettings::IniFormat);
        bool ok = true;
        if (const QVariant v = file.value(QStringLiteral("server/max-speed-kmh")); v.isValid()) {
            config.maxSpeedKmh = v.toDouble(&ok);
            if (!ok || config.maxSpeedKmh <= 0)
                return failWith(QStringLiteral("max-speed-kmh expects a positive number"));
        }
        if (const QVariant v = file.value(QStringLiteral("server/trip-km-allowance")); v.isValid()) {
            config.tripKmAllowance = v.toLongLong(&ok);
            if (!ok || config.tripKmAllowance < 0)
                return failWith(QStringLiteral("trip-km-allowance expects a number of km, 0 or more"));
        }
        if (const QVariant v = file.value(QStringLiteral("server/refuel-max-jump-km")); v.isValid()) {
            config.maxRefuelJumpKm = v.toLongLong(&ok);
            if (!ok || config.maxRefuelJumpKm < 0)
                return failWith(QStringLiteral("refuel-max-jump-km expects a number of km, 0 or more"));
        }
        if (const QVariant v = file.value(QStringLiteral("server/document-reminder-days")); v.isValid()) {
            config.documentReminderDays = v.toInt(&ok);
            if (!ok || config.documentReminderDays < 0 || config.documentReminderDays > 366)
                return failWith(QStringLiteral("document-reminder-days expects a number of days from 0 to 366"));
        }
    }
    if (parser.isSet(speedOpt)) {
        bool ok = false;
        config.maxSpeedKmh = parser.value(speedOpt).toDouble(&ok);
        if (!ok || config.maxSpeedKmh <= 0)
            return failWith(QStringLiteral("--max-speed-kmh expects a positive number"));
    }
    if (parser.isSet(jumpOpt)) {
        bool ok = false;
        config.maxRefuelJumpKm = parser.value(jumpOpt).toLongLong(&ok);
        if (!ok || config.maxRefuelJumpKm < 0)
            return failWith(QStringLiteral("--refuel-max-jump-km expects a number of km, 0 or more"));
    }
    config.logRequests = !parser.isSet(quietOpt);
    if (parser.isSet(opsOpt)) {
        bool ok = false;
        config.hashCost.opsLimit = parser.value(opsOpt).toULongLong(&ok);
        if (!ok || config.hashCost.opsLimit < 1)
            return failWith(QStringLiteral("--hash-ops expects a positive number"));
    }
    if (parser.isSet(memOpt)) {
        bool ok = false;
        config.hashCost.memLimitBytes = size_t(parser.value(memOpt).toULongLong(&ok)) * 1024;
        if (!ok || config.hashCost.memLimitBytes < 8 * 1024)
            return failWith(QStringLiteral("--hash-mem-kib expects at least 8"));
    }

    FleetServer server(config);
    if (!server.open(&error))
        return failWith(error);

    if (parser.isSet(seedOpt)) {
        if (parser.value(seedOpt) != QLatin1String("demo"))
            return failWith(QStringLiteral("unknown seed %1 (known: demo)").arg(parser.value(seedOpt)));
        if (!parser.isSet(configOpt))
            return failWith(QStringLiteral("--seed demo needs --config FILE with the [demo] accounts"));
        const auto accounts = readDemoAccounts(parser.value(configOpt), &error);
        if (accounts.empty())
            return failWith(error);
        SeedOptions options;
        options.images = !parser.isSet(noImagesOpt);
        if (!seedDemo(server, accounts, options, &error))
            return failWith(QStringLiteral("seeding failed: %1").arg(error));
    }
    if (parser.isSet(bulkOpt)) {
        const auto sizes = parseBulkSizes(parser.value(bulkOpt), &error);
        if (!sizes)
            return failWith(error);
        if (!seedBulk(server, *sizes, &error))
            return failWith(QStringLiteral("bulk seeding failed: %1").arg(error));
    }

    // The seeded documents get their reminders before anyone signs in.
    server.cleanup();
    const quint16 bound = server.listen();
    if (bound == 0)
        return failWith(QStringLiteral("cannot listen on %1").arg(listen));
    installStopSignals(app);
    std::printf("listening on http://%s:%u\n", qPrintable(config.listenAddress.toString()), unsigned(bound));
    std::fflush(stdout);
    return app.exec();
}
