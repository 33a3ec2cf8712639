#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QString>

#include <QList>
#include <QPair>

#include <functional>

namespace veloma::server {

// Argon2id cost. The defaults follow the usual interactive-login recommendation (19 MiB, two passes);
// tests lower them through the command line or this struct so the suite stays fast under sanitizers.
struct HashCost
{
    unsigned long long opsLimit = 2;
    size_t memLimitBytes = size_t(19) * 1024 * 1024;
};

struct ServerConfig
{
    QString dbPath = QStringLiteral(":memory:");
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 8787;
    QString filesDir;                 // uploaded and generated images; empty: defaultFilesDir()
    QString tilesDir;                 // map tiles served under /tiles (z/x/y.png); empty: none
    qint64 accessTtlSeconds = 15 * 60;
    qint64 refreshTtlSeconds = 30LL * 24 * 3600;
    // How long a spent refresh token still gets the answer its refresh got (a retry after a lost
    // answer: two attempts within the client's request limit and its retry pause).
    qint64 refreshReuseGraceSeconds = 60;
    qint64 maxUploadBytes = 10LL * 1024 * 1024;
    qint64 maxJsonBytes = 1024LL * 1024;   // every request body that is not an upload
    // Per account: uploads within any minute, and bytes uploaded within any 24 hours (0: no limit).
    int uploadsPerMinute = 60;
    qint64 uploadBytesPerDay = 200LL * 1024 * 1024;
    // An uploaded file that no record names is deleted once it is this old (the periodic cleanup).
    qint64 orphanFileAgeSeconds = 24 * 3600;
    // How often the periodic cleanup runs (expired tokens, orphan files).
    qint64 cleanupIntervalSeconds = 3600;
    QString timeZone;                 // IANA id of the users' zone; empty: the host's
    bool logRequests = true;          // one line per request on stderr
    // Reverse proxies (addresses or subnets) whose X-Forwarded-For names the client; from any other
    // peer the header is ignored and the connection's own address counts.
    QList<QPair<QHostAddress, int>> trustedProxies;
    int maxPageSize = 5000;
    // Odometer plausibility: a trip's km may not exceed what its duration allows at this top speed
    // plus a small allowance (rounding, the way to the odometer photo); a refuelling's reading may
    // not lie more than maxRefuelJumpKm above the vehicle's. Both only ever raise a vehicle's km,
    // so a mistyped reading would lock it. --max-speed-kmh and --refuel-max-jump-km, or
    // [server] max-speed-kmh=, trip-km-allowance= and refuel-max-jump-km= in the --config file.
    double maxSpeedKmh = 150.0;
    qint64 tripKmAllowance = 30;
    qint64 maxRefuelJumpKm = 2000;
    // Administrators are reminded of a vehicle document this many days before it expires, and
    // again once it has expired ([server] document-reminder-days= in the --config file).
    int documentReminderDays = 30;
    HashCost hashCost;
    // Pending maintenance dated within this many days (or already late) is announced to the
    // maintenance staff, so a vehicle that stands still is not forgotten.
    int maintenanceReminderDays = 30;
    // "Now" for tokens and records; tests move it forward to expire tokens without waiting.
    std::function<QDateTime()> clock;
};

} // namespace veloma::server
