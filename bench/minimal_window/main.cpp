// Prints the time from process start to its first frame ("first-frame-ms N"), or with
// --rss-after MS its resident memory that long after the first frame ("rss-kb N"), then quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>

// Returns the resident set size in kB from the VmRSS line of /proc/self/status, or -1 when the
// file cannot be opened or has no such line. For "VmRSS:\t  51234 kB", mid(6) drops the label,
// trimmed leaves "51234 kB", and the first space-separated word gives 51234.
static long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// As the app registers its fonts: the resource's bytes in place, no copy.
static void loadFonts()
{
    for (const char* f : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                          "Inter-ExtraBold.otf", "Inter-Black.otf", "MaterialIcons-Regular.ttf"}) {
        const QResource resource(QStringLiteral(":/veloma/fonts/") + QLatin1String(f));
        QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    }
}

int main(int argc, char* argv[])
{
    // Started before QApplication exists, so the printed time includes application setup, font
    // loading and QML loading.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    loadFonts();
    // The "Inter" family resolves only because loadFonts has registered it just before.
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    const QStringList args = QCoreApplication::arguments();
    const int rssIndex = int(args.indexOf(QStringLiteral("--rss-after")));
    // -1 means no RSS measurement. "--rss-after 2000" gives 2000, a flag with nothing after it
    // gives -1, and a non-numeric value gives 0, which measures right after the first frame.
    const int rssAfter = rssIndex >= 0 && rssIndex + 1 < args.size() ? args.at(rssIndex + 1).toInt() : -1;

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BenchMinimal/Main.qml")));
    // If Main.qml fails to load there is no root object, and the process exits with 1 without
    // printing anything.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    // As the app measures: the time is taken as the first frame is swapped, printed afterwards.
    std::atomic<qint64> swappedAt{-1};
    std::atomic<qint64> swappedAtWallUs{-1};
    // Runs directly in whichever thread emits frameSwapped, which can be the render thread, hence
    // the atomics. The compare-exchange from -1 lets only the first swap record its elapsed and
    // wall-clock times.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        qint64 none = -1;
        if (swappedAt.compare_exchange_strong(none, sinceStart.elapsed()))
            swappedAtWallUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
    }, Qt::DirectConnection);
    // Queued to the application's thread. It is connected after the direct slot, so the first
    // swap's times are stored before this runs, and the static flag ignores swaps already queued
    // behind it.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        if (rssAfter < 0) {
            printf("first-frame-ms %lld\nfirst-frame-wall-us %lld\n", static_cast<long long>(swappedAt.load()),
                   static_cast<long long>(swappedAtWallUs.load()));
            fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        QTimer::singleShot(rssAfter, &app, [] {
            printf("rss-kb %ld\n", residentKb());
            fflush(stdout);
            QCoreApplication::exit(0);
        });
    }, Qt::QueuedConnection);
    return QApplication::exec();
}
