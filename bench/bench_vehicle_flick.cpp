// Frame times while flicking the vehicles register of 5,000 vehicles, as a list and as a grid.
// Each step moves the view by one fast flick's frame (60 px, 3,600 px/s at 60 frames a second) and
// times the frame it causes: the view's new delegates, polish, synchronisation, drawing and swap.
// A frame over 16.7 ms is a dropped frame at 60 Hz. A plain list of as many cards is measured the same
// way first: on a display drawn in software (Xvfb) the swap alone costs most of a frame, so the time up
// to the swap (the view's work, polish, synchronisation and drawing commands) is printed apart.
//
// Needs a display (Qt Quick draws with OpenGL): xvfb-run -a build/bench/bench/bench_vehicle_flick
#include "fixture_store.h"

#include <QCoroQml>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QQuickItem* findNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// scene: VehicleFlick.qml (the register) or PlainFlick.qml (the baseline, a list only).
bool flick(QQmlEngine& engine, const QString& scene, bool grid, int width)
{
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("grid"), grid}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(BENCH_QML_DIR "/") + scene));
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return false;
    }
    view.resize(width, 800);
    view.show();
    QQuickItem* root = view.rootObject();
    if (!QTest::qWaitFor([&] { return root->property("ready").toBool(); }, 60000))
        return false;
    const QString name = grid ? QStringLiteral("vehicleGrid") : QStringLiteral("vehicleList");
    QQuickItem* flickable = nullptr;
    const bool filled = QTest::qWaitFor([&] {
        flickable = findNamed(root, name);
        return flickable && flickable->property("count").toInt() > 0;
    }, 30000);
    if (!filled)
        return false;
    QTest::qWait(500); // first frames and thumbnails settle

    bool swapped = false;
    QElapsedTimer timer;
    qint64 renderedAt = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    // Drawn, before the swap: what follows is the display's own cost (all of it in software on Xvfb).
    QObject::connect(&view, &QQuickWindow::afterRendering, &view, [&] { renderedAt = timer.nsecsElapsed(); },
                     Qt::DirectConnection);
    std::vector<double> frames;
    std::vector<double> work;
    const double end = flickable->property("contentHeight").toDouble() - flickable->height();
    double y = flickable->property("contentY").toDouble();
    for (int i = 0; i < 3000 && y + 60 < end; ++i) {
        y += 60;
        swapped = false;
        timer.start();
        flickable->setProperty("contentY", y);
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        work.push_back(double(renderedAt) / 1e6);
    }
    if (frames.empty())
        return false;
    std::sort(frames.begin(), frames.end());
    std::sort(work.begin(), work.end());
    const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; });
    std::printf("%-8s %-4s %4d wide, %zu frames, %d cards: whole frame median %.2f / p99 %.2f / max %.2f ms "
                "(over 16.7 ms: %ld); up to the swap median %.2f / p99 %.2f / max %.2f ms\n",
                scene.startsWith(QLatin1String("Plain")) ? "baseline" : "register", grid ? "grid" : "list", width,
                frames.size(), flickable->property("count").toInt(), frames[frames.size() / 2],
                frames[frames.size() * 99 / 100], frames.back(), long(over), work[work.size() / 2],
                work[work.size() * 99 / 100], work.back());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // One thread draws and animates, so a frame's time is the whole of its work.
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoro::Qml::registerTypes();
    qmlRegisterType<FixtureStore>("Veloma.Testing", 1, 0, "FixtureStore");
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    bool ok = true;
    for (const int width : {400, 1280})
        ok = flick(engine, QStringLiteral("PlainFlick.qml"), false, width) && ok;
    for (const bool grid : {false, true}) {
        for (const int width : {400, 1280})
            ok = flick(engine, QStringLiteral("VehicleFlick.qml"), grid, width) && ok;
    }
    return ok ? 0 : 1;
}
