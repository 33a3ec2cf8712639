/*
 * Exercises the server's sign-in, token and password rules end to end against a TestServer that is
 * built and seeded fresh for each test function. Most checks go through the TestServer helpers
 * (post, get, request, login) and read the status, JSON body and database counts. The throttling
 * checks either call server().handle() directly, naming the remote address themselves, or go over
 * real HTTP with QNetworkAccessManager, where every request comes from loopback. Time-dependent
 * rules such as token expiry, refresh grace and throttle waits are driven by advanceClock, never
 * by sleeping, except where a held answer is measured on the wall clock.
 */
#include "test_server.h"

#include "sign_in_throttle.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;

// Qt Test case class; each private slot is a test function, and a slot ending in _data supplies
// the rows its namesake runs once per row.
class TstServerAuth : public QObject
{
    Q_OBJECT

private:
    // The server under test; init replaces it before every test function and data row, so no
    // session, throttle count or clock advance carries over between them.
    std::unique_ptr<TestServer> s;

    // Signs in with the shared test password and returns only the refresh token; any status other
    // than 200 yields an empty string, which callers check with isEmpty.
    QString refreshTokenOf(const QString& email)
    {
        const Reply r = s->post(QStringLiteral("/api/auth/login"), QString(),
                                Json{{"email", str(email)}, {"password", kPassword}});
        return r.status == 200 ? qstr(r.json["refreshToken"].get<std::string>()) : QString();
    }

    // Outcome of one refresh call; status stays 0 only if never filled, and both tokens stay empty
    // unless the server answered 200.
    struct Pair
    {
        int status = 0;
        QString access, refresh;
    };
    // Posts the token to the refresh endpoint with no bearer token, so the refresh token in the
    // body is the only credential sent.
    Pair refreshWith(const QString& token)
    {
        const Reply r = s->post(QStringLiteral("/api/auth/refresh"), QString(), Json{{"refreshToken", str(token)}});
        // Tokens are read only on 200, because refusals carry no accessToken or refreshToken and
        // get<std::string> on a missing key would throw.
        Pair p{r.status, {}, {}};
        if (r.status == 200) {
            p.access = qstr(r.json["accessToken"].get<std::string>());
            p.refresh = qstr(r.json["refreshToken"].get<std::string>());
        }
        return p;
    }

private Q_SLOTS:
    // Runs before each test function and each data row; seedFixture provides the accounts and the
    // ready-made tokens read through fixture().
    void init()
    {
        s = std::make_unique<TestServer>();
        s->seedFixture();
    }
    // Destroys the server after each test, including one that
    // throttleBehindATrustedProxyCountsTheForwardedAddress swapped in.
    void cleanup() { s.reset(); }

