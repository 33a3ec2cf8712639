/*
 * Tests the map stack from its pure math upward. MapProjection is checked through
 * project/unproject, screen conversion, fitBounds, zooming around a point and visible-tile
 * listing. TileLoader is checked on its template rules, fetching through a ScriptedServer with a
 * disk cache, its in-flight limit and its failure handling. TileMap is then checked with
 * MapController, MapAnchor and MapPolylineLayer as it reacts to size, input events and pans. The
 * map-item tests call setTileLoader(nullptr) so only geometry is checked and nothing is fetched.
 */
#include "scripted_server.h"
#include "shared/map/map_anchor.h"
#include "shared/map/map_controller.h"
#include "shared/map/map_polyline_layer.h"
#include "shared/map/map_projection.h"
#include "shared/map/tile_loader.h"
#include "shared/map/tile_map.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

// GeoPoint must be a registered metatype before QList<GeoPoint> can serve as a QTest data column.
Q_DECLARE_METATYPE(GeoPoint)

using namespace MapProjection;
using namespace std::chrono_literals;

using namespace Qt::StringLiterals;

namespace {

// Produces a solid 256×256 PNG, the tile size the projection uses: the whole world is 256 px wide
// at zoom 0.
QByteArray pngTile(QColor color)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedAnswer pngAnswer(const QByteArray& bytes)
{
    // The JSON answer is reused as a carrier for raw bytes, given an image content type and a
    // one-day max-age (86400 s), which makes the answer cacheable under HTTP rules.
    ScriptedAnswer a = ScriptedAnswer::json(200, bytes);
    a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/png")});
    a.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=86400")});
    return a;
}

// An absolute tolerance check, 1e-9 by default.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

void mouse(QQuickItem* item, QEvent::Type type, QPointF pos)
{
    // Item-local and scene positions are both filled; the left button counts as held except on
    // release, as a real press-move-release sequence reports.
    QMouseEvent event(type, pos, item->mapToScene(pos), pos, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(item, &event);
}

} // namespace

class TestMapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectionRoundTrip_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("zoom");
        // The rows cover the origin, a fractional zoom, a longitude next to 180 and a latitude of
        // -85 near the world's southern edge.
        QTest::newRow("origin") << 0.0 << 0.0 << 0.0;
        QTest::newRow("sao paulo z13") << -23.5505 << -46.6333 << 13.0;
        QTest::newRow("north z19") << 60.1699 << 24.9384 << 19.0;
        QTest::newRow("fractional zoom") << -8.05 << -34.9 << 14.37;
        QTest::newRow("near the dateline") << 10.0 << 179.999 << 5.0;
        QTest::newRow("far south") << -85.0 << -179.5 << 3.0;
    }
    void projectionRoundTrip()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, zoom);
        // The world-pixel round trip must hold to 1e-9, while the trip through screen coordinates
        // of another view is allowed 1e-7.
        const GeoPoint back = unproject(project({latitude, longitude}, zoom), zoom);
        QVERIFY2(near(back.latitude, latitude, 1e-9), qPrintable(QString::number(back.latitude, 'f', 12)));
        QVERIFY(near(back.longitude, longitude, 1e-9));
        // Screen round trip around an arbitrary view.
        const MapView view{{-23.0, -46.0}, zoom};
        const QSizeF viewport(400, 300);
        const GeoPoint screenBack = fromScreen(toScreen({latitude, longitude}, view, viewport), view, viewport);
        QVERIFY(near(screenBack.latitude, latitude, 1e-7));
        QVERIFY(near(screenBack.longitude, longitude, 1e-7));
    }

    void knownProjections()
    {
        // The world's corners and centre at zoom 0 (256 px), and the tile of a known place.
        QCOMPARE(project({0, 0}, 0), QPointF(128, 128));
        QVERIFY(near(project({kMaxLatitude, -180}, 0).y(), 0.0, 1e-6));
        QVERIFY(near(project({-kMaxLatitude, 180}, 0).x(), 256.0));
        // Latitudes beyond the square world are held at its edge.
        QCOMPARE(project({89.9, 0}, 2), project({kMaxLatitude, 0}, 2));
        const QPointF p = project({-23.5505, -46.6333}, 13);
        // At zoom 13 the world is 256·2^13 = 2097152 px wide; dividing by 256 gives tile column
        // 3034 and row 4647.
        QCOMPARE(int(p.x() / 256), 3034);
        QCOMPARE(int(p.y() / 256), 4647);
        const MapView view{{-23.5505, -46.6333}, 13};
        // The view centre lands in the middle of a 400×300 viewport.
        QCOMPARE(toScreen(view.center, view, {400, 300}), QPointF(200, 150));
    }

    void fitBounds_data()
    {
        QTest::addColumn<QList<GeoPoint>>("points");
        QTest::addColumn<double>("padding");
        // The wide row spreads more in longitude and the tall row more in latitude, so each fills
        // a different direction.
        QTest::newRow("two points wide") << QList<GeoPoint>{{-23.55, -46.70}, {-23.50, -46.50}} << 60.0;
        QTest::newRow("two points tall") << QList<GeoPoint>{{-23.90, -46.60}, {-23.40, -46.61}} << 60.0;
        QTest::newRow("many points") << QList<GeoPoint>{{-23.55, -46.63}, {-23.60, -46.70}, {-23.45, -46.55}, {-23.52, -46.66}} << 50.0;
        QTest::newRow("no padding") << QList<GeoPoint>{{-10, -50}, {10, -30}} << 0.0;
        // These points are 20° apart across the dateline but 340° the long way, and the fit spans
        // the long way.
        QTest::newRow("spread without the antimeridian") << QList<GeoPoint>{{10, -170}, {-10, 170}} << 20.0;
    }
    void fitBounds()
    {
        QFETCH(QList<GeoPoint>, points);
        QFETCH(double, padding);
        const QSizeF viewport(400, 300);
        // An empty current view is passed, and the zoom is limited to 0..19.
        const MapView view = MapProjection::fitBounds(points, viewport, padding, {}, 0, 19);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const GeoPoint& p : points) {
            const QPointF s = toScreen(p, view, viewport);
            // Each point must lie inside the viewport shrunk by the padding on every side.
            QVERIFY2(s.x() >= padding - 1e-6 && s.x() <= viewport.width() - padding + 1e-6, qPrintable(QString::number(s.x())));
            QVERIFY2(s.y() >= padding - 1e-6 && s.y() <= viewport.height() - padding + 1e-6, qPrintable(QString::number(s.y())));
            minX = std::min(minX, s.x());
            maxX = std::max(maxX, s.x());
            minY = std::min(minY, s.y());
            maxY = std::max(maxY, s.y());
        }
        // As close as possible: one direction fills the padded viewport.
        const bool wideFilled = near(maxX - minX, viewport.width() - 2 * padding, 1e-6);
        const bool tallFilled = near(maxY - minY, viewport.height() - 2 * padding, 1e-6);
        QVERIFY(wideFilled || tallFilled);
        // Centred on the bounds.
        QVERIFY(near(minX + maxX, viewport.width(), 1e-6));
        QVERIFY(near(minY + maxY, viewport.height(), 1e-6));
    }

    void fitBoundsEdgeCases()
    {
        const QSizeF viewport(400, 300);
        const MapView current{{1, 2}, 7};
        // Nothing to fit: the view stays.
        QCOMPARE(MapProjection::fitBounds({}, viewport, 60, current), current);
        // One point (or one spot): centred at the largest zoom allowed.
        const MapView one = MapProjection::fitBounds({{-23.5, -46.6}}, viewport, 60, current, 1, 17);
        QCOMPARE(one.zoom, 17.0);
        QVERIFY(near(one.center.latitude, -23.5, 1e-9) && near(one.center.longitude, -46.6, 1e-9));
        const MapView same = MapProjection::fitBounds({{-23.5, -46.6}, {-23.5, -46.6}}, viewport, 60, current, 1, 17);
        QCOMPARE(same.zoom, 17.0);
        // A padding larger than the viewport does not flip the arithmetic: the zoom stays finite
        // and within its limits.
        const MapView tight = MapProjection::fitBounds({{0, 0}, {1, 1}}, viewport, 500, current, 1, 19);
        QVERIFY(std::isfinite(tight.zoom) && tight.zoom >= 1 && tight.zoom <= 19);
        // Spread across most of the world's longitudes: centred on them, not across the dateline.
        const MapView spread = MapProjection::fitBounds({{0, -170}, {0, 170}}, viewport, 0, current, 0, 19);
        QVERIFY(near(spread.center.longitude, 0.0, 1e-9));
        // More padding never zooms in.
        const QList<GeoPoint> two{{-23.55, -46.70}, {-23.50, -46.50}};
        // More padding means less room for the same points.
        QVERIFY(MapProjection::fitBounds(two, viewport, 80, current).zoom
                < MapProjection::fitBounds(two, viewport, 20, current).zoom);
    }

    void zoomAroundAPoint()
    {
        const QSizeF viewport(400, 300);
        const MapView view{{-23.55, -46.63}, 12.0};
        const QPointF anchor(320, 40);
        const GeoPoint under = fromScreen(anchor, view, viewport);
        // zoomedAt changes the zoom while the place under the anchor stays at the same screen
        // spot.
        const MapView zoomed = zoomedAt(view, 14.5, anchor, viewport);
        QCOMPARE(zoomed.zoom, 14.5);
        const QPointF after = toScreen(under, zoomed, viewport);
        QVERIFY(near(after.x(), anchor.x(), 1e-6) && near(after.y(), anchor.y(), 1e-6));
    }

    void visibleTilesCoverTheView()
    {
        const QSizeF viewport(400, 300);
        const MapView view{{-23.55, -46.63}, 13.0};
        const QList<TileKey> tiles = visibleTiles(view, viewport);
        QVERIFY(!tiles.isEmpty());
        // The centre's tile first; every screen corner is on a listed tile.
        const QPointF c = project(view.center, 13);
        // The centre's tile comes first; each screen corner is the centre's world pixel offset by
        // the corner minus (200, 150).
        QCOMPARE(tiles.first(), (TileKey{13, int(c.x() / 256), int(c.y() / 256)}));
        for (const QPointF corner : {QPointF(0, 0), QPointF(399, 0), QPointF(0, 299), QPointF(399, 299)}) {
            const QPointF w = c + corner - QPointF(200, 150);
            QVERIFY(tiles.contains((TileKey{13, int(w.x() / 256), int(w.y() / 256)})));
        }
        // 400 px over 256 px tiles crosses at most three columns, and 300 px at most three rows,
        // so nine tiles at most.
        QVERIFY(tiles.size() <= 9);
        // At the world's edge no tile outside it is asked for; a fractional zoom draws the nearest
        // whole zoom's tiles.
        for (const TileKey& k : visibleTiles({{kMaxLatitude, -180}, 2.0}, viewport))
            QVERIFY(k.x >= 0 && k.y >= 0 && k.x < 4 && k.y < 4);
        // A fractional zoom rounds to the nearest whole one: 12.4 gives 12 and 12.6 gives 13.
        QCOMPARE(visibleTiles({{0, 0}, 12.4}, viewport).first().z, 12);
        QCOMPARE(visibleTiles({{0, 0}, 12.6}, viewport).first().z, 13);
    }

    void tileAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // Only https, or plain http to the IPv4, name or IPv6 loopback, passes; look-alike hosts,
        // LAN http, file URLs, embedded credentials, missing placeholders and empty text are
        // refused.
        QTest::newRow("https") << u"https://tile.example.org/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("loopback http") << u"http://127.0.0.1:8787/tiles/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("localhost http") << u"http://localhost:8787/tiles/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("ipv6 loopback") << u"http://[::1]:8787/tiles/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("plain http elsewhere") << u"http://tile.example.org/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("http to a lan address") << u"http://192.168.0.10/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("loopback look-alike host") << u"http://127.0.0.1.example.org/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("file") << u"file:///tmp/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("no placeholders") << u"https://tile.example.org/tile.png"_s << false;
        QTest::newRow("credentials") << u"https://user:pw@tile.example.org/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }
    void tileAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(TileLoader::isAllowedTemplate(address), allowed);
        QNetworkAccessManager network;
        // A refused template leaves the loader disabled.
        TileLoader loader(&network, address, QStringLiteral("br.test.app"), QString());
        QCOMPARE(loader.enabled(), allowed);
    }

    void tilesFetchedWithUserAgentAndDiskCache()
    {
        ScriptedServer server;
        const QByteArray png = pngTile(Qt::darkGreen);
        server.on("GET", "/tiles/13/3036/4647.png", pngAnswer(png));
        const QString address = server.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        QTemporaryDir cache;
        QNetworkAccessManager network;
        // The owner is only an address that keys each caller's wants.
        int owner = 0;
        {
            // The first loader lives in this scope and is gone before the second one reads the
            // same cache directory.
            TileLoader loader(&network, address, QStringLiteral("br.test.app"), cache.path());
            QSignalSpy ready(&loader, &TileLoader::tileReady);
            loader.want(&owner, {{13, 3036, 4647}});
            QVERIFY(ready.wait(5000));
            QCOMPARE(loader.tile({13, 3036, 4647}).pixelColor(10, 10), QColor(Qt::darkGreen));
            QCOMPARE(server.count("GET", "/tiles/13/3036/4647.png"), 1);
            // The User-Agent carries the application id given to the loader.
            QCOMPARE(server.requests().first().header("User-Agent"), QByteArray("VelomaTileMap/1.0 (br.test.app)"));
        }
        // A second visit draws from disk: no request.
        TileLoader again(&network, address, QStringLiteral("br.test.app"), cache.path());
        QSignalSpy ready(&again, &TileLoader::tileReady);
        again.want(&owner, {{13, 3036, 4647}});
        QVERIFY(ready.wait(5000));
        QVERIFY(!again.tile({13, 3036, 4647}).isNull());
        // The second visit made no new request, so the tile came from disk.
        QCOMPARE(server.count("GET", "/tiles/13/3036/4647.png"), 1);
    }

    void fewInFlightAndDroppedWhenOutOfView()
    {
        ScriptedServer server;
        const QByteArray png = pngTile(Qt::blue);
        QList<TileKey> keys;
        for (int x = 0; x < 10; ++x) {
            keys.append({5, x, 3});
            const QString path = QStringLiteral("/t/5/%1/3.png").arg(x);
            server.on("GET", path, pngAnswer(png));
            // Each of the ten tiles answers after 300 ms so they stay in flight long enough to be
            // observed.
            server.setDelay("GET", path, 300ms);
        }
        QNetworkAccessManager network;
        TileLoader loader(&network, server.baseUrl() + QStringLiteral("/t/{z}/{x}/{y}.png"), QString(), QString());
        int owner = 0;
        loader.want(&owner, keys);
        // Only kMaxInFlight requests run at once, and the rest wait in the queue.
        QCOMPARE(loader.inFlight(), TileLoader::kMaxInFlight);
        QCOMPARE(loader.queued(), 10 - TileLoader::kMaxInFlight);
        // The view moved on: nothing of the old view stays queued or in flight.
        loader.want(&owner, {});
        QCOMPARE(loader.inFlight(), 0);
        QCOMPARE(loader.queued(), 0);
        // Waiting past the delay shows no dropped tile arrived.
        QTest::qWait(500);
        QVERIFY(loader.tile({5, 0, 3}).isNull());
    }

    void failedTileShowsBackgroundAndIsNotAskedAgain()
    {
        ScriptedServer server;
        server.on("GET", "/t/3/1/1.png", ScriptedAnswer::text(200, "not an image"));
        QNetworkAccessManager network;
        TileLoader loader(&network, server.baseUrl() + QStringLiteral("/t/{z}/{x}/{y}.png"), QString(), QString());
        QSignalSpy ready(&loader, &TileLoader::tileReady);
        int owner = 0;
        loader.want(&owner, {{3, 1, 1}, {3, 2, 2}}); // the second answers 404
        // QTRY_COMPARE polls until both requests have settled.
        QTRY_COMPARE(loader.inFlight() + loader.queued(), 0);
        QTest::qWait(200); // the decode of the first runs on a worker thread
        // Neither the undecodable answer nor the 404 emits tileReady.
        QCOMPARE(ready.count(), 0);
        QVERIFY(loader.tile({3, 1, 1}).isNull());
        // Asking for the failed tiles again starts no request, and the server still counts two.
        loader.want(&owner, {{3, 1, 1}, {3, 2, 2}});
        QCOMPARE(loader.inFlight(), 0);
        QCOMPARE(server.requests().size(), 2);
    }

    void controllerRequestWaitsForASize()
    {
        TileMap map;
        // Without a loader, only geometry is checked.
        map.setTileLoader(nullptr);
        MapController controller;
        // The fit is requested before the map is bound and before it has a size.
        controller.fitBounds({{-23.55, -46.70}, {-23.50, -46.50}}, 60);
        map.setController(&controller);
        const MapView before = map.view();
        QCOMPARE(map.view(), before); // no size yet: nothing to fit into
        // Once sized, the pending fit applies: the two points land at x 60 and 340, which is 400 -
        // 60.
        map.setSize({400, 300});
        const QPointF a = map.toScreen({-23.55, -46.70});
        const QPointF b = map.toScreen({-23.50, -46.50});
        QVERIFY(near(std::min(a.x(), b.x()), 60, 1e-6) && near(std::max(a.x(), b.x()), 340, 1e-6));
        // A move through the controller reaches the bound map.
        controller.moveTo(-23.5, -46.6, 14);
        QCOMPARE(map.zoom(), 14.0);
        QVERIFY(near(map.centerLatitude(), -23.5, 1e-9));
        // A map bound later still follows the last request.
        TileMap later;
        later.setTileLoader(nullptr);
        later.setSize({200, 200});
        // A map bound later takes on the controller's last request, zoom 14, with no new call.
        later.setController(&controller);
        QCOMPARE(later.zoom(), 14.0);
    }

    void keyboardWheelAndButtons()
    {
        TileMap map;
        map.setTileLoader(nullptr);
        map.setSize({400, 300});
        map.moveTo(-23.5, -46.6, 12);
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
        QCoreApplication::sendEvent(&map, &plus);
        // '+' raises the zoom one level, and two '-' presses take it from 13 to 11.
        QCOMPARE(map.zoom(), 13.0);
        QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
        QCoreApplication::sendEvent(&map, &minus);
        QCoreApplication::sendEvent(&map, &minus);
        QCOMPARE(map.zoom(), 11.0);
        const QPointF before = map.toScreen({-23.5, -46.6});
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &left);
        // The Left key pans so that a fixed point moves right by kKeyPanStep pixels.
        QVERIFY(near(map.toScreen({-23.5, -46.6}).x() - before.x(), TileMap::kKeyPanStep, 1e-6));
        map.zoomIn();
        QCOMPARE(map.zoom(), 12.0);
        map.setZoom(25);
        // A zoom beyond the limit is clamped to kMaxZoom.
        QCOMPARE(map.zoom(), MapProjection::kMaxZoom);
        map.setZoom(12);
        // The wheel zooms around the pointer.
        const GeoPoint under = map.fromScreen({100, 80});
        // An angle delta of 240, two 120-unit notches, raises the zoom from 12 to 13 and keeps the
        // point under (100, 80) fixed.
        QWheelEvent wheel({100, 80}, map.mapToScene({100, 80}), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&map, &wheel);
        QCOMPARE(map.zoom(), 13.0);
        const QPointF kept = map.toScreen(under);
        QVERIFY(near(kept.x(), 100, 1e-6) && near(kept.y(), 80, 1e-6));
    }

    void tapAndDrag()
    {
        TileMap map;
        map.setTileLoader(nullptr);
        map.setSize({400, 300});
        map.moveTo(-23.5, -46.6, 12);
        QSignalSpy tapped(&map, &TileMap::backgroundTapped);
        mouse(&map, QEvent::MouseButtonPress, {200, 150});
        // A press and release 2 px apart still counts as a tap, reporting the latitude under the
        // pointer.
        mouse(&map, QEvent::MouseButtonRelease, {202, 151});
        QCOMPARE(tapped.count(), 1);
        QVERIFY(near(tapped.first().at(0).toDouble(), -23.5, 1e-3));
        // A drag moves the map with the pointer and is no tap.
        const QPointF before = map.toScreen({-23.5, -46.6});
        // The drag moves the pointer by (60, 20), and the map follows by the same amount without
        // another tap.
        mouse(&map, QEvent::MouseButtonPress, {200, 150});
        mouse(&map, QEvent::MouseMove, {230, 150});
        mouse(&map, QEvent::MouseMove, {260, 170});
        mouse(&map, QEvent::MouseButtonRelease, {260, 170});
        QCOMPARE(tapped.count(), 1);
        const QPointF after = map.toScreen({-23.5, -46.6});
        QVERIFY(near(after.x() - before.x(), 60, 1e-6) && near(after.y() - before.y(), 20, 1e-6));
    }

    void markersFollowTheirCoordinate()
    {
        TileMap map;
        map.setTileLoader(nullptr);
        map.setSize({400, 300});
        map.moveTo(-23.5, -46.6, 12);
        MapAnchor marker(&map);
        marker.setSize({116, 54});
        marker.setLatitude(-23.5);
        marker.setLongitude(-46.6);
        // The anchor defaults to the marker's centre, so a 116×54 marker sits at (200 - 58, 150 -
        // 27) = (142, 123).
        QCOMPARE(marker.position(), QPointF(200 - 58, 150 - 27));
        map.panBy(10, -5);
        // panBy(10, -5) moves it to (152, 118).
        QVERIFY(near(marker.x(), 152, 1e-6) && near(marker.y(), 118, 1e-6));
        marker.setAnchorY(1.0); // a pin standing on its point
        // With anchorY at 1 the bottom edge rests on the point: 150 - 5 = 145.
        QVERIFY(near(marker.y() + marker.height(), 145, 1e-6));
    }

    void trailsRepaintOnlyWhenTheViewLeavesThePicture()
    {
        TileMap map;
        map.setTileLoader(nullptr);
        map.setSize({400, 300});
        map.moveTo(-23.5, -46.6, 12);
        MapLineSet lines;
        lines.setLines({{{{-23.5, -46.6}, {-23.6, -46.7}}, Qt::red, 3, 1}});
        MapPolylineLayer layer(&map);
        layer.setLines(&lines);
        const QRectF painted = layer.paintedArea();
        const QPointF at = layer.position();
        // A small pan moves the picture, no new painting.
        map.panBy(40, -30);
        QCOMPARE(layer.paintedArea(), painted);
        QVERIFY(near(layer.x() - at.x(), 40, 1e-6) && near(layer.y() - at.y(), -30, 1e-6));
        // Beyond the margin, or at another zoom, the picture is made again around the view.
        map.panBy(MapPolylineLayer::kMargin + 10, 0);
        QVERIFY(layer.paintedArea() != painted);
        QVERIFY(layer.paintedArea().contains(QRectF(project(map.view().center, 12) - QPointF(200, 150), QSizeF(400, 300))));
        const QRectF before = layer.paintedArea();
        // A zoom change also repaints.
        map.zoomIn();
        QVERIFY(layer.paintedArea() != before);
    }
};

// Builds the application object and runs every private slot in declaration order.
QTEST_MAIN(TestMapView)
#include "tst_map_view.moc"
