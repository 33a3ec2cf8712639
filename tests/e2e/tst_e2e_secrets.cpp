// Secrets at rest: after a driver's session with everything that writes to the device (the saved
// user, the cache, a refuelling queued without a connection and its photos, a token refresh, the
// synchronisation and the sign-out), no file the client wrote holds an access token, a refresh token
// or the password; and no file of the server (its database with its journal, its uploads and log)
// holds a token or the password in the clear. The session runs once with a fake keychain and once
// with the system's own (libsecret over D-Bus to an unlocked gnome-keyring, under
// tests/e2e/with_keyring.sh), whose files are scanned too: the path users have.
#include "e2e_client.h"
#include "features/fuel/fuel_form_page_state.h"
#include "platform/keychain_credential_store.h"
#include "platform/qsettings_preferences_store.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each file under dir that holds one of the secrets, with the secret's name.
QStringList filesHolding(const QString& dir, const QMap<QString, QByteArray>& secrets)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (auto s = secrets.cbegin(); s != secrets.cend(); ++s) {
            // Also as UTF-16, the form QSettings and some stores write text in.
            const QByteArray wide(reinterpret_cast<const char*>(QString::fromUtf8(s.value()).utf16()),
                                  s.value().size() * 2);
            if (bytes.contains(s.value()) || bytes.contains(wide))
                found << QStringLiteral("%1 in %2").arg(s.key(), path);
        }
    }
    return found;
}

} // namespace

class TestE2eSecrets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nothingSecretIsWrittenInTheClear();
    void nothingSecretIsWrittenWithTheSystemKeychain();

private:
    // A driver's session keeping its tokens in `credentials` (the client's fake keychain when
    // null); then the device's files, the folders in `alsoScan` and the server's files are scanned.
    void scanAfterASession(CredentialStore* credentials, const QStringList& alsoScan);
};

void TestE2eSecrets::nothingSecretIsWrittenInTheClear()
{
    scanAfterASession(nullptr, {});
}

void TestE2eSecrets::nothingSecretIsWrittenWithTheSystemKeychain()
{
    if (qEnvironmentVariable("VELOMA_TEST_KEYRING") != QLatin1String("1"))
        QSKIP("needs its own D-Bus session with an unlocked gnome-keyring: run through tests/e2e/with_keyring.sh"
              " (ctest -R e2e_tst_e2e_secrets_keychain)");
    const QString keyrings = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/keyrings");
    // A service of this run's own, so that nothing of another run is read or left behind.
    KeychainCredentialStore keychain(QStringLiteral("Veloma secrets test %1").arg(QCoreApplication::applicationPid()));
    runTask(keychain.write(QStringLiteral("veloma_probe"), QStringLiteral("probe")));
    const CredentialRead probe = runTask(keychain.readEntry(QStringLiteral("veloma_probe")));
    if (keychain.memoryOnly() || probe.status != CredentialRead::Status::found)
        QSKIP("the session's keyring does not answer (gnome-keyring-daemon without the secrets component?)");
    runTask(keychain.remove(QStringLiteral("veloma_probe")));
    scanAfterASession(&keychain, {keyrings});
    if (QTest::currentTestFailed())
        return;
    // The tokens went to the keychain, not to this run's memory, and the keyring wrote its files.
    QVERIFY(!keychain.memoryOnly());
    QVERIFY2(!QDir(keyrings).entryList(QDir::Files).isEmpty(), qPrintable(keyrings + QStringLiteral(" holds no keyring")));
}

void TestE2eSecrets::scanAfterASession(CredentialStore* credentials, const QStringList& alsoScan)
{
    QTemporaryDir serverDir;
    ServerProcess server(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), serverDir.path());
    if (!server.binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY2(server.start(ServerOptions{}), qPrintable(server.lastError()));

    QTemporaryDir device;
    QVERIFY(device.isValid());
    QSettingsPreferencesStore preferences(device.filePath(QStringLiteral("preferences.ini")));
    QMap<QString, QByteArray> secrets;
    const DemoAccount account = demoAccount(QStringLiteral("DRIVER"));
    secrets.insert(QStringLiteral("password"), account.password.toUtf8());
    {
        E2eClient driver(server.baseUrl(), device.filePath(QStringLiteral("documents")), &preferences, credentials);
        // The tokens as the keychain in use holds them.
        const auto keepTokens = [&](const QString& when) {
            for (const QString& key : {AuthService::kTokenKey, AuthService::kRefreshTokenKey}) {
                const CredentialRead read = runTask(driver.tokenStore().readEntry(key));
                if (read.status == CredentialRead::Status::found && read.value.size() >= 16)
                    secrets.insert(QStringLiteral("%1 (%2)").arg(key, when), read.value.toUtf8());
            }
        };
        runTask(driver.signIn(QStringLiteral("DRIVER")));
        keepTokens(QStringLiteral("sign-in"));
        QVERIFY2(secrets.size() >= 3, "the sign-in gave no access and refresh token");

        FuelFormPageState form;
        form.setStore(&driver.store());
        form.setUserName(driver.user().name());
        form.setUserDriverId(driver.user().driverId());
        driver.setOnline(false);
        QTRY_VERIFY(!driver.store().isOnline());
        form.setPhotos(samplePhoto(7, "JPG"), samplePhoto(8, "JPG"));
        form.vehicles()->setKmText(QString::number(form.vehicles()->kmText().toInt() + 90));
        form.setLitersText(QStringLiteral("21,5"));
        form.setTotalText(QStringLiteral("131,10"));
        QVERIFY2(runTask(form.submitTask()), qPrintable(form.errorText()));
        QCOMPARE(driver.store().offlineQueue().size(), 1);

        QVERIFY(runTask(driver.auth().tryRefresh()));
        keepTokens(QStringLiteral("refresh"));
        driver.setOnline(true);
        QTRY_VERIFY_WITH_TIMEOUT(driver.store().offlineQueue().isEmpty(), 20000);
        runTask(driver.auth().logout());
    }

    QStringList onDevice = filesHolding(device.path(), secrets);
    for (const QString& dir : alsoScan)
        onDevice += filesHolding(dir, secrets);
    QVERIFY2(onDevice.isEmpty(), qPrintable(onDevice.join(QLatin1Char('\n'))));
    QVERIFY2(QFileInfo(device.filePath(QStringLiteral("preferences.ini"))).size() > 0,
             "the client wrote nothing to look at");
    server.stop();
    const QStringList onServer = filesHolding(serverDir.path(), secrets);
    QVERIFY2(onServer.isEmpty(), qPrintable(onServer.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestE2eSecrets)
#include "tst_e2e_secrets.moc"
