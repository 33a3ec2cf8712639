#pragma once

#include "db.h"

#include <QString>

namespace veloma::server {

// Failed sign-ins, counted per account (e-mail) and per client address in the database, so every
// instance serving the same database sees the same counts. After kFailuresAllowed failures within
// kWindowSeconds from one address, that address is refused for a wait that doubles with each
// further failure. An account's failures from all addresses together only slow its sign-ins down
// (each answer held for a delay that doubles), never refuse them: otherwise anyone knowing an
// e-mail could keep its owner out.
class SignInThrottle
{
public:
    static constexpr int kFailuresAllowed = 5;
    static constexpr qint64 kWindowSeconds = 5 * 60;
    static constexpr qint64 kFirstWaitSeconds = 60;
    static constexpr qint64 kMaxWaitSeconds = 60 * 60;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 8000;   // well inside a client's request limit

    explicit SignInThrottle(Db& db) : m_db(db) {}

    // Seconds before the address may try again; 0 when it may try now. An empty address (a
    // request without a socket) is not counted.
    qint64 secondsToWait(const QString& address, qint64 nowEpoch);
    // How long the answer to an attempt on the account is held, whatever its outcome.
    qint64 delayMs(const QString& email, qint64 nowEpoch);
    void recordFailure(const QString& email, const QString& address, qint64 nowEpoch);
    // Clears the account's count; the address keeps its own, so signing in to one account does
    // not reset the count of guesses at others from the same place.
    void recordSuccess(const QString& email);

    static qint64 waitAfter(qint64 failures);
    static qint64 delayAfter(qint64 failures);

private:
    void fail(const char* scope, const QString& subject, qint64 nowEpoch);
    qint64 blockedFor(const char* scope, const QString& subject, qint64 nowEpoch);
    Db& m_db;
};

} // namespace veloma::server
