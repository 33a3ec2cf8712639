// The installation settings file, whatever it holds.

#include "fuzz_support.h"

#include "data/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {
// Discards every Qt log message, so warnings from malformed settings do not flood the fuzzer's
// output.
QtMessageHandler quiet = [](QtMsgType, const QMessageLogContext&, const QString&) {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_app_config";
    static char* argv[] = {name, nullptr};
    // These are function-local statics because libFuzzer calls this once per input, while the
    // application object, log handler and temporary directory are created once for the process.
    // argc and argv must outlive the application.
    static QCoreApplication app(argc, argv);
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    static QTemporaryDir dir;
    // A new name per input: the settings reader caches files by name.
    static int counter = 0;
    // Gives settings-1.ini, settings-2.ini and so on.
    const QString path = dir.filePath(QStringLiteral("settings-%1.ini").arg(++counter));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const AppConfig config = AppConfig::fromFile(path);
    // Removed right after reading so the temporary directory does not fill up across inputs.
    QFile::remove(path);
    fuzz::check(std::isfinite(config.odometerTolerancePercent) && config.odometerTolerancePercent >= 0,
                "an odometer tolerance that is not a percentage");
    fuzz::check(!config.baseUrl.endsWith(QLatin1Char('/')), "a server address ending in a slash");
    for (const DemoAccount& account : config.demoAccounts)
        fuzz::check(!account.email.isEmpty(), "a demo account without an e-mail");
    return 0;
}
