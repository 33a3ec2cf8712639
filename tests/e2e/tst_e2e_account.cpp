// A driver changes their own password against a real veloma-server through the profile page's state:
// a wrong current password is refused with the server's words and changes nothing; the right one
// changes it, the old password no longer signs in and the new one does.

#include "e2e_client.h"
#include "features/account/profile_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestE2eAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void ownPasswordChange()
    {
        const DemoAccount account = demoAccount(u"DRIVER"_s);
        QTemporaryDir docs;
        E2eClient driver(m_server->baseUrl(), docs.path());
        runTask(driver.signIn(u"DRIVER"_s));
        ProfilePageState page;
        page.setStore(&driver.store());
        page.setUser(driver.user());
        const QString next = u"Nova senha 2027"_s;

        QSignalSpy said(&page, &ProfilePageState::message);
        PasswordForm& form = *page.passwordForm();
        form.openNew();
        form.setCurrentPassword(u"nao-e-esta"_s);
        form.setNewPassword(next);
        form.setConfirmation(next);
        QVERIFY(!runTask(page.changePasswordTask()));
        QCOMPARE(form.errorText(), u"Senha atual incorreta."_s);
        QVERIFY(form.isOpen());
        // A business refusal, not an ended session: the driver is still signed in.
        QVERIFY(runTask(driver.api().get(u"/api/vehicles?size=1"_s)).is_object());

        form.setCurrentPassword(account.password);
        QVERIFY(runTask(page.changePasswordTask()));
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.first().first().toString(), u"Senha alterada com sucesso!"_s);

        QTemporaryDir otherDocs;
        E2eClient again(m_server->baseUrl(), otherDocs.path());
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(again.auth().login(account.email, account.password)));
        const AppUser user = runTask(again.auth().login(account.email, next));
        QCOMPARE(user.id(), driver.user().id());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eAccount)
#include "tst_e2e_account.moc"
