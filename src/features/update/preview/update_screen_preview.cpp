// Renders the update page in each of its phases to PNG files, to look at the layout:
//   xvfb-run -a -s "-screen 0 1280x800x24" veloma_update_preview <out dir> [width height]
#include "features/update/update_screen_state.h"

#include <QApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {

// Runs a local event loop for the given time so bindings, layout and painting catch up before the
// window is grabbed; without it the capture could show the item before its first frame.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Arguments are the output directory (default the current one), then width and height (default
    // 1280×800); a size that is not a number reads as 0 through toInt.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int width = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
    const int height = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
    QDir().mkpath(outDir);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // autoStart is false so the page does not begin a real update; the loop below drives the state
    // through showPreview instead.
    component.setData("import QtQuick\nimport Veloma.Update\nUpdateScreen { autoStart: false }\n", QUrl());
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    using Phase = UpdateScreenState::Phase;
    struct Fixture
    {
        const char* name;
        Phase phase;
        qint64 received;
        qint64 total;
        const char* speed;
        int retries;
        const char* error;
    };
    // Each fixture is one captured state. For example, downloading shows 14,837,000 of 40,120,000
    // bytes, about 37 %; downloading_floor's 300,000 bytes is about 0.75 %, which shownProgress
    // raises to the 3 % floor; downloading_retry's retry count of 1 gives "Tentativa 2 de …".
    const Fixture fixtures[] = {
        {"checking", Phase::Checking, 0, 0, "", 0, ""},
        {"downloading", Phase::Downloading, 14'837'000, 40'120'000, "2.4 MB/s", 0, ""},
        {"downloading_floor", Phase::Downloading, 300'000, 40'120'000, "812.5 KB/s", 0, ""},
        {"downloading_retry", Phase::Downloading, 0, 0, "", 1, ""},
        {"verifying", Phase::Verifying, 40'120'000, 40'120'000, "2.4 MB/s", 0, ""},
        {"installing", Phase::Installing, 40'120'000, 40'120'000, "2.4 MB/s", 0, ""},
        {"error", Phase::Error, 0, 0, "", 2, "Erro no servidor: Servidor retornou 503"},
        {"error_integrity", Phase::Error, 0, 0, "", 0,
         "A verificacao de integridade falhou. O arquivo pode estar corrompido."},
    };

    QQuickWindow window;
    window.resize(width, height);
    window.show();
    for (const Fixture& f : fixtures) {
        // A fresh item for each fixture, deleted after its capture, so no state carries over from
        // one phase to the next.
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (!item)
            return 1;
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(width, height));
        auto* state = item->property("controller").value<UpdateScreenState*>();
        // Version 1.5.0 over the installed 1.4.2, so versionLine reads "v1.4.2 → v1.5.0".
        state->setUpdateInfo(UpdateInfo(QStringLiteral("1.5.0"), QStringLiteral("1.4.2"),
                                        QStringLiteral("https://downloads.example/Veloma_Setup.exe"), std::nullopt,
                                        std::nullopt));
        state->showPreview(f.phase, f.received, f.total, QString::fromLatin1(f.speed), f.retries,
                           QString::fromLatin1(f.error));
        settle(400);
        // For example, update_checking_1280.png for the first fixture at the default width.
        const QString file = QDir(outDir).filePath(QStringLiteral("update_%1_%2.png").arg(QLatin1String(f.name)).arg(width));
        window.grabWindow().save(file);
        // Each saved path is printed on its own line.
        std::printf("%s\n", qPrintable(file));
        delete item;
    }
    return 0;
}
