/*
 * Tests LoginPageState: the input validation, the request sent through a real ApiService and
 * AuthService to a ScriptedServer, the error messages it shows, the busy and loggedIn signals, and
 * the demo account helpers. Fixture wires one chain of server, network manager, API client, fake
 * stores, auth service and page state for each test. Network tests run loginTask to completion
 * with runTask and then inspect the state, signal spies and the requests the server recorded.
 */
#include "data/api_service.h"
#include "data/auth_service.h"
#include "fake_platform.h"
#include "features/auth/login_page_state.h"
#include "scripted_server.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {
// Successful login answer used by two tests. successSendsTrimmedValuesAndReportsTheUser reads the
// user's name from it through the loggedIn signal.
const QByteArray kSignedIn =
    R"({"token":"t1","refreshToken":"r1","userId":7,"name":"Ana Paula","email":"ana@exemplo.com","role":"ADMIN"})";
}

class TestLoginPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("refused");
        QTest::newRow("both filled") << "a@b.c" << "x" << false;
        QTest::newRow("empty email") << "" << "x" << true;
        QTest::newRow("empty password") << "a@b.c" << "" << true;
        // Fields holding only whitespace are refused like empty ones, so validation trims before
        // checking.
        QTest::newRow("blanks in email") << "   " << "x" << true;
        QTest::newRow("blanks in password") << "a@b.c" << " \t " << true;
    }
    void validation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, refused);
        const auto message = LoginPageState::validate(email, password);
        QCOMPARE(message.has_value(), refused);
        if (refused)
            QCOMPARE(*message, QStringLiteral("Preencha email e senha."));
    }

    // Validation runs before the busy flag is set: busyChanged never fires and the server receives
    // no request.
    void blankFieldsMakeNoRequest()
    {
        Fixture f;
        f.state.setEmail(QStringLiteral("   "));
        f.state.setPassword(QStringLiteral("segredo"));
        QSignalSpy busy(&f.state, &LoginPageState::busyChanged);
        runTask(f.state.loginTask());
        QCOMPARE(f.state.errorText(), QStringLiteral("Preencha email e senha."));
        QCOMPARE(busy.size(), 0);
        QCOMPARE(f.server.requests().size(), 0);
    }

    void failedSignInMessages_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("message");
        // 401 and 403 both map to the same credentials message and ignore the server's text. Other
        // statuses show the server's message, or "Erro" plus the status when the body is empty.
        QTest::newRow("401") << ScriptedAnswer::json(401, R"({"message":"Credenciais invalidas"})")
                             << "Email ou senha incorretos.";
        QTest::newRow("403") << ScriptedAnswer::json(403, R"({"message":"Conta bloqueada"})")
                             << "Email ou senha incorretos.";
        QTest::newRow("500 with message") << ScriptedAnswer::json(500, R"({"message":"Falha interna"})")
                                          << "Falha interna";
        QTest::newRow("502 without body") << ScriptedAnswer::empty(502) << "Erro 502";
        // A 200 answer whose body is not a JSON object is treated as a failed sign-in with the
        // fixed connection message.
        QTest::newRow("unreadable answer") << ScriptedAnswer::json(200, R"(["not","an","object"])")
                                           << "Nao foi possivel conectar ao servidor.";
    }
    void failedSignInMessages()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, message);
        Fixture f;
        f.server.on("POST", "/api/auth/login", answer);
        f.state.setEmail(QStringLiteral("ana@exemplo.com"));
        f.state.setPassword(QStringLiteral("errada"));
        QSignalSpy loggedIn(&f.state, &LoginPageState::loggedIn);
        runTask(f.state.loginTask());
        QCOMPARE(f.state.errorText(), message);
        QVERIFY(!f.state.busy());
        QCOMPARE(loggedIn.size(), 0);
        // What the user typed stays for the next attempt.
        QCOMPARE(f.state.email(), QStringLiteral("ana@exemplo.com"));
        QCOMPARE(f.state.password(), QStringLiteral("errada"));
    }

    // With the server closed, the text must come from the network client and contain the base URL,
    // not the fixed unreachable message.
    void noServerShowsTheClientsConnectionMessage()
    {
        Fixture f;
        const QString base = f.server.baseUrl();
        f.server.close();
        f.state.setEmail(QStringLiteral("ana@exemplo.com"));
        f.state.setPassword(QStringLiteral("x"));
        runTask(f.state.loginTask());
        QVERIFY(f.state.hasError());
        QVERIFY2(f.state.errorText() != LoginPageState::unreachableMessage(), qPrintable(f.state.errorText()));
        QVERIFY2(f.state.errorText().contains(base), qPrintable(f.state.errorText()));
    }

    void successSendsTrimmedValuesAndReportsTheUser()
    {
        Fixture f;
        f.server.on("POST", "/api/auth/login", ScriptedAnswer::json(200, kSignedIn));
        f.state.setEmail(QStringLiteral("  ana@exemplo.com "));
        f.state.setPassword(QStringLiteral(" segredo\t"));
        QSignalSpy loggedIn(&f.state, &LoginPageState::loggedIn);
        QSignalSpy busy(&f.state, &LoginPageState::busyChanged);
        runTask(f.state.loginTask());
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(loggedIn.first().first().value<AppUser>().name(), QStringLiteral("Ana Paula"));
        QVERIFY(!f.state.hasError());
        QVERIFY(!f.state.busy());
        // busyChanged fires exactly twice per successful attempt, once when set and once when
        // cleared.
        QCOMPARE(busy.size(), 2); // set, then cleared
        // The recorded request body shows that surrounding spaces and tabs were stripped from both
        // fields before sending.
        const Json body = Json::parse(f.server.requests().first().body.toStdString());
        QCOMPARE(body["email"].get<std::string>(), std::string("ana@exemplo.com"));
        QCOMPARE(body["password"].get<std::string>(), std::string("segredo"));
    }

    void aNewAttemptClearsThePreviousError()
    {
        Fixture f;
        // The server answers the queued responses in order, one per request: first a 401, then a
        // success delayed by 50 ms.
        f.server.on("POST", "/api/auth/login",
                    QList<ScriptedAnswer>{ScriptedAnswer::json(401, "{}"),
                                          ScriptedAnswer::json(200, kSignedIn).withDelay(std::chrono::milliseconds(50))});
        f.state.setEmail(QStringLiteral("ana@exemplo.com"));
        f.state.setPassword(QStringLiteral("x"));
        runTask(f.state.loginTask());
        QVERIFY(f.state.hasError());
        QStringList seen;
        // Connected only after the first attempt, so it records only the second attempt's busy
        // transition. "clear" means the old error was removed before busy became true.
        connect(&f.state, &LoginPageState::busyChanged, this, [&] {
            if (f.state.busy())
                seen << (f.state.hasError() ? QStringLiteral("error") : QStringLiteral("clear"));
        });
        runTask(f.state.loginTask());
        QCOMPARE(seen, QStringList{QStringLiteral("clear")});
        QVERIFY(!f.state.hasError());
    }

    void demoTileOverwritesBothFields()
    {
        LoginPageState state;
        DemoAccount driver{QStringLiteral("Motorista"), QStringLiteral("DRIVER"), QStringLiteral("Joao"),
                           QStringLiteral("motorista@exemplo.com"), QStringLiteral("pw2")};
        state.setDemoAccounts(QList<DemoAccount>{driver});
        state.setEmail(QStringLiteral("digitado@exemplo.com"));
        state.setPassword(QStringLiteral("digitada"));
        // Picking a demo tile replaces both fields outright and does not start a login, so busy
        // stays false.
        state.useDemoAccount(0);
        QCOMPARE(state.email(), QStringLiteral("motorista@exemplo.com"));
        QCOMPARE(state.password(), QStringLiteral("pw2"));
        QVERIFY(!state.busy());
        state.useDemoAccount(5); // out of range: nothing changes
        QCOMPARE(state.email(), QStringLiteral("motorista@exemplo.com"));
    }

    void demoIconByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("icon");
        QTest::newRow("admin") << "ADMIN" << "admin_panel_settings";
        QTest::newRow("driver") << "DRIVER" << "directions_car";
        QTest::newRow("maintenance") << "MAINTENANCE" << "build";
        // An empty role, like any unlisted role, gets the admin icon.
        QTest::newRow("unknown reads as admin") << "" << "admin_panel_settings";
    }
    void demoIconByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, icon);
        QCOMPARE(LoginPageState::demoIcon(role), icon);
    }

private:
    // Members initialise in declaration order, which this struct relies on: server must exist
    // before api reads its baseUrl, and api, prefs and credentials before auth takes their
    // addresses.
    struct Fixture
    {
        ScriptedServer server;
        QNetworkAccessManager network;
        ApiService api{&network, server.baseUrl()};
        FakePreferencesStore prefs;
        FakeCredentialStore credentials;
        AuthService auth{&api, &prefs, &credentials};
        LoginPageState state;
        Fixture() { state.setAuth(&auth); }
    };
};

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
