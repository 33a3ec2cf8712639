// Frame times while flicking the vehicles register of 5,000 vehicles, as a list and as a grid.
// Each step moves the view by one fast flick's frame (60 px, 3,600 px/s at 60 frames a second) and
// times the frame it causes: the view's new delegates, polish, synchronisation, drawing and swap.
// A frame over 16.7 ms is a dropped frame at 60 Hz.
//
// Needs a display (Qt Quick draws with OpenGL): xvfb-run -a build/bench/bench/bench_vehicle_flick
#include "fixture_store.h"
#include "veloma_qml_plugins.h"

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

bool flick(QQmlEngine& engine, bool grid, int width)
{
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("grid"), grid}});
    view.setSource(QUrl::fromLocalFile(QStringLiteral(BENCH_QML_DIR "/VehicleFlick.qml")));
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
    QTest::qWaitFor([&] {
        flickable = findNamed(root, name);
        return flickable && flickable->property("count").toInt() > 0;
    }, 30000);
    if (!flickable)
        return false;
    QTest::qWait(500); // first frames and thumbnails settle

    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    std::vector<double> frames;
    const double end = flickable->property("contentHeight").toDouble() - flickable->height();
    double y = flickable->property("contentY").toDouble();
    for (int i = 0; i < 3000 && y + 60 < end; ++i) {
        y += 60;
        swapped = false;
        QElapsedTimer timer;
        timer.start();
        flickable->setProperty("contentY", y);
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    const auto over = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.7; });
    std::printf("%-5s %4d wide, %zu frames over %d cards: median %.2f ms, p99 %.2f ms, max %.2f ms, over 16.7 ms: %ld\n",
                grid ? "grid" : "list", width, frames.size(), flickable->property("count").toInt(),
                frames[frames.size() / 2], frames[frames.size() * 99 / 100], frames.back(), long(over));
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
    for (const bool grid : {false, true}) {
        for (const int width : {400, 1280})
            ok = flick(engine, grid, width) && ok;
    }
    return ok ? 0 : 1;
}
