/*
 * Implements the sign-in, token refresh and sign-out endpoints, and the administrator endpoints
 * that list, create, link, block, unblock and re-password user accounts. Each route is a lambda
 * registered on the Router that reads its request Body, checks it against the database in `s.db`,
 * and answers with a Response, or throws through `fail` with an HTTP status. Sign-in goes through
 * SignInThrottle before and after the password check, and then opens a session through `s.tokens`.
 * Token refresh and sign-out also go through `s.tokens`. Every change that succeeds writes an
 * audit entry.
 */
#include "domain.h"
#include "password_quality.h"
#include "records.h"
#include "sign_in_throttle.h"

#include <QRegularExpression>

namespace veloma::server {

namespace {

QString normalizedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

bool plausibleEmail(const QString& email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 200 && re.match(email).hasMatch();
}

void checkPassword(const QString& password, const PasswordOwner& owner)
{
    // A refusal from passwordRefusal becomes a 422 carrying its text; an empty result lets the
    // caller go on.
    if (const auto refusal = passwordRefusal(password, owner))
        fail(422, *refusal);
}

Response tooManyAttempts(qint64 waitSeconds)
{
    // Rounds up to whole minutes for the message, so 61 s reads as 2 minutes, while Retry-After
    // keeps the exact seconds.
    const qint64 minutes = (waitSeconds + 59) / 60;
    Response r = Response::error(429, QStringLiteral("Muitas tentativas de entrada. Tente de novo em %1 minuto(s).")
                                          .arg(minutes));
    r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(waitSeconds)));
    return r;
}

Json userById(Db& db, qint64 id)
{
    return userJson(requireRow(db, kUserSelect, QStringLiteral("id"), id, QStringLiteral("Usuario nao encontrado")));
}

} // namespace

void registerAuthRoutes(Router& r, Services& s)
{
    // Checks run in this order: the per-address lockout, the password, the account's active flag,
    // then a hash upgrade and a new session. Only a correct password reaches the "blocked" answer.
    r.post(QStringLiteral("/api/auth/login"), Allow::Public, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString email = normalizedEmail(body.reqText("email"));
        const QString password = body.reqText("password");
        SignInThrottle throttle(s.db);
        // The lockout is keyed on the remote address and is checked before any user lookup, so a
        // locked-out client never reaches the password hash.
        if (const qint64 wait = throttle.secondsToWait(req.remoteAddress, req.nowEpoch); wait > 0)
            return tooManyAttempts(wait);
        // Decided before the password is checked, so the delay says nothing about it.
        const qint64 delay = throttle.delayMs(email, req.nowEpoch);
        const auto user = s.db.one(QStringLiteral("SELECT * FROM users WHERE email = ?"), {email});
        // Unknown accounts still pay for one hash, so the answer time does not reveal which e-mails exist.
        static const QString decoy = hashPassword(QStringLiteral("decoy-password"), s.config.hashCost);
        // The hash check runs first and `has_value()` second, so an unknown e-mail still costs one
        // verification against the decoy before it is refused.
        const bool ok = verifyPassword(password, user ? user->s("password_hash") : decoy) && user.has_value();
        if (!ok) {
            // Answered, not thrown: the count must outlive the request's transaction.
            throttle.recordFailure(email, req.remoteAddress, req.nowEpoch);
            Response refused = Response::error(401, QStringLiteral("Email ou senha invalidos"));
            refused.delayMs = delay;
            return refused;
        }
        // Success clears the e-mail's failure count before the active check, so a blocked user
        // with the right password also resets it.
        throttle.recordSuccess(email);
        if (!user->b("active"))
            fail(403, QStringLiteral("Acesso bloqueado. Procure o administrador."));
        const qint64 userId = user->i("id");
        // Rehashing happens here because this is where the plain password is at hand. It upgrades
        // stored hashes after `hashCost` changes.
        if (passwordNeedsRehash(user->s("password_hash"), s.config.hashCost)) {
            s.db.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                      {hashPassword(password, s.config.hashCost), userId});
        }
        const IssuedTokens tokens = s.tokens.openSession(userId, req.nowEpoch, isoDateTime(req.now));
        auditAs(s.db, isoDateTime(req.now), userId, user->s("name"), QStringLiteral("LOGIN"), QStringLiteral("USER"),
                userId, QStringLiteral("Entrada no sistema"));
        Json out = Json::object();
        out["token"] = str(tokens.accessToken);
        out["refreshToken"] = str(tokens.refreshToken);
        out["tokenType"] = "Bearer";
        out["expiresIn"] = s.config.accessTtlSeconds;
        out["role"] = str(user->s("role"));
        // A user with no linked driver gets JSON null here, not 0.
        out["driverId"] = user->isNull("driver_id") ? Json() : Json(user->i("driver_id"));
        out["userId"] = userId;
        out["name"] = str(user->s("name"));
        out["email"] = str(user->s("email"));
        Response signedIn = Response::json(out);
        signedIn.delayMs = delay;
        return signedIn;
    });

    r.post(QStringLiteral("/api/auth/refresh"), Allow::Public, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString refreshToken = body.reqText("refreshToken");
        // An empty result covers any refusal from the token service. The client cannot tell an
        // expired token from a reused one.
        const auto tokens = s.tokens.refresh(refreshToken, req.nowEpoch);
        // Answered, not thrown: a session ended for a reused token stays ended.
        if (!tokens)
            return Response::error(401, QStringLiteral("Sessao expirada. Entre novamente."));
        Json out = Json::object();
        out["accessToken"] = str(tokens->accessToken);
        out["refreshToken"] = str(tokens->refreshToken);
        out["tokenType"] = "Bearer";
        out["expiresIn"] = s.config.accessTtlSeconds;
        return Response::json(out);
    });

    // The session is named by its refresh token (the client sends no bearer token to /api/auth/)
    // or by an access token. Always 204: signing out of an ended session is not an error.
    r.post(QStringLiteral("/api/auth/logout"), Allow::Public, [&s](Request& req) {
        std::optional<qint64> session;
        std::optional<qint64> userId;
        const QByteArray header = req.header("Authorization");
        // Takes seven characters off the header ("Bearer " with its space), then trims. A token
        // that does not authenticate leaves `session` empty, so the body is tried next.
        if (header.startsWith("Bearer ")) {
            if (const auto user = s.tokens.authenticate(QString::fromLatin1(header.mid(7).trimmed()), req.nowEpoch)) {
                session = user->sessionId;
                userId = user->userId;
            }
        }
        // The body is parsed only when it is non-blank, so a request with a header and no body
        // never reaches `jsonObject()`.
        if (!session && !req.body.trimmed().isEmpty()) {
            const Body body(req.jsonObject());
            const QString refreshToken = body.optText("refreshToken").value_or(QString());
            if (!refreshToken.isEmpty()) {
                // Refresh tokens are looked up by digest, so the raw token is never compared
                // against the table.
                if (const auto row = s.db.one(QStringLiteral("SELECT session_id, user_id FROM tokens"
                                                             " WHERE token_hash = ? AND kind = 'refresh'"),
                                              {tokenDigest(refreshToken)})) {
                    session = row->i("session_id");
                    userId = row->i("user_id");
                }
            }
        }
        // `userId` is always set together with `session` in both branches above, so past this
        // point it can be dereferenced.
        if (!session)
            return Response::noContent();
        s.tokens.endSession(*session);
        // The user may be gone by now; the audit entry is then written with an empty name instead
        // of failing.
        const auto user = s.db.one(QStringLiteral("SELECT name FROM users WHERE id = ?"), {*userId});
        auditAs(s.db, isoDateTime(req.now), *userId, user ? user->s("name") : QString(), QStringLiteral("LOGOUT"),
                QStringLiteral("USER"), *userId, QStringLiteral("Saida do sistema"));
        return Response::noContent();
    });
}

void registerUserRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/users"), Allow::Admin, [&s](Request&) {
        Json list = Json::array();
        for (const Row& row : s.db.rows(kUserSelect + QStringLiteral(" ORDER BY name, id")))
            list.push_back(userJson(row));
        return Response::json(list);
    });

    r.post(QStringLiteral("/api/users"), Allow::Admin, [&s](Request& req) {
        const Body body(req.jsonObject());
        const QString name = body.reqText("name").trimmed();
        const QString email = normalizedEmail(body.reqText("email"));
        const QString password = body.reqText("password");
        // The role defaults to DRIVER and is upper-cased, so " admin " is accepted as ADMIN; text
        // that is not a role is refused below.
        const QString roleName = body.optText("role").value_or(QStringLiteral("DRIVER")).trimmed().toUpper();
        const auto role = roleFromText(roleName);
        if (name.isEmpty())
            fail(422, QStringLiteral("Informe o nome do usuario"));
        if (!plausibleEmail(email))
            fail(422, QStringLiteral("Email invalido"));
        if (!role)
            fail(422, QStringLiteral("Perfil invalido: use ADMIN, DRIVER ou MAINTENANCE"));
        // The password rules get the account's admin flag, e-mail and name. The previous-password
        // slot is empty because a new account has none.
        checkPassword(password, PasswordOwner{*role == Role::Admin, email, name, QString()});
        if (s.db.one(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}))
            fail(409, QStringLiteral("Email ja cadastrado"));
        std::optional<qint64> driverId = body.optInt("driverId");
        // Only DRIVER accounts may carry a driver, and each driver is linked to at most one user.
        // A taken driver answers 409.
        if (driverId) {
            if (*role != Role::Driver)
                fail(422, QStringLiteral("Apenas usuarios motoristas podem ser vinculados a um motorista"));
            requireDriver(s.db, *driverId);
            if (s.db.one(QStringLiteral("SELECT id FROM users WHERE driver_id = ?"), {*driverId}))
                fail(409, QStringLiteral("Motorista ja vinculado a outro usuario"));
        }
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO users (name, email, password_hash, role, driver_id, active, created_at)"
                           " VALUES (?, ?, ?, ?, ?, 1, ?)"),
            {name, email, hashPassword(password, s.config.hashCost), roleText(*role), opt(driverId), isoDateTime(req.now)});
        audit(s.db, req, QStringLiteral("CREATE"), QStringLiteral("USER"), id,
              QStringLiteral("Usuario %1 (%2) criado").arg(email, roleText(*role)));
        return Response::json(userById(s.db, id), 201);
    });

    r.put(QStringLiteral("/api/users/{id}/link-driver"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        const Row user = requireRow(s.db, kUserSelect, QStringLiteral("id"), id, QStringLiteral("Usuario nao encontrado"));
        const Body body(req.jsonObject());
        // An absent driverId stores NULL and unlinks the user. The uniqueness check skips this
        // user, so re-sending its current driver succeeds.
        const std::optional<qint64> driverId = body.optInt("driverId");
        if (driverId) {
            if (user.s("role") != QLatin1String("DRIVER"))
                fail(422, QStringLiteral("Apenas usuarios motoristas podem ser vinculados a um motorista"));
            requireDriver(s.db, *driverId);
            if (s.db.one(QStringLiteral("SELECT id FROM users WHERE driver_id = ? AND id <> ?"), {*driverId, id}))
                fail(409, QStringLiteral("Motorista ja vinculado a outro usuario"));
        }
        s.db.exec(QStringLiteral("UPDATE users SET driver_id = ? WHERE id = ?"), {opt(driverId), id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("USER"), id,
              driverId ? QStringLiteral("Usuario vinculado ao motorista #%1").arg(*driverId)
                       : QStringLiteral("Usuario desvinculado do motorista"));
        return Response::json(userById(s.db, id));
    });

    r.post(QStringLiteral("/api/users/{id}/activate"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Reactivation does not touch tokens; the user must sign in again if earlier sessions were
        // revoked.
        requireRow(s.db, kUserSelect, QStringLiteral("id"), id, QStringLiteral("Usuario nao encontrado"));
        s.db.exec(QStringLiteral("UPDATE users SET active = 1 WHERE id = ?"), {id});
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("USER"), id, QStringLiteral("Acesso reativado"));
        return Response::json(userById(s.db, id));
    });

    r.post(QStringLiteral("/api/users/{id}/deactivate"), Allow::Admin, [&s](Request& req) {
        const qint64 id = req.idArg();
        requireRow(s.db, kUserSelect, QStringLiteral("id"), id, QStringLiteral("Usuario nao encontrado"));
        // An administrator cannot block their own account. This keeps them from ending their own
        // access in the middle of a session.
        if (id == req.user.userId)
            fail(422, QStringLiteral("Voce nao pode bloquear o proprio acesso"));
        s.db.exec(QStringLiteral("UPDATE users SET active = 0 WHERE id = ?"), {id});
        // Revoking right after the flag changes ends the user's open sessions without waiting for
        // token expiry.
        s.tokens.revokeUser(id);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("USER"), id, QStringLiteral("Acesso bloqueado"));
        return Response::json(userById(s.db, id));
    });

    r.post(QStringLiteral("/api/users/{id}/password"), Allow::All, [&s](Request& req) {
        const qint64 id = req.idArg();
        // Refusals here are business answers (422), never 401/403: the client reads those as an
        // ended session and would sign the user out.
        if (!req.user.isAdmin() && id != req.user.userId)
            fail(422, QStringLiteral("Voce so pode alterar a sua propria senha."));
        const Row target = requireRow(s.db, kUserSelect, QStringLiteral("id"), id, QStringLiteral("Usuario nao encontrado"));
        const Body body(req.jsonObject());
        const QString password = body.reqText("password");
        PasswordOwner owner{target.s("role") == QLatin1String("ADMIN"), target.s("email"), target.s("name"), QString()};
        // Whoever changes their own password proves they know the current one, so an unattended
        // signed-in device cannot be used to take the account over.
        if (id == req.user.userId) {
            const QString current = body.optText("currentPassword").value_or(QString());
            if (current.isEmpty())
                fail(422, QStringLiteral("Informe a senha atual."));
            const auto stored = s.db.one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {id});
            if (!stored || !verifyPassword(current, stored->s("password_hash")))
                fail(422, QStringLiteral("Senha atual incorreta."));
            // Handing over the verified current password lets passwordRefusal compare the new one
            // against it.
            owner.previousPassword = current;
        }
        checkPassword(password, owner);
        s.db.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                  {hashPassword(password, s.config.hashCost), id});
        // Other sessions of the account end; the one changing its own password stays signed in.
        s.tokens.revokeUser(id, id == req.user.userId ? req.user.sessionId : 0);
        audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("USER"), id, QStringLiteral("Senha alterada"));
        return Response::noContent();
    });
}

} // namespace veloma::server
