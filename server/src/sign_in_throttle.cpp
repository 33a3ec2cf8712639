/*
 * Counts sign-in failures in the sign_in_failures table, with one row per scope (account or
 * address) and subject, and turns those counts into a refusal wait for addresses and an answer
 * delay for accounts. recordFailure first prunes runs that have ended, then updates the account
 * row, and the address row when there is one, through fail. recordSuccess deletes only the account
 * row, and secondsToWait and delayMs only read. Each row holds the run's failure count, its start
 * and the end of any wait, all in epoch seconds.
 */
#include "sign_in_throttle.h"

#include <algorithm>

namespace veloma::server {

namespace {
// Stored in the scope column; reads and writes must use these same strings.
constexpr const char* kAccount = "account";
constexpr const char* kAddress = "address";
} // namespace

// Five failures give 60 s, six give 120 s, seven give 240 s, and eleven would give 3840 s but are
// capped at 3600. The shift is capped at 20 so it cannot overflow.
qint64 SignInThrottle::waitAfter(qint64 failures)
{
    if (failures < kFailuresAllowed)
        return 0;
    const qint64 doublings = std::min<qint64>(failures - kFailuresAllowed, 20);
    return std::min(kFirstWaitSeconds << doublings, kMaxWaitSeconds);
}

// Five failures give 1000 ms, six give 2000 ms, seven give 4000 ms, and eight or more give 8000
// ms.
qint64 SignInThrottle::delayAfter(qint64 failures)
{
    if (failures < kFailuresAllowed)
        return 0;
    const qint64 doublings = std::min<qint64>(failures - kFailuresAllowed, 20);
    return std::min(kFirstDelayMs << doublings, kMaxDelayMs);
}

qint64 SignInThrottle::blockedFor(const char* scope, const QString& subject, qint64 nowEpoch)
{
    const auto row = m_db.one(QStringLiteral("SELECT blocked_until FROM sign_in_failures WHERE scope = ? AND subject = ?"),
                              {QString::fromLatin1(scope), subject});
    // With blocked_until 1000 and now 970 this gives 30; a missing row or a wait that has passed
    // gives 0.
    return row ? std::max<qint64>(0, row->i("blocked_until") - nowEpoch) : 0;
}

qint64 SignInThrottle::secondsToWait(const QString& address, qint64 nowEpoch)
{
    return address.isEmpty() ? 0 : blockedFor(kAddress, address, nowEpoch);
}

qint64 SignInThrottle::delayMs(const QString& email, qint64 nowEpoch)
{
    const auto row = m_db.one(QStringLiteral("SELECT failures, window_start, blocked_until FROM sign_in_failures"
                                             " WHERE scope = ? AND subject = ?"),
                              {QString::fromLatin1(kAccount), email});
    if (!row)
        return 0;
    const qint64 blockedUntil = row->i("blocked_until");
    // Same run end as in fail, so the delay lasts only while the failures would still count.
    const qint64 runEnd = blockedUntil > 0 ? blockedUntil + kWindowSeconds : row->i("window_start") + kWindowSeconds;
    return nowEpoch < runEnd ? delayAfter(row->i("failures")) : 0;
}

void SignInThrottle::fail(const char* scope, const QString& subject, qint64 nowEpoch)
{
    const QString scopeText = QString::fromLatin1(scope);
    // Portable to SQLite and PostgreSQL; two instances racing to create the row both succeed.
    m_db.exec(QStringLiteral("INSERT INTO sign_in_failures (scope, subject, failures, window_start, blocked_until)"
                             " VALUES (?, ?, 0, ?, 0) ON CONFLICT (scope, subject) DO NOTHING"),
              {scopeText, subject, nowEpoch});
    // Read back after the insert, so the count continues from whichever row exists.
    const auto row = m_db.one(QStringLiteral("SELECT failures, window_start, blocked_until FROM sign_in_failures"
                                             " WHERE scope = ? AND subject = ?"),
                              {scopeText, subject});
    qint64 failures = row ? row->i("failures") : 0;
    qint64 windowStart = row ? row->i("window_start") : nowEpoch;
    const qint64 blockedUntil = row ? row->i("blocked_until") : 0;
    // A run of failures ends once the window has passed since its first failure or, after a wait,
    // since the wait ended; so a wait is not a way to get a fresh set of guesses.
    const qint64 runEnd = blockedUntil > 0 ? blockedUntil + kWindowSeconds : windowStart + kWindowSeconds;
    // With window_start 1000 and no wait, a failure at 1300 starts a new run; with blocked_until
    // 2000, the run lasts until 2300.
    if (nowEpoch >= runEnd) {
        failures = 0;
        windowStart = nowEpoch;
    }
    ++failures;
    const qint64 wait = waitAfter(failures);
    // A count below kFailuresAllowed writes blocked_until 0.
    m_db.exec(QStringLiteral("UPDATE sign_in_failures SET failures = ?, window_start = ?, blocked_until = ?"
                             " WHERE scope = ? AND subject = ?"),
              {failures, windowStart, wait > 0 ? nowEpoch + wait : qint64(0), scopeText, subject});
}

void SignInThrottle::recordFailure(const QString& email, const QString& address, qint64 nowEpoch)
{
    // Runs that have ended are forgotten, so guesses at made-up e-mails do not pile up rows.
    m_db.exec(QStringLiteral("DELETE FROM sign_in_failures WHERE window_start <= ? AND blocked_until <= ?"),
              {nowEpoch - kWindowSeconds, nowEpoch - kWindowSeconds});
    fail(kAccount, email, nowEpoch);
    if (!address.isEmpty())
        fail(kAddress, address, nowEpoch);
}

void SignInThrottle::recordSuccess(const QString& email)
{
    // Deleting rather than zeroing lets the next failure create a fresh row in fail.
    m_db.exec(QStringLiteral("DELETE FROM sign_in_failures WHERE scope = ? AND subject = ?"),
              {QString::fromLatin1(kAccount), email});
}

} // namespace veloma::server
