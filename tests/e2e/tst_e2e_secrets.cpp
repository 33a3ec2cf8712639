// Secrets at rest: after a driver's session with everything that writes to the device (the saved
// user, the cache, a refuelling queued without a connection and its photos, a token refresh, the
// synchronisation and the sign-out), no file the client wrote holds an access token, a refresh token
// or the password; and no file of the server (its database with its journal, its uploads and log)
// holds a token or the password in the clear.
#include "e2e_client.h"
#include "features/fuel/fuel_form_page_state.h"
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
};

void TestE2eSecrets::nothingSecretIsWrittenInTheClear()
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
        E2eClient driver(server.baseUrl(), device.filePath(QStringLiteral("documents")), &preferences);
        const auto keepTokens = [&](const QString& when) {
            const auto& values = driver.credentials().values;
            for (auto v = values.cbegin(); v != values.cend(); ++v) {
                if (v.value().size() >= 16) // the tokens, not short markers
                    secrets.insert(QStringLiteral("%1 (%2)").arg(v.key(), when), v.value().toUtf8());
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

    const QStringList onDevice = filesHolding(device.path(), secrets);
    QVERIFY2(onDevice.isEmpty(), qPrintable(onDevice.join(QLatin1Char('\n'))));
    QVERIFY2(QFileInfo(device.filePath(QStringLiteral("preferences.ini"))).size() > 0,
             "the client wrote nothing to look at");
    server.stop();
    const QStringList onServer = filesHolding(serverDir.path(), secrets);
    QVERIFY2(onServer.isEmpty(), qPrintable(onServer.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestE2eSecrets)
#include "tst_e2e_secrets.moc"
