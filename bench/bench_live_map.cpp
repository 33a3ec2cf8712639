// The live map at municipal scale, in one run:
// 1. Polls against veloma-server with 200 trips in progress of 2,000 recorded points each (added to
//    the demo data straight into its database): requests, bytes and time of the first poll and of the
//    polls after it (which only ask for the points since the last one; goal: bytes per poll after the
//    first <= 5 % of the first).
// 2. Frame times while panning a map with those 200 trails against the same pan over the bare
//    background: the time up to the swap, p99 (goal: trails <= 1.5 x bare). Xvfb draws in software,
//    so the ratio is the figure, not the absolute time.
//
// Needs a display: xvfb-run -a build/asan/bench/bench_live_map
#include "../tests/e2e/e2e_client.h"
#include "../tests/e2e/server_process.h"
#include "features/tracking/live_map_page_state.h"
#include "scripted_server.h"
#include "shared/map/map_polyline_layer.h"
#include "shared/map/tile_map.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Starts the server on a temporary directory and stops it, inserts 200 in-progress trips of 2,000
// tracking points each straight into its SQLite file, then restarts it. A signed-in admin client
// drives LiveMapPageState::poll six times while a handler on the client's network manager counts
// replies and Content-Length bytes; the first poll is printed alone and the other five are
// averaged. The trails the page state gathered are then passed to pan(), which times 300 frames of
// panning with and without them, and the two p99 values are compared.
constexpr int kTrips = 200;
constexpr int kPoints = 2000;

// Runs inside one transaction: marks existing OPEN and IN_PROGRESS trips COMPLETED, then for each
// of the 200 adds a vehicle, a driver and an IN_PROGRESS trip with tracking on, and batch-inserts
// its points. Returns false when the file does not open or a vehicle insert or point batch fails.
bool addTrips(const QString& dbPath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dbPath);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    db.transaction();
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    // The demo's trips in progress end first: the 200 below are the only ones.
    q.exec(QStringLiteral("UPDATE trips SET status = 'COMPLETED' WHERE status IN ('OPEN', 'IN_PROGRESS')"));
    for (int t = 0; t < kTrips; ++t) {
        q.prepare(QStringLiteral("INSERT INTO vehicles (plate, created_at, updated_at) VALUES (?, ?, ?)"));
        // Plates are zero-padded to four digits, so t = 7 gives BNC0007.
        q.addBindValue(QStringLiteral("BNC%1").arg(t, 4, 10, QLatin1Char('0')));
        q.addBindValue(now);
        q.addBindValue(now);
        if (!q.exec())
            return false;
        // lastInsertId ties the trip below to the vehicle and driver just inserted.
        const qint64 vehicle = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO drivers (name, created_at) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("Motorista %1").arg(t));
        q.addBindValue(now);
        q.exec();
        const qint64 driver = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO trips (vehicle_id, driver_id, origin, destination, started_at, status,"
                                 " tracking_active, created_at) VALUES (?, ?, 'Garagem', 'Centro', ?, 'IN_PROGRESS', 1, ?)"));
        q.addBindValue(vehicle);
        q.addBindValue(driver);
        q.addBindValue(now);
        q.addBindValue(now);
        q.exec();
        const qint64 trip = q.lastInsertId().toLongLong();
        q.prepare(QStringLiteral("INSERT INTO tracking_points (trip_id, latitude, longitude, speed_kmh, bearing, recorded_at)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        QVariantList trips, lats, lngs, speeds, bearings, times;
        // Points are 3 s apart and end now, so the first lies kPoints × 3 = 6,000 s back.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-kPoints * 3);
        for (int i = 0; i < kPoints; ++i) {
            trips << trip;
            // Trips sit on a 20 by 10 grid chosen by t % 20 and t / 20; each trail climbs in
            // latitude and sways in longitude along a sine.
            lats << -20.30 + (t % 20) * 0.004 + i * 0.00003;
            lngs << -43.85 + (t / 20) * 0.006 + std::sin(i / 40.0) * 0.002;
            speeds << 35.0;
            bearings << 10.0;
            times << start.addSecs(i * 3).toString(Qt::ISODate);
        }
        // Each bound value is a list with one entry per row, which execBatch expands into one
        // insert per point.
        q.addBindValue(trips);
        q.addBindValue(lats);
        q.addBindValue(lngs);
        q.addBindValue(speeds);
        q.addBindValue(bearings);
        q.addBindValue(times);
        if (!q.execBatch())
            return false;
    }
    db.commit();
    db.close();
    return true;
}

