#pragma once

#include "db.h"
#include "http.h"
#include "server_config.h"

#include <QString>

#include <optional>

namespace veloma::server {

// Argon2id in its self-describing text form (algorithm, cost, salt and hash in one string).
QString hashPassword(const QString& password, const HashCost& cost);
bool verifyPassword(const QString& password, const QString& stored);
bool passwordNeedsRehash(const QString& stored, const HashCost& cost);

// 256 random bits from the system generator, URL-safe text; only its SHA-256 is ever stored.
QString newOpaqueToken();
QString tokenDigest(const QString& token);

struct IssuedTokens
{
    QString accessToken;
    QString refreshToken;
    qint64 sessionId = 0;
};

class TokenStore
{
public:
    TokenStore(Db& db, const ServerConfig& config) : m_db(db), m_config(config) {}

    IssuedTokens openSession(qint64 userId, qint64 nowEpoch, const QString& nowText);
    // A fresh access and refresh token for a valid refresh token of an active account, which is
    // spent by it. A spent one presented again within the grace period gets the same pair (a client
    // retrying a refresh whose answer it lost); later it ends the whole session, since then either
    // its holder or a thief has the newer one. None when refused.
    std::optional<IssuedTokens> refresh(const QString& refreshToken, qint64 nowEpoch);
    // Every token of the session refused from now on.
    void endSession(qint64 sessionId);
    // The account behind a valid access token; none when unknown, expired or the account is inactive.
    std::optional<Principal> authenticate(const QString& accessToken, qint64 nowEpoch);
    // Ends every session of the account except the one given (0 ends all).
    void revokeUser(qint64 userId, qint64 keepSessionId = 0);
    void purgeExpired(qint64 nowEpoch);

private:
    QString insertToken(qint64 sessionId, qint64 userId, const char* kind, qint64 expiresAt);
    Db& m_db;
    const ServerConfig& m_config;
};

} // namespace veloma::server
