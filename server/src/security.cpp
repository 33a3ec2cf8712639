#include "security.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <sodium.h>

#include <array>

namespace veloma::server {

namespace {
void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString& password, const HashCost& cost)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const unsigned long long ops = std::max<unsigned long long>(cost.opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    const size_t mem = std::max<size_t>(cost.memLimitBytes, crypto_pwhash_MEMLIMIT_MIN);
    if (crypto_pwhash_str_alg(out.data(), pw.constData(), size_t(pw.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out.data());
}

bool verifyPassword(const QString& password, const QString& stored)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    const QByteArray st = stored.toLatin1();
    if (st.isEmpty() || st.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(st.constData(), pw.constData(), size_t(pw.size())) == 0;
}

bool passwordNeedsRehash(const QString& stored, const HashCost& cost)
{
    ensureSodium();
    const QByteArray st = stored.toLatin1();
    const unsigned long long ops = std::max<unsigned long long>(cost.opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    const size_t mem = std::max<size_t>(cost.memLimitBytes, crypto_pwhash_MEMLIMIT_MIN);
    return crypto_pwhash_str_needs_rehash(st.constData(), ops, mem) != 0;
}

QString newOpaqueToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenDigest(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TokenStore::insertToken(qint64 sessionId, qint64 userId, const char* kind, qint64 expiresAt)
{
    const QString token = newOpaqueToken();
    m_db.insert(QStringLiteral("INSERT INTO tokens (token_hash, session_id, user_id, kind, expires_at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {tokenDigest(token), sessionId, userId, QString::fromLatin1(kind), expiresAt});
    return token;
}

IssuedTokens TokenStore::openSession(qint64 userId, qint64 nowEpoch, const QString& nowText)
{
    IssuedTokens t;
    t.sessionId = m_db.insert(QStringLiteral("INSERT INTO sessions (user_id, created_at) VALUES (?, ?)"),
                              {userId, nowText});
    t.accessToken = insertToken(t.sessionId, userId, "access", nowEpoch + m_config.accessTtlSeconds);
    t.refreshToken = insertToken(t.sessionId, userId, "refresh", nowEpoch + m_config.refreshTtlSeconds);
    return t;
}

std::optional<QString> TokenStore::refresh(const QString& refreshToken, qint64 nowEpoch, qint64* userId)
{
    const auto row = m_db.one(
        QStringLiteral("SELECT t.session_id, t.user_id FROM tokens t JOIN users u ON u.id = t.user_id"
                       " WHERE t.token_hash = ? AND t.kind = 'refresh' AND t.expires_at > ? AND u.active = 1"),
        {tokenDigest(refreshToken), nowEpoch});
    if (!row)
        return std::nullopt;
    const qint64 session = row->i("session_id");
    const qint64 user = row->i("user_id");
    // Earlier access tokens of the session stay valid until they expire: a client may refresh from
    // several requests at once and retry each with the token its own refresh obtained.
    if (userId)
        *userId = user;
    return insertToken(session, user, "access", nowEpoch + m_config.accessTtlSeconds);
}

std::optional<Principal> TokenStore::authenticate(const QString& accessToken, qint64 nowEpoch)
{
    if (accessToken.isEmpty())
        return std::nullopt;
    const auto row = m_db.one(
        QStringLiteral("SELECT t.session_id, u.id, u.name, u.email, u.role, u.driver_id FROM tokens t"
                       " JOIN users u ON u.id = t.user_id"
                       " WHERE t.token_hash = ? AND t.kind = 'access' AND t.expires_at > ? AND u.active = 1"),
        {tokenDigest(accessToken), nowEpoch});
    if (!row)
        return std::nullopt;
    Principal p;
    p.userId = row->i("id");
    p.sessionId = row->i("session_id");
    p.name = row->s("name");
    p.email = row->s("email");
    p.role = roleFromText(row->s("role")).value_or(Role::Driver);
    p.driverId = row->optI("driver_id");
    return p;
}

void TokenStore::revokeUser(qint64 userId, qint64 keepSessionId)
{
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE user_id = ? AND session_id <> ?"), {userId, keepSessionId});
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"), {userId, keepSessionId});
}

void TokenStore::purgeExpired(qint64 nowEpoch)
{
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"), {nowEpoch});
}

} // namespace veloma::server