// Reset before each poll; bytes sum the Content-Length header of every finished reply, and a reply
// without that header adds 0.
struct Traffic
{
    int requests = 0;
    qint64 bytes = 0;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// Up-to-the-swap times of panning the map by 8 px a frame, 300 frames.
std::vector<double> pan(MapLineSet* lines)
{
    // Builds its own window and map on each call with no tile loader set, so the bare and trails
    // runs start from the same view; timing starts 300 ms after the window is exposed.
    QQuickWindow window;
    window.resize(1280, 800);
    TileMap map(window.contentItem());
    map.setTileLoader(nullptr);
    map.setSize({1280, 800});
    map.moveTo(-20.27, -43.80, 13);
    MapPolylineLayer layer(&map);
    if (lines)
        layer.setLines(lines);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    QTest::qWait(300);
    bool swapped = false;
    QElapsedTimer timer;
    qint64 renderedAt = 0;
    // afterRendering is delivered directly on the rendering thread, which under the basic render
    // loop set in main is the GUI thread, so renderedAt is written without a lock. Each sample
    // runs from panBy to the end of rendering.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    QObject::connect(&window, &QQuickWindow::afterRendering, &window, [&] { renderedAt = timer.nsecsElapsed(); },
                     Qt::DirectConnection);
    std::vector<double> work;
    for (int i = 0; i < 300; ++i) {
        swapped = false;
        timer.start();
        // Horizontal direction flips every 60 frames and vertical every 30, so the view oscillates
        // rather than drifting away from the trails.
        map.panBy((i / 60) % 2 ? -8 : 8, (i / 30) % 2 ? 3 : -3);
        // Events are pumped until this frame's swap, so the next pan starts only after it.
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        work.push_back(double(renderedAt) / 1e6);
    }
    std::printf("  %s: %d repaints of the trails\n", lines ? "trails" : "bare", layer.paintCount());
    return work;
}

} // namespace

int main(int argc, char* argv[])
{
    // Selects the basic render loop, which renders on the GUI thread, before QApplication is
    // created.
    qputenv("QSG_RENDER_LOOP", "basic");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The first start only prepares the data directory; the server is stopped before its database
    // file is written to.
    ServerProcess server(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), dir.path());
    if (!server.start(ServerOptions{})) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    server.stop();
    if (!addTrips(dir.path() + QStringLiteral("/fleet.sqlite"))) {
        std::fprintf(stderr, "could not add the trips\n");
        return 1;
    }
    if (!server.restart())
        return 1;

    QTemporaryDir docs;
    E2eClient admin(server.baseUrl(), docs.path());
    runTask(admin.signIn(QStringLiteral("ADMIN")));
    Traffic traffic;
    // Counts every reply of the admin client's network manager; traffic is cleared before each
    // poll so each poll's figures are its own.
    QObject::connect(admin.api().network(), &QNetworkAccessManager::finished, &app, [&](QNetworkReply* reply) {
        ++traffic.requests;
        traffic.bytes += reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    });
    LiveMapPageState state;
    state.setStore(&admin.store());
    std::printf("live map poll, %d trips in progress of %d points each\n", kTrips, kPoints);
    qint64 firstBytes = 0;
    std::vector<double> laterMs;
    qint64 laterBytes = 0;
    int laterRequests = 0;
    for (int poll = 0; poll < 6; ++poll) {
        traffic = {};
        QElapsedTimer timer;
        timer.start();
        runTask(state.poll());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf("  poll %d: %d requests, %lld bytes, %.1f ms\n", poll + 1, traffic.requests,
                    static_cast<long long>(traffic.bytes), ms);
        if (poll == 0) {
            firstBytes = traffic.bytes;
        } else {
            laterMs.push_back(ms);
            laterBytes += traffic.bytes;
            laterRequests += traffic.requests;
        }
    }
    // Averages bytes over the five later polls, and the percentage compares that average with the
    // first poll's bytes.
    const double perPoll = double(laterBytes) / double(laterMs.size());
    std::printf("  after the first: %.0f requests, %.0f bytes (%.2f %% of the first), median %.1f ms per poll\n",
                double(laterRequests) / double(laterMs.size()), perPoll, 100.0 * perPoll / double(firstBytes),
                percentile(laterMs, 0.5));

    // The trail set filled by the polls is the same object drawn in the trails pan.
    std::printf("panning 1280x800, %d trails of %d points\n", int(state.trails()->lines().size()),
                state.trails()->pointCount());
    const std::vector<double> bare = pan(nullptr);
    const std::vector<double> trails = pan(state.trails());
    const double bareP99 = percentile(bare, 0.99), trailsP99 = percentile(trails, 0.99);
    std::printf("  up to the swap: bare median %.2f / p99 %.2f ms; trails median %.2f / p99 %.2f ms; p99 ratio %.2f\n",
                percentile(bare, 0.5), bareP99, percentile(trails, 0.5), trailsP99, trailsP99 / bareP99);
    return 0;
}
