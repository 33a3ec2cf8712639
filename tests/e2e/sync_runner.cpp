// Signs in as the demo driver with the offline queues kept in an INI file and runs one
// synchronisation, as the app does when the connection comes back. The kill test stops it at
// random moments.
//   e2e_sync_runner --server URL --settings FILE.ini --documents DIR
// Prints "syncing" when the synchronisation starts and "pending N" when it is over; exits 0 when
// nothing is left queued, 3 when something is, 2 on a failure before the synchronisation.

#include "e2e_client.h"
#include "platform/qsettings_preferences_store.h"
#include "scripted_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server base URL."), QStringLiteral("url"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"), QStringLiteral("INI file of the preferences."),
                                         QStringLiteral("file"));
    const QCommandLineOption documentsOpt(QStringLiteral("documents"), QStringLiteral("Documents folder."),
                                          QStringLiteral("dir"));
    parser.addOptions({serverOpt, settingsOpt, documentsOpt});
    parser.process(app);
    if (!parser.isSet(serverOpt) || !parser.isSet(settingsOpt) || !parser.isSet(documentsOpt)) {
        std::fprintf(stderr, "e2e_sync_runner: --server, --settings and --documents are required\n");
        return 2;
    }

    QSettingsPreferencesStore preferences(parser.value(settingsOpt));
    E2eClient driver(parser.value(serverOpt), parser.value(documentsOpt), &preferences);
    try {
        runTask(driver.signIn(QStringLiteral("DRIVER")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_sync_runner: sign-in failed: %s\n", e.what());
        return 2;
    }
    std::printf("syncing\n");
    std::fflush(stdout);
    try {
        runTask(driver.store().syncAll(UserRole::driver));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_sync_runner: synchronisation failed: %s\n", e.what());
    }
    const int pending = driver.store().pendingSyncCount();
    std::printf("pending %d\n", pending);
    std::fflush(stdout);
    return pending == 0 ? 0 : 3;
}
