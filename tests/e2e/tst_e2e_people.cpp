// Sign-in accounts against a real veloma-server: an administrator creates a driver with access
// through the accounts page's state, the driver signs in with it, the account is unlinked and linked
// again, blocked (its sign-in refused) and unblocked (its sign-in works again).

#include "data/api_exception.h"
#include "e2e_client.h"
#include "features/people/driver_form.h"
#include "features/people/users_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestE2ePeople : public QObject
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

    void driverAccountLifecycle()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        UsersPageState page;
        page.setStore(&admin.store());
        QSignalSpy messages(&page, &UsersPageState::message);

        const int n = QRandomGenerator::global()->bounded(10000, 99999);
        const QString email = u"motorista%1@veloma.demo"_s.arg(n);
        const QString password = u"Senha %1 "_s.arg(n);
        page.openCreate();
        DriverForm& form = *page.createForm();
        form.setName(u"Motorista E2E %1"_s.arg(n));
        form.setDocument(u"%1"_s.arg(n));
        form.setDepartment(u"Obras"_s);
        form.setEmail(email);
        form.setPassword(password);
        QVERIFY(runTask(page.saveCreateTask()));
        QCOMPARE(messages.last().first().toString(), u"Motorista e acesso criados."_s);

        const auto account = [&] {
            for (const ManagedUser& u : admin.store().users()) {
                if (u.email() == email)
                    return u;
            }
            return ManagedUser();
        };
        const std::optional<int> driverId = account().driverId();
        QVERIFY(driverId.has_value());
        QCOMPARE(admin.store().driverList().findById(*driverId)->name(), u"Motorista E2E %1"_s.arg(n));
        const QString key = QString::number(*account().id());

        // The driver signs in with the account, as typed (with its blanks).
        const auto signIn = [&] {
            QTemporaryDir driverDocs;
            E2eClient driver(m_server->baseUrl(), driverDocs.path());
            return runTask(driver.auth().login(email, password));
        };
        const AppUser signedIn = signIn();
        QCOMPARE(signedIn.driverId(), driverId);

        // Unlinked, then linked again: the server keeps what the page shows.
        page.act(key, u"link"_s);
        QVERIFY(runTask(page.linkTask(true)));
        QCOMPARE(account().driverId(), std::nullopt);
        page.act(key, u"link"_s);
        page.linkForm()->setChosenKey(QString::number(*driverId));
        QVERIFY(runTask(page.linkTask(false)));
        QCOMPARE(account().driverId(), driverId);
        QCOMPARE(signIn().driverId(), driverId);

        // Blocked: the sign-in is refused; unblocked: it works again.
        QVERIFY(runTask(page.setActiveTask(key, false)));
        QCOMPARE(messages.last().first().toString(), u"Acesso de Motorista E2E %1 bloqueado."_s.arg(n));
        QVERIFY_THROWS_EXCEPTION(ApiException, signIn());
        QVERIFY(runTask(page.setActiveTask(key, true)));
        QVERIFY(account().active());
        QCOMPARE(signIn().driverId(), driverId);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2ePeople)
#include "tst_e2e_people.moc"
