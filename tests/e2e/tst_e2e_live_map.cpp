// The live map and the route page against a real veloma-server with the demo data: four trips in
// progress (one without a position yet), a drive that moves its vehicle between polls, and the route
// of a finished trip with figures from its recorded points.

#include "e2e_client.h"
#include "features/tracking/live_map_page_state.h"
#include "features/tracking/route_figures.h"
#include "features/tracking/trip_route_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestE2eLiveMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The server is given m_dir's path, a temporary folder that lives as long as the test
        // object, and the binary path fixed by the build.
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        // Skip rather than fail when the server was not built, so the other test suites still run.
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void liveMapFollowsTheTripsInProgress()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        LiveMapPageState state;
        state.setStore(&admin.store());
        // One poll fills the state from the server; the body must then be the map and not any
        // other view.
        runTask(state.poll());
        QCOMPARE(state.body(), int(LiveMapPageState::Map));
        const QList<LiveVehicle> vehicles = state.vehicleList();
        QCOMPARE(vehicles.size(), 4);
        // Of the four demo trips in progress one has no position yet, so only three vehicles count
        // as located.
        const auto located = std::count_if(vehicles.cbegin(), vehicles.cend(), [](const LiveVehicle& v) { return v.hasLocation; });
        QCOMPARE(located, 3);
        QCOMPARE(state.countText(), u"4 veiculo(s) em viagem"_s);
        // Every located vehicle has its trail, ending where the vehicle is.
        const LiveVehicle* moving = nullptr;
        // The unlocated vehicle is skipped because it has no trail; moving keeps the first located
        // one and is never replaced afterwards.
        for (const LiveVehicle& v : vehicles) {
            if (!v.hasLocation)
                continue;
            const QList<GeoPoint> trail = state.trailOf(v.tripId);
            QVERIFY2(trail.size() > 1, qPrintable(v.plate));
            // Doubles are compared within 1e-9 rather than exactly, so the trail's last point and
            // the vehicle's position may differ only by rounding.
            QVERIFY(std::abs(trail.last().latitude - v.latitude) < 1e-9);
            moving = moving ? moving : &v;
        }
        // Three drawn lines, one for each located vehicle counted above.
        QCOMPARE(state.trails()->lines().size(), 3);
        QVERIFY(moving);
        const int tripId = moving->tripId;
        // The trail length before the new fixes; after the next poll it must be exactly two points
        // longer.
        const int before = static_cast<int>(state.trailOf(tripId).size());

        // The vehicle drives on: two new fixes, sent as its phone sends them.
        for (int i = 1; i <= 2; ++i) {
            // Fix i moves north by 0.002 × i and east by 0.001 × i; with i = 2 the latitude is the
            // start plus 0.004, the value expected below.
            const Json point{{"latitude", moving->latitude + 0.002 * i}, {"longitude", moving->longitude + 0.001 * i},
                             {"speedKmh", 37.0}, {"bearing", 30.0}};
            runTask(admin.api().post(u"/api/trips/%1/tracking/point"_s.arg(tripId), point));
        }
        // moving points into the list copied before the poll, so its latitude is still the
        // starting one here.
        const double expectedLatitude = moving->latitude + 0.004;
        runTask(state.poll());
        const LiveVehicle* after = nullptr;
        for (const LiveVehicle& v : state.vehicleList())
            if (v.tripId == tripId)
                after = &v;
        QVERIFY(after);
        QVERIFY(std::abs(after->latitude - expectedLatitude) < 1e-9);
        QCOMPARE(state.trailOf(tripId).size(), before + 2);
        // The bearing is optional; when the server reports one it must be the 30 degrees sent with
        // both fixes.
        QVERIFY(!after->bearing || std::abs(*after->bearing - 30.0) < 1e-9);
        // The vehicles() entries are maps for the view; the first one must carry a "moving" key.
        QVERIFY(state.vehicles().value(0).toMap().value(u"moving"_s).isValid());
    }

    void routeOfAFinishedTrip()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        const Json page = runTask(admin.api().get(u"/api/trips?status=COMPLETED&size=20"_s));
        // The list may come back as a bare array or as a page whose records sit under "content";
        // both forms are read.
        const Json& items = page.is_array() ? page : page.at("content");
        QVERIFY(!items.empty());
        TripRoutePageState state;
        state.setStore(&admin.store());
        int tripId = 0;
        // Each completed trip is tried in turn until one has more than three recorded points;
        // setTripId(0) resets the state before the next candidate.
        for (const Json& trip : items) {
            tripId = trip.at("id").get<int>();
            state.setTripId(tripId);
            runTask(state.load());
            if (state.pointCount() > 3)
                break;
            state.setTripId(0);
        }
        QVERIFY2(state.pointCount() > 3, "no finished demo trip has a recorded route");
        // The figures come from the points the server holds.
        const QList<RoutePoint> points = runTask(admin.store().tracking()->routePoints(tripId));
        QCOMPARE(points.size(), state.pointCount());
        QVERIFY(state.distanceKm() > 0.0);
        // An exact comparison: the page must compute the distance the same way over the same
        // points.
        QCOMPARE(state.distanceKm(), RouteFigures::distanceKm(points));
        QVERIFY(state.durationMin() > 0);
        QVERIFY(state.averageKmh() > 0.0);
        QVERIFY(state.maxKmh() > 0.0);
        // The title must differ from the default "Rota da viagem" unless the store holds no trips.
        QVERIFY(state.title() != u"Rota da viagem"_s || admin.store().trips().isEmpty());
    }

private:
    // m_dir is declared before m_server, so the server is destroyed before its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eLiveMap)
#include "tst_e2e_live_map.moc"