    // Rows cover each role; hasDriver says whether the answer must carry a driverId, which only
    // the driver account has.
    void loginAnswersTheSignedInUser_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hasDriver");
        QTest::newRow("admin") << "admin@test.local" << "ADMIN" << false;
        QTest::newRow("driver") << "ana@test.local" << "DRIVER" << true;
        QTest::newRow("maintenance") << "manut@test.local" << "MAINTENANCE" << false;
        // Upper case and surrounding blanks must still find the driver account, so the server
        // trims and lower-cases the e-mail before looking it up.
        QTest::newRow("e-mail in other case and blanks") << "  ANA@Test.Local " << "DRIVER" << true;
    }
    void loginAnswersTheSignedInUser()
    {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(bool, hasDriver);
        const Reply r = s->post(QStringLiteral("/api/auth/login"), QString(), Json{{"email", str(email)}, {"password", kPassword}});
        QCOMPARE(r.status, 200);
        // The access token must be a non-empty string and differ from the refresh token, so
        // neither can be used in place of the other.
        QVERIFY(r.json["token"].is_string() && !r.json["token"].get<std::string>().empty());
        QVERIFY(r.json["refreshToken"].is_string());
        QVERIFY(r.json["token"] != r.json["refreshToken"]);
        QCOMPARE(qstr(r.json["role"].get<std::string>()), role);
        QVERIFY(r.json["userId"].is_number_integer());
        QVERIFY(r.json["name"].is_string());
        QCOMPARE(qstr(r.json["email"].get<std::string>()), email.trimmed().toLower());
        // A null or absent driverId is not an integer, so this comparison also proves non-drivers
        // get none.
        QCOMPARE(r.json["driverId"].is_number_integer(), hasDriver);
        if (hasDriver)
            QCOMPARE(r.json["driverId"].get<qint64>(), s->fixture().driverA);
        // The answered token opens the API.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles?size=5"), qstr(r.json["token"].get<std::string>())).status, 200);
    }

    // Well-formed but wrong credentials give 401, while a body the server cannot read as a JSON
    // object with text fields gives 400.
    void loginRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << QByteArray(R"({"email":"admin@test.local","password":"errada123"})") << 401;
        QTest::newRow("unknown e-mail") << QByteArray(R"({"email":"ninguem@test.local","password":"Senha@123"})") << 401;
        QTest::newRow("missing password") << QByteArray(R"({"email":"admin@test.local"})") << 400;
        QTest::newRow("password not text") << QByteArray(R"({"email":"admin@test.local","password":123})") << 400;
        QTest::newRow("not JSON") << QByteArray("email=admin") << 400;
        QTest::newRow("JSON array") << QByteArray("[1,2]") << 400;
    }
    void loginRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Counted before the request so the last check proves that a refused sign-in creates no
        // session row.
        const qint64 sessions = s->count(QStringLiteral("sessions"));
        // requestRaw sends the bytes as they stand, which lets rows post bodies that are not JSON
        // or not an object.
        const Reply r = s->requestRaw("POST", QStringLiteral("/api/auth/login"), QString(), body, "application/json");
        QCOMPARE(r.status, status);
        QVERIFY(!r.message().isEmpty());
        QVERIFY(!r.json.contains("token"));
        QCOMPARE(s->count(QStringLiteral("sessions")), sessions);
    }

    // The word "valid" is a marker replaced by the admin's real token; advance is the number of
    // seconds the clock moves before the request.
    void protectedRequestWithoutValidTokenIs401_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<qint64>("advance");
        QTest::newRow("no header") << QString() << qint64(0);
        QTest::newRow("unknown token") << "Bearer abcdef" << qint64(0);
        QTest::newRow("not a bearer") << "Basic YWRtaW46eA==" << qint64(0);
        // 15 * 60 + 1 = 901 seconds, one second past the access token's fifteen-minute life.
        QTest::newRow("expired after 15 minutes") << "valid" << qint64(15 * 60 + 1);
    }
    void protectedRequestWithoutValidTokenIs401()
    {
        QFETCH(QString, authorization);
        QFETCH(qint64, advance);
        QList<QPair<QByteArray, QByteArray>> headers;
        // Headers are built by hand here because the helper's bearer argument could not send a
        // missing header, a non-Bearer scheme or a made-up token.
        if (authorization == QLatin1String("valid"))
            headers.append({"Authorization", "Bearer " + s->fixture().adminToken.toLatin1()});
        else if (!authorization.isEmpty())
            headers.append({"Authorization", authorization.toLatin1()});
        // An advance of 0 leaves the clock where it is.
        s->advanceClock(advance);
        const Reply r = s->request("GET", QStringLiteral("/api/vehicles"), QString(), std::nullopt, headers);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.message().isEmpty());
    }

    // Boundary partner of the expiry row: 15 * 60 - 5 = 895 seconds, five seconds before the token
    // lapses, still opens the API.
    void tokenStillValidJustBeforeExpiry()
    {
        s->advanceClock(15 * 60 - 5);
        QCOMPARE(s->get(QStringLiteral("/api/vehicles"), s->fixture().adminToken).status, 200);
    }

    // A refresh hands out a new refresh token each time, and access tokens from earlier refreshes
    // keep working.
    void refreshRotatesTheRefreshToken()
    {
        const QString refresh = refreshTokenOf(QStringLiteral("ana@test.local"));
        QVERIFY(!refresh.isEmpty());
        // Twenty minutes puts the clock past the first access token's fifteen-minute life, so the
        // refresh must work after the access token has expired.
        s->advanceClock(20 * 60);
        const Pair first = refreshWith(refresh);
        QCOMPARE(first.status, 200);
        // The new refresh token must differ from the one just spent; that difference is what the
        // rotation is.
        QVERIFY(!first.refresh.isEmpty() && first.refresh != refresh);
        QCOMPARE(s->get(QStringLiteral("/api/trips?size=10"), first.access).status, 200);
        const Pair second = refreshWith(first.refresh);
        QCOMPARE(second.status, 200);
        // Both tokens change on every rotation, not just the refresh token.
        QVERIFY(second.refresh != first.refresh && second.access != first.access);
        // Earlier access tokens of the session stay valid until they expire.
        QCOMPARE(s->get(QStringLiteral("/api/trips?size=10"), first.access).status, 200);
        QCOMPARE(s->get(QStringLiteral("/api/trips?size=10"), second.access).status, 200);
    }

    // A spent refresh token coming back after the grace period means two holders: the whole
    // session ends, for the thief and the rightful client alike; other sessions go on.
    void reusedRefreshTokenEndsTheSession()
    {
        // Signs in anew, so this session is separate from the fixture's driverTokenA session that
        // the last line checks.
        const QString refresh = refreshTokenOf(QStringLiteral("ana@test.local"));
        const Pair next = refreshWith(refresh);
        QCOMPARE(next.status, 200);
        // One second past the configured grace, so the reuse counts as a second holder, not as a
        // retry.
        s->advanceClock(s->server().config().refreshReuseGraceSeconds + 1);
        QCOMPARE(refreshWith(refresh).status, 401);
        // The access token from the legitimate refresh also stops working, since the whole session
        // is ended.
        QCOMPARE(s->get(QStringLiteral("/api/trips"), next.access).status, 401);
        // The newest refresh token is refused too, so the rightful client must sign in again.
        QCOMPARE(refreshWith(next.refresh).status, 401);
        // The fixture's own session for the same user is untouched: only the session whose token
        // was reused ends.
        QCOMPARE(s->get(QStringLiteral("/api/trips"), s->fixture().driverTokenA).status, 200);
    }

    // Two refreshes of one token at once (or a retry after a lost answer) get the same pair, and
    // the session goes on with it.
    void refreshRepeatedWithinTheGraceGetsTheSameAnswer()
    {
        const QString refresh = refreshTokenOf(QStringLiteral("ana@test.local"));
        // Real HTTP requests, so the two refreshes of the same token can be in flight at the same
        // time.
        QNetworkAccessManager nam;
        QList<QNetworkReply*> replies;
        for (int i = 0; i < 2; ++i) {
            QNetworkRequest req(QUrl(s->baseUrl() + QStringLiteral("/api/auth/refresh")));
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            // Both posts are issued before any answer is read, so neither waits for the other.
            replies << nam.post(req, QByteArray::fromStdString(Json{{"refreshToken", str(refresh)}}.dump()));
        }
        QList<Pair> pairs;
        for (QNetworkReply* reply : replies) {
            // QTRY_VERIFY runs the event loop until the reply finishes, which is what lets the
            // queued requests actually be sent.
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            const Json j = Json::parse(reply->readAll().toStdString());
            pairs.append({200, qstr(j["accessToken"].get<std::string>()), qstr(j["refreshToken"].get<std::string>())});
            // deleteLater is used because the reply belongs to the manager and is still handled
            // inside the event loop.
            reply->deleteLater();
        }
        // Both concurrent refreshes must receive exactly the same access and refresh tokens.
        QCOMPARE(pairs.at(1).access, pairs.at(0).access);
        QCOMPARE(pairs.at(1).refresh, pairs.at(0).refresh);
        // Advancing by exactly the grace period, not one more, shows the grace boundary still
        // counts as within the grace.
        s->advanceClock(s->server().config().refreshReuseGraceSeconds);
        const Pair retried = refreshWith(refresh);
        // A late retry with the old token returns the refresh token already issued instead of
        // ending the session.
        QCOMPARE(retried.refresh, pairs.at(0).refresh);
        QCOMPARE(s->get(QStringLiteral("/api/trips"), pairs.at(0).access).status, 200);
        // The shared pair carries on normally: its refresh token rotates once more and the result
        // opens the API.
        const Pair next = refreshWith(pairs.at(0).refresh);
        QCOMPARE(next.status, 200);
        QCOMPARE(s->get(QStringLiteral("/api/trips"), next.access).status, 200);
    }

    // The client names the session by its refresh token only (no bearer token on /api/auth/).
    void logoutEndsTheServerSession_data()
    {
        // Two rows: signing out by sending the refresh token in the body, or by sending the access
        // token as bearer with no body.
        QTest::addColumn<bool>("byRefreshToken");
        QTest::newRow("refresh token in the body") << true;
        QTest::newRow("access token") << false;
    }
    void logoutEndsTheServerSession()
    {
        QFETCH(bool, byRefreshToken);
        const Reply in = s->post(QStringLiteral("/api/auth/login"), QString(),
                                 Json{{"email", "ana@test.local"}, {"password", kPassword}});
        QCOMPARE(in.status, 200);
        const QString access = qstr(in.json["token"].get<std::string>());
        const QString refresh = qstr(in.json["refreshToken"].get<std::string>());
        // Only one of the two calls runs; the access-token branch sends the bearer token and no
        // JSON body.
        const Reply out = byRefreshToken
            ? s->post(QStringLiteral("/api/auth/logout"), QString(), Json{{"refreshToken", str(refresh)}})
            : s->post(QStringLiteral("/api/auth/logout"), access);
        // 204 on success; the next two checks prove that both halves of the session are gone.
        QCOMPARE(out.status, 204);
        QCOMPARE(s->get(QStringLiteral("/api/trips"), access).status, 401);
        QCOMPARE(refreshWith(refresh).status, 401);
        // The fixture's separate session for the same user still works, so logout ends only the
        // named session.
        QCOMPARE(s->get(QStringLiteral("/api/trips"), s->fixture().driverTokenA).status, 200);
        // Signing out again, or of nothing, is not an error.
        QCOMPARE(s->post(QStringLiteral("/api/auth/logout"), QString(), Json{{"refreshToken", str(refresh)}}).status, 204);
    }

    // "valid" and "access" are markers for a real refresh token and for the admin's access token;
    // an empty token means the field is left out.
    void refreshRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("advance");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown") << "nao-existe" << qint64(0) << 401;
        // 30 * 24 * 3600 + 1 = 2592001 seconds, one second past thirty days.
        QTest::newRow("after 30 days") << "valid" << qint64(30LL * 24 * 3600 + 1) << 401;
        // An access token sent as a refresh token is refused, so the two kinds of token are not
        // interchangeable.
        QTest::newRow("an access token") << "access" << qint64(0) << 401;
        QTest::newRow("missing") << QString() << qint64(0) << 400;
    }
    void refreshRefused()
    {
        QFETCH(QString, token);
        QFETCH(qint64, advance);
        QFETCH(int, status);
        // Starts as an empty object so the "missing" row posts {} and gets 400 rather than 401.
        Json body = Json::object();
        if (token == QLatin1String("valid"))
            body["refreshToken"] = str(refreshTokenOf(QStringLiteral("admin@test.local")));
        else if (token == QLatin1String("access"))
            body["refreshToken"] = str(s->fixture().adminToken);
        else if (!token.isEmpty())
            body["refreshToken"] = str(token);
        // The clock moves after the token was issued, so the "after 30 days" row ages a real
        // token.
        s->advanceClock(advance);
        const Reply r = s->post(QStringLiteral("/api/auth/refresh"), QString(), body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.json.contains("accessToken"));
        QVERIFY(!r.message().isEmpty());
    }

    // Changing one's own password keeps the session that made the change and ends the user's other
    // sessions.
    void ownPasswordChangeEndsTheOtherSessions()
    {
        const Fixture& f = s->fixture();
        // A second sign-in of the same user, giving a session separate from the fixture's
        // driverTokenA.
        const QString other = s->login(QStringLiteral("ana@test.local"));
        const QString otherRefresh = refreshTokenOf(QStringLiteral("ana@test.local"));
        const Reply r = s->post(QStringLiteral("/api/users/%1/password").arg(f.driverUserA), f.driverTokenA,
                                Json{{"password", "NovaSenha 1 "}, {"currentPassword", kPassword}});
        // The body is printed if this fails, because the exact success status is not fixed here,
        // only that it is below 300.
        QVERIFY2(r.status < 300, r.body.constData());
        QCOMPARE(s->get(QStringLiteral("/api/trips"), f.driverTokenA).status, 200);   // this session stays
        QCOMPARE(s->get(QStringLiteral("/api/trips"), other).status, 401);
        QCOMPARE(s->post(QStringLiteral("/api/auth/refresh"), QString(), Json{{"refreshToken", str(otherRefresh)}}).status, 401);
        // Signing in with the one-argument login, which the checks below treat as the old
        // password, now fails.
        QVERIFY(s->login(QStringLiteral("ana@test.local")).isEmpty());
        // The new password, trailing blank included, signs in as given, so the server does not
        // trim passwords.
        QVERIFY(!s->login(QStringLiteral("ana@test.local"), QStringLiteral("NovaSenha 1 ")).isEmpty());
    }

    // Refusals are business answers (never 401/403, which the client takes for an ended session)
    // and change nothing: the old password still signs in, every session stays, nothing is audited.
    void ownPasswordChangeRefused_data()
    {
        // who picks the caller's token and target the account whose password is posted; an empty
        // current means currentPassword is not sent.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong current password") << "driverA" << "driverA" << "errada1" << "Xy7#pq2Lmz" << "Senha atual incorreta.";
        QTest::newRow("no current password") << "driverA" << "driverA" << "" << "Xy7#pq2Lmz" << "Informe a senha atual.";
        QTest::newRow("admin's own without current") << "admin" << "admin" << "" << "Xy7#pq2Lmz" << "Informe a senha atual.";
        QTest::newRow("short new password") << "driverA" << "driverA" << kPassword << "Xy7#pq2" << "A senha deve ter pelo menos 8 caracteres.";
        QTest::newRow("blank new password") << "driverA" << "driverA" << kPassword << "         " << "A senha deve ter pelo menos 8 caracteres.";
        QTest::newRow("too like the current one") << "driverA" << "driverA" << kPassword << "Senha@124" << "A nova senha e muito parecida com a senha atual.";
        QTest::newRow("the current one again") << "driverA" << "driverA" << kPassword << kPassword << "A nova senha deve ser diferente da senha atual.";
        QTest::newRow("admin's own, nine characters") << "admin" << "admin" << kPassword << "Xy7#pq2Lm" << "A senha de um administrador deve ter pelo menos 10 caracteres.";
        QTest::newRow("driver on another user") << "driverA" << "driverB" << kPassword << "Xy7#pq2Lmz" << "Voce so pode alterar a sua propria senha.";
        QTest::newRow("maintenance on the admin") << "maintenance" << "admin" << kPassword << "Xy7#pq2Lmz" << "Voce so pode alterar a sua propria senha.";
    }
    void ownPasswordChangeRefused()
    {
        QFETCH(QString, who);
        QFETCH(QString, target);
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const Fixture& f = s->fixture();
        // Any who other than "admin" and "driverA" uses the maintenance token.
        const auto token = [&](const QString& w) {
            return w == QLatin1String("admin") ? f.adminToken : w == QLatin1String("driverA") ? f.driverTokenA
                                                             : f.maintToken;
        };
        // Any target other than "admin" and "driverA" maps to the second driver's user id, as in
        // the "driverB" rows.
        const auto userId = [&](const QString& w) {
            return w == QLatin1String("admin") ? f.adminUser : w == QLatin1String("driverA") ? f.driverUserA : f.driverUserB;
        };
        // Same fallback as userId, so the final check signs in the account that was targeted.
        const auto email = [&](const QString& w) {
            return w == QLatin1String("admin") ? QStringLiteral("admin@test.local")
                   : w == QLatin1String("driverA") ? QStringLiteral("ana@test.local") : QStringLiteral("bruno@test.local");
        };
        // Counted before the request so the check below can show that a refusal writes no audit
        // row.
        const qint64 audits = s->count(QStringLiteral("audit_log"));
        Json body{{"password", str(password)}};
        // An empty current leaves the field out entirely, which the "no current password" rows
        // rely on.
        if (!current.isEmpty())
            body["currentPassword"] = str(current);
        const Reply r = s->post(QStringLiteral("/api/users/%1/password").arg(userId(target)), token(who), body);
        // Every refusal is 422 with an exact message, never 401 or 403.
        QCOMPARE(r.status, 422);
        QCOMPARE(r.message(), message);
        QCOMPARE(s->count(QStringLiteral("audit_log")), audits);
        // The caller's own session keeps working after the refusal.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles?size=1"), token(who)).status, 200);
        // The target's old password still signs in, so nothing was changed.
        QVERIFY(!s->login(email(target)).isEmpty());
    }

    // Every place a password is set applies the same rule: eight characters, ten for an
    // administrator's account, and nothing the checker's dictionary or the account's own name and
    // e-mail make easy to guess.
    void newPasswordsFollowTheRule_data()
    {
        // where is "create" (admin creates the user), "set" (admin sets the password) or "own"
        // (the user changes it, sending the current password); an empty message means the password
        // is accepted.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");   // empty: accepted
        // Every rule row is produced once for each of the three places, with the place as a
        // row-name prefix.
        const QStringList places = {"create", "set", "own"};
        for (const QString& where : places) {
            const QByteArray w = where.toLatin1();
            const QString own = where == QLatin1String("own") ? QStringLiteral("DRIVER") : QString();
            QTest::newRow(w + ": six digits") << where << "DRIVER" << "123456" << "A senha deve ter pelo menos 8 caracteres.";
            QTest::newRow(w + ": eight digits in a row") << where << "DRIVER" << "12345678"
                                                         << "A senha e simples demais: evite sequencias e padroes previsiveis.";
            QTest::newRow(w + ": a dictionary word") << where << "DRIVER" << "password123"
                                                     << "A senha e baseada em uma palavra de dicionario.";
            QTest::newRow(w + ": the account's name") << where << "DRIVER" << "Motorista#2026"
                                                      << "A senha nao pode conter o nome ou o email do usuario.";
            QTest::newRow(w + ": a good one") << where << "DRIVER" << "Xy7#pq2L" << "";
            // The administrator length rows are produced only for create and set; own runs only
            // with the DRIVER role.
            if (where != QLatin1String("own")) {
                QTest::newRow(w + ": nine for an administrator") << where << "ADMIN" << "Xy7#pq2Lm"
                                                                 << "A senha de um administrador deve ter pelo menos 10 caracteres.";
                QTest::newRow(w + ": ten for an administrator") << where << "ADMIN" << "Xy7#pq2Lmz" << "";
            }
        }
    }
    // Applies one password in the chosen place, then checks both the answer and whether that
    // password can sign in afterwards.
    void newPasswordsFollowTheRule()
    {
        QFETCH(QString, where);
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const Fixture& f = s->fixture();
        // The same e-mail on every row works only because init starts each row with a fresh
        // server.
        const QString email = QStringLiteral("motorista.novo@test.local");
        Reply r;
        if (where == QLatin1String("create")) {
            r = s->post(QStringLiteral("/api/users"), f.adminToken,
                        Json{{"name", "Pedro Motorista"}, {"email", str(email)}, {"password", str(password)}, {"role", str(role)}});
        } else {
            // For set and own the user is created first by the helper, and the password is then
            // posted to that user's id.
            const qint64 id = s->createUser(QStringLiteral("Pedro Motorista"), email, role, std::nullopt);
            Json body{{"password", str(password)}};
            QString token = f.adminToken;
            // The new user signs in with the one-argument login and sends kPassword as the current
            // password, so the request carries both.
            if (where == QLatin1String("own")) {
                token = s->login(email);
                body["currentPassword"] = kPassword;
            }
            r = s->post(QStringLiteral("/api/users/%1/password").arg(id), token, body);
        }
        // Accepted means a status below 300 and that the new password then signs in.
        if (message.isEmpty()) {
            QVERIFY2(r.status < 300, r.body.constData());
            QVERIFY(!s->login(email, password).isEmpty());
        } else {
            QCOMPARE(r.status, 422);
            QCOMPARE(r.message(), message);
            // A refused password must not sign in, so a 422 cannot hide a change that was stored
            // anyway.
            QVERIFY(s->login(email, password).isEmpty());
        }
    }

    // An admin setting another user's password needs no current password and ends every session of
    // that user.
    void passwordSetByAdminEndsEverySession()
    {
        const Fixture& f = s->fixture();
        const QString refresh = refreshTokenOf(QStringLiteral("bruno@test.local"));
        QCOMPARE(s->post(QStringLiteral("/api/users/%1/password").arg(f.driverUserB), f.adminToken,
                         Json{{"password", "Outra@2026"}}).status, 204);
        // The user's fixture session and the fresh refresh token both stop working, while the
        // admin's session goes on.
        QCOMPARE(s->get(QStringLiteral("/api/trips"), f.driverTokenB).status, 401);
        QCOMPARE(refreshWith(refresh).status, 401);
        QCOMPARE(s->get(QStringLiteral("/api/trips"), f.adminToken).status, 200);
    }

    // Deactivation ends the user's sessions, refuses sign-in with 403 even with the right
    // password, and activation lifts that.
    void deactivationEndsSessionsAndBlocksSignIn()
    {
        const Fixture& f = s->fixture();
        const QString refresh = refreshTokenOf(QStringLiteral("bruno@test.local"));
        const Reply off = s->post(QStringLiteral("/api/users/%1/deactivate").arg(f.driverUserB), f.adminToken);
        QCOMPARE(off.status, 200);
        QCOMPARE(off.json["active"].get<bool>(), false);
        QCOMPARE(s->get(QStringLiteral("/api/trips"), f.driverTokenB).status, 401);
        QCOMPARE(s->post(QStringLiteral("/api/auth/refresh"), QString(), Json{{"refreshToken", str(refresh)}}).status, 401);
        const Reply blocked = s->post(QStringLiteral("/api/auth/login"), QString(),
                                      Json{{"email", "bruno@test.local"}, {"password", kPassword}});
        // 403, not 401, tells an inactive account apart from wrong credentials.
        QCOMPARE(blocked.status, 403);
        // Activation answers 200, and the same password signs in again.
        QCOMPARE(s->post(QStringLiteral("/api/users/%1/activate").arg(f.driverUserB), f.adminToken).status, 200);
        QVERIFY(!s->login(QStringLiteral("bruno@test.local")).isEmpty());
    }

    // Neither tokens nor passwords are stored in readable form in the database.
    void secretsAreStoredOnlyAsDigests()
    {
        const Fixture& f = s->fixture();
        Db& db = s->server().db();
        // The raw token matches no row, while its tokenDigest matches exactly one, so only the
        // digest is stored.
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token_hash = ?"), {f.adminToken}), 0);
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM tokens WHERE token_hash = ?"), {tokenDigest(f.adminToken)}), 1);
        for (const Row& u : db.rows(QStringLiteral("SELECT password_hash FROM users"))) {
            // Every stored password hash uses the Argon2id encoded form, which begins with
            // "$argon2id$".
            QVERIFY(u.s("password_hash").startsWith(QLatin1String("$argon2id$")));
            QVERIFY(!u.s("password_hash").contains(QLatin1String(kPassword)));
        }
    }

    // Each successful sign-in adds exactly one LOGIN row to the audit log.
    void signInIsAudited()
    {
        const qint64 before = s->server().db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'LOGIN'"));
        QVERIFY(!s->login(QStringLiteral("manut@test.local")).isEmpty());
        QCOMPARE(s->server().db().scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'LOGIN'")), before + 1);
    }

    // Costs 3 and 16 KiB are set to differ from the configured ones, so a rehash can be detected.
    void weakerStoredHashIsUpgradedAtSignIn()
    {
        // A hash made with other costs is replaced by one with the configured costs after a good sign-in.
        HashCost weak;
        weak.opsLimit = 3;
        weak.memLimitBytes = 16 * 1024;
        // The hash is written straight into the database, bypassing the password rules, so the
        // next sign-in starts from the weak hash.
        s->server().db().exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                              {hashPassword(QString::fromLatin1(kPassword), weak), s->fixture().maintUser});
        QVERIFY(!s->login(QStringLiteral("manut@test.local")).isEmpty());
        const QString stored = s->server().db().one(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"),
                                                    {s->fixture().maintUser})->s("password_hash");
        // passwordNeedsRehash is false only if the stored hash now carries the configured costs,
        // so a rewrite took place during sign-in.
        QVERIFY(!passwordNeedsRehash(stored, s->server().config().hashCost));
    }

    // Sign-in attempts run in-process, each from the address it names. A step is
    // "<account> <address> <right|wrong> <status>[:<Retry-After>][~<ms the answer is held>]", or
    // "+<seconds>" to move the clock; the hold is checked where given.
    void failedSignInsAreThrottled_data()
    {
        // Each row is a script of steps run in order against one fresh server.
        QTest::addColumn<QStringList>("steps");
        // Five failures on one account, each from its own address, so no single address reaches
        // five.
        const QStringList fiveOnAna{"ana 10.0.0.1 wrong 401~0", "ana 10.0.0.2 wrong 401~0", "ana 10.0.0.3 wrong 401~0",
                                    "ana 10.0.0.4 wrong 401~0", "ana 10.0.0.5 wrong 401~0"};
        // Five failures from one address, which is enough to make that address wait.
        const QStringList fiveFromOne{"ana 10.0.0.1 wrong 401", "ana 10.0.0.1 wrong 401", "ana 10.0.0.1 wrong 401",
                                      "ana 10.0.0.1 wrong 401", "ana 10.0.0.1 wrong 401"};
        // After five account failures a correct password is held for 1000 ms but still succeeds,
        // and another account on the same address is not held.
        QTest::newRow("failures from other addresses slow an account down, never refuse it")
            << fiveOnAna + QStringList{"ana 10.0.0.6 right 200~1000", "bruno 10.0.0.6 right 200~0"};
        // Holds go 1000, 2000, 4000, 8000, then stay at 8000, a correct password included.
        QTest::newRow("each further failure doubles the delay, up to eight seconds")
            << fiveOnAna + QStringList{"ana 10.0.0.6 wrong 401~1000", "ana 10.0.0.7 wrong 401~2000",
                                       "ana 10.0.0.8 wrong 401~4000", "ana 10.0.0.9 wrong 401~8000",
                                       "ana 10.0.0.10 wrong 401~8000", "ana 10.0.0.11 right 200~8000"};
        QTest::newRow("a success clears the account's delay")
            << fiveOnAna + QStringList{"ana 10.0.0.6 right 200~1000", "ana 10.0.0.6 wrong 401~0", "ana 10.0.0.7 right 200~0"};
        // The sixth attempt from the same address is refused with Retry-After 60, while another
        // address signs in, held 1000 ms for the account's five failures.
        QTest::newRow("five failures from one address make it wait a minute")
            << fiveFromOne + QStringList{"ana 10.0.0.1 right 429:60", "ana 10.0.0.2 right 200~1000"};
        // After 59 seconds one second is left, which the message rounds up to one minute; one more
        // second and the right password works.
        QTest::newRow("after the wait the right password works")
            << fiveFromOne + QStringList{"+59", "ana 10.0.0.1 right 429:1", "+1", "ana 10.0.0.1 right 200~1000"};
        // The doubling follows the address, not the account: the second account's failure from the
        // same address brings the wait to 240.
        QTest::newRow("each further failure doubles the wait")
            << fiveFromOne + QStringList{"+60", "ana 10.0.0.1 wrong 401", "ana 10.0.0.1 right 429:120", "+120",
                                         "bruno 10.0.0.1 wrong 401", "bruno 10.0.0.1 right 429:240"};
        // The waits run 60, 120, 240, 480, 960, 1920; the next doubling would be 3840, so it is
        // cut to 3600.
        QTest::newRow("the wait stops growing at an hour")
            << fiveFromOne + QStringList{"+60", "ana 10.0.0.1 wrong 401", "+120", "ana 10.0.0.1 wrong 401", "+240",
                                         "ana 10.0.0.1 wrong 401", "+480", "ana 10.0.0.1 wrong 401", "+960",
                                         "ana 10.0.0.1 wrong 401", "+1920", "ana 10.0.0.1 wrong 401",
                                         "ana 10.0.0.1 right 429:3600", "+3600", "ana 10.0.0.1 right 200"};
        // After a gap of 301 seconds the four earlier failures no longer count, so the fifth is
        // neither held nor followed by a wait.
        QTest::newRow("failures more than five minutes apart do not add up")
            << QStringList{"ana 10.0.0.1 wrong 401", "ana 10.0.0.2 wrong 401", "ana 10.0.0.3 wrong 401",
                           "ana 10.0.0.4 wrong 401", "+301", "ana 10.0.0.5 wrong 401~0", "ana 10.0.0.6 right 200~0"};
        // Five failures across five accounts from one address make every account wait there, but
        // the same accounts sign in unheld from other addresses.
        QTest::newRow("five failures from one address make it wait for every account")
            << QStringList{"ana 10.0.0.1 wrong 401", "bruno 10.0.0.1 wrong 401", "admin 10.0.0.1 wrong 401",
                           "manut 10.0.0.1 wrong 401", "ninguem 10.0.0.1 wrong 401", "manut 10.0.0.1 right 429:60",
                           "manut 10.0.0.2 right 200~0", "ana 10.0.0.3 right 200~0"};
        // Four failures, a success, then one more failure still make five for the address, and the
        // next attempt is refused.
        QTest::newRow("a success does not clear the address's count")
            << QStringList{"ana 10.0.0.1 wrong 401", "bruno 10.0.0.1 wrong 401", "admin 10.0.0.1 wrong 401",
                           "ninguem 10.0.0.1 wrong 401", "manut 10.0.0.1 right 200", "ana 10.0.0.1 wrong 401",
                           "ana 10.0.0.1 right 429:60"};
    }
    // Runs each step through server().handle() in-process, so the remote address can be chosen
    // freely and the hold is read from the response instead of waited out.
    void failedSignInsAreThrottled()
    {
        QFETCH(QStringList, steps);
        for (const QString& step : steps) {
            // A step such as "+59" only moves the clock and makes no request.
            if (step.startsWith(QLatin1Char('+'))) {
                s->advanceClock(step.mid(1).toLongLong());
                continue;
            }
            const QStringList w = step.split(QLatin1Char(' '));
            const QStringList held = w.at(3).split(QLatin1Char('~'));
            const QStringList expected = held.at(0).split(QLatin1Char(':'));
            Request req;
            req.method = "POST";
            req.path = QStringLiteral("/api/auth/login");
            req.headers = {{"Content-Type", "application/json"}};
            // Set directly on the Request because no network connection exists to supply it.
            req.remoteAddress = w.at(1);
            req.body = Json{{"email", str(w.at(0) + QStringLiteral("@test.local"))},
                            {"password", w.at(2) == QLatin1String("right") ? kPassword : "Errada@123"}}
                           .dump()
                           .c_str();
            // handle() reports the hold in delayMs rather than waiting, so the step finishes at
            // once.
            const Response r = s->server().handle(req);
            QVERIFY2(r.status == expected.at(0).toInt(), qPrintable(step + QStringLiteral(" answered ") + QString::number(r.status)));
            QByteArray retryAfter;
            for (const auto& h : r.headers) {
                if (h.first == "Retry-After")
                    retryAfter = h.second;
            }
            // When the step gives no ":" part, expected.value(1) is empty, so the answer must
            // carry no Retry-After value.
            QCOMPARE(retryAfter, expected.value(1).toLatin1());
            if (held.size() > 1)
                QVERIFY2(r.delayMs == held.at(1).toLongLong(), qPrintable(step + QStringLiteral(" held ") + QString::number(r.delayMs)));
            if (r.status == 429) {
                const Json body = Json::parse(r.body.constBegin(), r.body.constEnd());
                // Seconds are rounded up to whole minutes: 60 gives 1, 1 gives 1, 3600 gives 60.
                const qint64 minutes = (expected.at(1).toLongLong() + 59) / 60;
                QCOMPARE(qstr(body["message"].get<std::string>()),
                         QStringLiteral("Muitas tentativas de entrada. Tente de novo em %1 minuto(s).").arg(minutes));
            }
        }
    }

    // Over HTTP the count follows the connection's address: every test request comes from loopback.
    void throttleCountsTheConnectionsAddress()
    {
        // Counted first so the end can prove the refused correct sign-in created no session.
        const qint64 sessions = s->count(QStringLiteral("sessions"));
        // Five accounts fail once each; over HTTP all come from loopback, so the address reaches
        // five failures while no account does.
        for (const char* account : {"ana", "bruno", "admin", "manut", "caio"}) {
            const Reply r = s->post(QStringLiteral("/api/auth/login"), QString(),
                                    Json{{"email", std::string(account) + "@test.local"}, {"password", "Errada@123"}});
            QCOMPARE(r.status, 401);
        }
        const Reply r = s->post(QStringLiteral("/api/auth/login"), QString(),
                                Json{{"email", "ana@test.local"}, {"password", kPassword}});
        // The sixth request, with the right password, is refused because the loopback address is
        // waiting.
        QCOMPARE(r.status, 429);
        QCOMPARE(r.header("Retry-After"), QByteArray("60"));
        QVERIFY(r.message().startsWith(QLatin1String("Muitas tentativas de entrada.")));
        QCOMPARE(s->count(QStringLiteral("sessions")), sessions);
    }

    // Over HTTP a held answer arrives after its delay, and the server answers others meanwhile.
    void heldSignInAnswerArrivesLater()
    {
        // Fails the account kFailuresAllowed times from distinct addresses, so the account is held
        // on its next attempt while no address waits.
        for (int i = 1; i <= SignInThrottle::kFailuresAllowed; ++i) {
            Request req;
            req.method = "POST";
            req.path = QStringLiteral("/api/auth/login");
            req.headers = {{"Content-Type", "application/json"}};
            req.remoteAddress = QStringLiteral("10.0.0.%1").arg(i);
            req.body = QByteArray::fromStdString(Json{{"email", "ana@test.local"}, {"password", "Errada@123"}}.dump());
            QCOMPARE(s->server().handle(req).status, 401);
        }
        // Over real HTTP the hold becomes an actual delay on the connection, measured on the wall
        // clock.
        QNetworkAccessManager nam;
        QNetworkRequest login(QUrl(s->baseUrl() + QStringLiteral("/api/auth/login")));
        login.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* held = nam.post(login, QByteArray::fromStdString(Json{{"email", "ana@test.local"}, {"password", kPassword}}.dump()));
        // Another request is answered while the held sign-in is pending, so the hold does not
        // block the server.
        QCOMPARE(s->get(QStringLiteral("/api/vehicles?size=1"), s->fixture().adminToken).status, 200);
        // The held reply must still be pending after the other request has come back.
        QVERIFY(!held->isFinished());
        // Up to 20 seconds of event loop for the held answer to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(held->isFinished(), 20000);
        // 900 rather than 1000 ms leaves room for timer coarseness around the expected one-second
        // hold.
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        held->deleteLater();
    }

    // From a peer that is not a trusted proxy, X-Forwarded-For is the caller's own words: forged
    // entries neither spread failures over made-up addresses nor lift a wait.
    void forwardedForIsIgnoredWithoutATrustedProxy()
    {
        // Gives each failed request its own forged X-Forwarded-For address.
        int n = 0;
        for (const char* account : {"ana", "bruno", "admin", "manut", "caio"}) {
            const Reply r = s->request("POST", QStringLiteral("/api/auth/login"), QString(),
                                       Json{{"email", std::string(account) + "@test.local"}, {"password", "Errada@123"}},
                                       {{"X-Forwarded-For", QByteArray("198.51.100.") + QByteArray::number(++n)}});
            QCOMPARE(r.status, 401);
        }
        const Json right{{"email", "ana@test.local"}, {"password", kPassword}};
        // A fresh forged address does not lift the wait on loopback.
        QCOMPARE(s->request("POST", QStringLiteral("/api/auth/login"), QString(), right,
                            {{"X-Forwarded-For", "203.0.113.8"}}).status, 429);
    }

    // A reverse proxy named by the configuration names the client in X-Forwarded-For.
    void throttleBehindATrustedProxyCountsTheForwardedAddress()
    {
        s = std::make_unique<TestServer>([](ServerConfig& c) {
            // The optional is dereferenced without a check, since a plain IPv4 address parses.
            c.trustedProxies = *parseTrustedProxies({QStringLiteral("127.0.0.1")}, nullptr);
        });
        s->seedFixture();
        const QList<QPair<QByteArray, QByteArray>> viaProxy{{"X-Forwarded-For", "198.51.100.4, 203.0.113.7"}};
        for (const char* account : {"ana", "bruno", "admin", "manut", "caio"}) {
            const Reply r = s->request("POST", QStringLiteral("/api/auth/login"), QString(),
                                       Json{{"email", std::string(account) + "@test.local"}, {"password", "Errada@123"}}, viaProxy);
            QCOMPARE(r.status, 401);
        }
        const Json right{{"email", "ana@test.local"}, {"password", kPassword}};
        // The forwarded client has reached five failures, so the right password is refused.
        QCOMPARE(s->request("POST", QStringLiteral("/api/auth/login"), QString(), right, viaProxy).status, 429);
        // A different forwarded client is not waiting and signs in, so the count follows the
        // forwarded address, not the peer.
        QCOMPARE(s->request("POST", QStringLiteral("/api/auth/login"), QString(), right,
                            {{"X-Forwarded-For", "203.0.113.8"}}).status, 200);
    }

    // trusted is one string that may hold a comma list of addresses and prefixes; client is the
    // address clientAddress must pick.
    void clientAddressBelievesOnlyTrustedProxies_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("forwardedFor");
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("client");
        // An empty trusted list means the header is ignored and the peer itself is the client.
        QTest::newRow("nothing trusted, loopback peer") << "127.0.0.1" << QByteArray("203.0.113.7") << "" << "127.0.0.1";
        QTest::newRow("untrusted peer") << "192.0.2.9" << QByteArray("203.0.113.7") << "127.0.0.1" << "192.0.2.9";
        // Only the rightmost entry counts; the leftmost is whatever the caller claimed.
        QTest::newRow("trusted peer: the entry it added")
            << "127.0.0.1" << QByteArray("198.51.100.4, 203.0.113.7") << "127.0.0.1" << "203.0.113.7";
        QTest::newRow("past a chain of trusted proxies")
            << "127.0.0.1" << QByteArray("198.51.100.4, 203.0.113.7, 10.1.2.3") << "127.0.0.1, 10.0.0.0/8" << "203.0.113.7";
        // The IPv4-mapped IPv6 peer must match the trusted IPv4 address 127.0.0.1.
        QTest::newRow("mapped IPv6 peer") << "::ffff:127.0.0.1" << QByteArray("203.0.113.7") << "127.0.0.1" << "203.0.113.7";
        QTest::newRow("no header") << "127.0.0.1" << QByteArray() << "127.0.0.1" << "127.0.0.1";
        // An entry that is not an address leaves the peer as the client.
        QTest::newRow("not an address") << "127.0.0.1" << QByteArray("unknown") << "127.0.0.1" << "127.0.0.1";
        QTest::newRow("IPv6 client") << "::1" << QByteArray("2001:db8::5") << "::1" << "2001:db8::5";
    }
    void clientAddressBelievesOnlyTrustedProxies()
    {
        QFETCH(QString, peer);
        QFETCH(QByteArray, forwardedFor);
        QFETCH(QString, trusted);
        QFETCH(QString, client);
        // Even the empty string from the first row must parse, so the QVERIFY below holds on every
        // row.
        const auto proxies = parseTrustedProxies({trusted}, nullptr);
        QVERIFY(proxies);
        QCOMPARE(clientAddress(QHostAddress(peer), forwardedFor, *proxies), client);
    }

    void trustedProxyValues_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("ranges");   // -1: refused
        // Two values, the second a comma list, give three ranges in all.
        QTest::newRow("repeated and comma lists") << QStringList{"127.0.0.1", "10.0.0.0/8, ::1"} << 3;
        QTest::newRow("none") << QStringList{} << 0;
        // Host names are refused rather than looked up.
        QTest::newRow("a host name") << QStringList{"proxy.local"} << -1;
        QTest::newRow("a bad prefix") << QStringList{"10.0.0.0/99"} << -1;
    }
    void trustedProxyValues()
    {
        QFETCH(QStringList, values);
        QFETCH(int, ranges);
        QString error;
        const auto parsed = parseTrustedProxies(values, &error);
        // -1 stands for a refused list, that is an empty optional.
        QCOMPARE(parsed ? int(parsed->size()) : -1, ranges);
        // The error text is filled exactly when the list is refused.
        QCOMPARE(error.isEmpty(), ranges >= 0);
    }
};

// Runs the test cases under a QCoreApplication without GUI, whose event loop drives the
// QNetworkAccessManager checks.
QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"
