/*
 * Tests the platform adapters for preferences, credentials and host lookup: the QSettings-backed
 * preferences store, the keychain credential store and the Qt host resolver. Preferences are
 * written through one store object, which is destroyed before a second one opens the same INI
 * file, so values must survive a reopen. Credential and lookup calls are coroutine tasks driven to
 * completion with runTask.
 */
#include "platform/keychain_credential_store.h"
#include "platform/qsettings_preferences_store.h"
#include "platform/qt_host_resolver.h"
#include "scripted_server.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class TestPlatformClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preferencesRoundTrip();
    void preferencesWriteFailureThrows();
    void credentialsReadBackWhatWasWritten();
    void hostLookup_data();
    void hostLookup();
};

void TestPlatformClient::preferencesRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    {
        QSettingsPreferencesStore store(path);
        store.setString(u"veloma_user"_s, uR"({"id":1,"name":"Ana"})"_s);
        store.setInt(u"veloma_active_tracking_trip"_s, 42);
        store.setString(u"veloma_theme_mode"_s, u"dark"_s);
        // Setting and then removing a key must leave it absent after the reopen.
        store.remove(u"veloma_theme_mode"_s);
    }
    QSettingsPreferencesStore reopened(path);
    QCOMPARE(reopened.getString(u"veloma_user"_s), std::optional<QString>(uR"({"id":1,"name":"Ana"})"_s));
    QCOMPARE(reopened.getInt(u"veloma_active_tracking_trip"_s), std::optional<qint64>(42));
    QVERIFY(!reopened.contains(u"veloma_theme_mode"_s));
    QCOMPARE(reopened.getString(u"veloma_theme_mode"_s), std::nullopt);
    // A key holding a string gives nullopt from getInt, so the typed getters do not coerce.
    QCOMPARE(reopened.getInt(u"veloma_user"_s), std::nullopt);
}

void TestPlatformClient::preferencesWriteFailureThrows()
{
    // Nothing can be created under /proc, so the write fails, and setString reports that by
    // throwing.
    QSettingsPreferencesStore store(u"/proc/veloma-no-such-dir/prefs.ini"_s);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.setString(u"veloma_user"_s, u"x"_s));
}

void TestPlatformClient::credentialsReadBackWhatWasWritten()
{
    // With a keyring the value goes there; without one it is kept in memory for this run.
    KeychainCredentialStore store(u"VelomaTest"_s);
    // Bounds each keychain job at three seconds so a slow or missing keyring cannot stall the
    // test.
    store.setJobLimit(3000ms);
    runTask(store.write(u"veloma_token"_s, u"tok-test"_s));
    QCOMPARE(runTask(store.read(u"veloma_token"_s)), std::optional<QString>(u"tok-test"_s));
    runTask(store.remove(u"veloma_token"_s));
    // After remove, read yields nullopt rather than an empty string.
    QCOMPARE(runTask(store.read(u"veloma_token"_s)), std::nullopt);
}

void TestPlatformClient::hostLookup_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("found");
    QTest::newRow("localhost") << u"localhost"_s << true;
    // The .invalid top-level name is reserved and never resolves.
    QTest::newRow("reserved invalid name") << u"nothing.invalid"_s << false;
}

void TestPlatformClient::hostLookup()
{
    QFETCH(QString, host);
    QFETCH(bool, found);
    QtHostResolver resolver;
    const auto addresses = runTask(resolver.lookup(host, 3000ms));
    // Both a failed lookup (nullopt) and an empty address list count as not found.
    QCOMPARE(addresses.has_value() && !addresses->isEmpty(), found);
}

QTEST_GUILESS_MAIN(TestPlatformClient)
#include "tst_platform_client.moc"
