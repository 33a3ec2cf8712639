/*
 * Hashes and checks passwords with libsodium's Argon2id and manages opaque bearer tokens that are
 * stored only as SHA-256 digests. TokenStore opens a session with an access and a refresh token.
 * It turns a refresh token into a new pair exactly once, and a retry within a grace period gets
 * that same pair back from a sealed copy. authenticate maps a live access token of an active user
 * to a Principal. Sessions end by deleting their token rows, and purgeExpired deletes token rows
 * whose expiry is past.
 */
#include "security.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <sodium.h>

#include <array>

namespace veloma::server {

namespace {
void ensureSodium()
{
    // The static local is initialised only once, even across threads. sodium_init returns 0 on the
    // first success and 1 if libsodium is already initialised, so only a negative result counts as
    // failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString& password, const HashCost& cost)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    // STRBYTES includes the terminating NUL that crypto_pwhash_str_alg writes, and the buffer
    // starts zeroed.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // Costs below libsodium's minimums are raised to them; a configured opsLimit of 0 becomes
    // crypto_pwhash_OPSLIMIT_MIN.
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
    // A string of STRBYTES or more cannot be one that crypto_pwhash_str wrote, and an empty one
    // holds no hash, so both fail without calling libsodium.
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
    // crypto_pwhash_str_needs_rehash returns 0 only when the string uses these exact costs; a
    // different cost (1) or an unreadable string (-1) both give true.
    return crypto_pwhash_str_needs_rehash(st.constData(), ops, mem) != 0;
}

QString newOpaqueToken()
{
    // Eight 32-bit words give 32 random bytes. Base64url without padding turns them into 43
    // characters, none of them a space.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenDigest(const QString& token)
{
    // The table keeps only this 64-character hex digest; every lookup hashes the presented token
    // the same way.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TokenStore::insertToken(qint64 sessionId, qint64 userId, const char* kind, qint64 expiresAt)
{
    const QString token = newOpaqueToken();
    m_db.insert(QStringLiteral("INSERT INTO tokens (token_hash, session_id, user_id, kind, expires_at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {tokenDigest(token), sessionId, userId, QString::fromLatin1(kind), expiresAt});
    // The plain token exists only in this return value and is never written to the database.
    return token;
}

IssuedTokens TokenStore::openSession(qint64 userId, qint64 nowEpoch, const QString& nowText)
{
    IssuedTokens t;
    // The session row is inserted first so that its id can tag both tokens.
    t.sessionId = m_db.insert(QStringLiteral("INSERT INTO sessions (user_id, created_at) VALUES (?, ?)"),
                              {userId, nowText});
    t.accessToken = insertToken(t.sessionId, userId, "access", nowEpoch + m_config.accessTtlSeconds);
    t.refreshToken = insertToken(t.sessionId, userId, "refresh", nowEpoch + m_config.refreshTtlSeconds);
    return t;
}

namespace {
// The pair a refresh answered, kept sealed with a key only the spent token's holder can derive
// (the table keeps just the token's digest), so a retry can be given the same answer.
QByteArray successorKey(const QString& refreshToken)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    const QByteArray token = refreshToken.toUtf8();
    static const QByteArray context("veloma refresh successor");
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char*>(token.constData()), size_t(token.size()),
                       reinterpret_cast<const unsigned char*>(context.constData()), size_t(context.size()));
    return key;
}

QString sealSuccessor(const QString& refreshToken, const IssuedTokens& next)
{
    // A space is safe as the separator because base64url tokens never contain one; openSuccessor
    // splits on it.
    const QByteArray plain = (next.accessToken + QLatin1Char(' ') + next.refreshToken).toUtf8();
    // The layout is nonce, then MAC, then ciphertext, with crypto_secretbox_easy writing the MAC
    // and ciphertext after the nonce.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    const QByteArray key = successorKey(refreshToken);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return QString::fromLatin1(out.toBase64());
}

std::optional<IssuedTokens> openSuccessor(const QString& refreshToken, const QString& sealed)
{
    const QByteArray box = QByteArray::fromBase64(sealed.toLatin1());
    // Rejects anything too short to hold a nonce, a MAC and at least one byte of plaintext, which
    // also covers base64 that fails to decode.
    if (box.size() <= qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const QByteArray key = successorKey(refreshToken);
    // Fails when the key differs, so only the exact spent refresh token can open its successor.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(plain).split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    IssuedTokens t;
    t.accessToken = parts.at(0);
    t.refreshToken = parts.at(1);
    return t;
}
} // namespace

void TokenStore::endSession(qint64 sessionId)
{
    // Tokens are deleted before their session row.
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE session_id = ?"), {sessionId});
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {sessionId});
}

std::optional<IssuedTokens> TokenStore::refresh(const QString& refreshToken, qint64 nowEpoch)
{
    ensureSodium();
    const QString select = QStringLiteral(
        "SELECT t.id, t.session_id, t.user_id, t.expires_at, t.used_at, t.successor FROM tokens t"
        " JOIN users u ON u.id = t.user_id"
        " WHERE t.token_hash = ? AND t.kind = 'refresh' AND t.expires_at > ? AND u.active = 1");
    // Yields a row only for an unexpired refresh token of an active user; an unknown token and a
    // wrong kind are refused alike.
    auto row = m_db.one(select, {tokenDigest(refreshToken), nowEpoch});
    if (!row)
        return std::nullopt;
    const qint64 session = row->i("session_id");
    const qint64 user = row->i("user_id");
    // Claimed before anything is issued: of two servers refreshing the same token at once, one
    // spends it and the other finds it spent (and waits for the first's commit to read its answer).
    bool claimed = false;
    if (row->isNull("used_at")) {
        claimed = m_db.exec(QStringLiteral("UPDATE tokens SET used_at = ? WHERE id = ? AND used_at IS NULL"),
                            {nowEpoch, row->i("id")})
                      .numRowsAffected()
                  == 1;
        // Losing the claim means another call spent the token first, so the row is read again to
        // see its used_at and successor.
        if (!claimed && !(row = m_db.one(select, {tokenDigest(refreshToken), nowEpoch})))
            return std::nullopt;
    }
    if (!claimed) {
        // A spent token is answered again only within the grace period. With 30 seconds of grace
        // and used_at 1000, a retry at 1020 gets the sealed pair, but one at 1040 ends the
        // session.
        if (!row->isNull("used_at") && !row->isNull("successor")
            && nowEpoch - row->i("used_at") <= m_config.refreshReuseGraceSeconds) {
            if (auto again = openSuccessor(refreshToken, row->s("successor"))) {
                again->sessionId = session;
                return again;
            }
        }
        // Reuse after the grace period, a missing successor or a copy that will not open revokes
        // every token of the session.
        endSession(session);
        return std::nullopt;
    }
    IssuedTokens next;
    next.sessionId = session;
    // Earlier access tokens of the session stay valid until they expire: a client may refresh from
    // several requests at once and retry each with the token its own refresh obtained.
    next.accessToken = insertToken(session, user, "access", nowEpoch + m_config.accessTtlSeconds);
    // The session keeps the lifetime it got at sign-in.
    next.refreshToken = insertToken(session, user, "refresh", row->i("expires_at"));
    // The new pair is sealed under a key derived from the token just spent, for a later retry with
    // that token.
    m_db.exec(QStringLiteral("UPDATE tokens SET successor = ? WHERE id = ?"),
              {sealSuccessor(refreshToken, next), row->i("id")});
    return next;
}

std::optional<Principal> TokenStore::authenticate(const QString& accessToken, qint64 nowEpoch)
{
    // Returns early so an empty header never reaches the database.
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
    // A role text that roleFromText does not recognise maps to Role::Driver.
    p.role = roleFromText(row->s("role")).value_or(Role::Driver);
    p.driverId = row->optI("driver_id");
    return p;
}

void TokenStore::revokeUser(qint64 userId, qint64 keepSessionId)
{
    // Ends every other session of the user and keeps keepSessionId, so the caller's own session
    // stays signed in.
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE user_id = ? AND session_id <> ?"), {userId, keepSessionId});
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND id <> ?"), {userId, keepSessionId});
}

void TokenStore::purgeExpired(qint64 nowEpoch)
{
    // Uses the same boundary as the lookups, which require expires_at greater than now, so only
    // tokens those lookups already refuse are deleted.
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"), {nowEpoch});
}

} // namespace veloma::server
