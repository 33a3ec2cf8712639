/*
 * Checks the route arithmetic of RouteFigures (Vincenty distances, per-segment rounding, duration,
 * average and top speed) and the trip route page state, which fetches tracking points, draws a
 * line and aims the map camera. Synthetic routes are laid on the equator, where a longitude step
 * converts to metres exactly, so expected distances follow from the spacing. Page tests script the
 * points endpoint on a FixtureStore, then read the title, figures, polyline and last camera
 * request after load.
 */
#include "features/tracking/route_figures.h"
#include "features/tracking/trip_route_page_state.h"
#include "fixture_store.h"

#include <QSignalSpy>
#include <QTest>
#include <QtMath>

// Lets QList<RoutePoint> be stored in QTest data columns.
Q_DECLARE_METATYPE(RoutePoint)

using namespace RouteFigures;

using namespace Qt::StringLiterals;

namespace {

// Metres along the equator per degree of longitude (Vincenty is exact there: a * dλ).
constexpr double kEquatorMetresPerDegree = 6378137.0 * M_PI / 180.0;

// Time and speed default to absent, since a point may lack either.
RoutePoint at(double latitude, double longitude, std::optional<QDateTime> time = std::nullopt,
              std::optional<double> speed = std::nullopt)
{
    RoutePoint p;
    p.latitude = latitude;
    p.longitude = longitude;
    p.recordedAt = time;
    p.speedKmh = speed;
    return p;
}

// Points along the equator, `metres` apart, `minutes` apart.
QList<RoutePoint> equatorRoute(int count, double metres, int minutes)
{
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
    QList<RoutePoint> points;
    for (int i = 0; i < count; ++i)
        points.append(at(0.0, i * metres / kEquatorMetresPerDegree, start.addSecs(qint64(i) * minutes * 60)));
    return points;
}

// Server-shaped JSON for count points: ids from 1, latitude −23.5 falling 0.01 per point, speed 20
// + 5i km/h, and times 08:00, 08:10 and so on. Five points therefore span 40 min, top out at 40
// km/h and end at latitude −23.54.
QByteArray pointsJson(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(R"({"id":%1,"latitude":%2,"longitude":-46.6,"speedKmh":%3,"recordedAt":"2026-12-15T08:%4:00"})")
                   .arg(i + 1)
                   .arg(-23.5 - i * 0.01, 0, 'f', 4)
                   .arg(20 + i * 5)
                   .arg(i * 10, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    return out + ']';
}

} // namespace

class TestTripRoutePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Known distances in metres: a reference pair, one degree along the equator, a quarter
    // meridian and a zero-length pair, each with its own tolerance.
    void vincenty_data()
    {
        QTest::addColumn<double>("lat1");
        QTest::addColumn<double>("lon1");
        QTest::addColumn<double>("lat2");
        QTest::addColumn<double>("lon2");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("tolerance");
        // The classic geodetic example (Flinders Peak to Buninyong).
        QTest::newRow("flinders peak") << -(37 + 57 / 60.0 + 3.72030 / 3600) << (144 + 25 / 60.0 + 29.52440 / 3600)
                                       << -(37 + 39 / 60.0 + 10.15610 / 3600) << (143 + 55 / 60.0 + 35.38390 / 3600)
                                       << 54972.271 << 0.001;
        QTest::newRow("one degree on the equator") << 0.0 << 0.0 << 0.0 << 1.0 << kEquatorMetresPerDegree << 1e-6;
        QTest::newRow("equator to pole") << 0.0 << 0.0 << 90.0 << 0.0 << 10001965.729 << 0.001;
        QTest::newRow("same point") << -23.5 << -46.6 << -23.5 << -46.6 << 0.0 << 0.0;
    }
    void vincenty()
    {
        QFETCH(double, lat1);
        QFETCH(double, lon1);
        QFETCH(double, lat2);
        QFETCH(double, lon2);
        QFETCH(double, metres);
        QFETCH(double, tolerance);
        const double d = vincentyMetres({lat1, lon1}, {lat2, lon2});
        // QVERIFY2 prints the computed distance to four decimals when the check fails.
        QVERIFY2(std::abs(d - metres) <= tolerance, qPrintable(QString::number(d, 'f', 4)));
        // Symmetric.
        QVERIFY(std::abs(vincentyMetres({lat2, lon2}, {lat1, lon1}) - d) <= 1e-6);
        // Nearly antipodal points still give a finite distance.
        QVERIFY(std::isfinite(vincentyMetres({0.0, 0.0}, {0.5, 179.7})));
    }

    // Halves round up: 0.5, 1.5 and 2.5 give 1, 2 and 3, while 2.49 gives 2.
    void roundingOfSegments_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0.4") << 0.4 << qint64(0);
        QTest::newRow("0.5") << 0.5 << qint64(1);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.49") << 2.49 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(3);
    }
    void roundingOfSegments()
    {
        QFETCH(double, metres);
        QFETCH(qint64, rounded);
        QCOMPARE(roundMetres(metres), rounded);
    }

    void shortSegmentsInTheDistance()
    {
        // Each segment is rounded before the sum: ten 0.4 m steps add nothing, ten 0.5 m steps 10 m.
        QCOMPARE(distanceKm(equatorRoute(11, 0.4, 1)), 0.0);
        // 0.5001 keeps each computed segment above half a metre, so all ten round to 1 m and the
        // total is 0.010 km.
        QCOMPARE(distanceKm(equatorRoute(11, 0.5001, 1)), 0.010);
    }

    // Three points an hour apart still show 0 min and 0 km/h, while four points 10 min apart show
    // 30 min. A missing last time, or a last point timed before the first, gives 0 min. Durations
    // truncate to whole minutes: 119 s is 1 min, so 3 km averages 180 km/h. Top speed is the
    // largest recorded value rounded, so 57.6 becomes 58; points without a speed give 0.
    void figures_data()
    {
        QTest::addColumn<QList<RoutePoint>>("points");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("maximum");
        QTest::newRow("no points") << QList<RoutePoint>{} << u"0.0 km"_s << u"0 min"_s << u"0 km/h"_s << u"0 km/h"_s;
        QTest::newRow("one point") << equatorRoute(1, 0, 0) << u"0.0 km"_s << u"0 min"_s << u"0 km/h"_s << u"0 km/h"_s;
        QTest::newRow("three points an hour apart") << equatorRoute(3, 5000, 60) << u"10.0 km"_s << u"0 min"_s << u"0 km/h"_s << u"0 km/h"_s;
        QTest::newRow("four points, 10 km in 30 min") << equatorRoute(4, 10000.0 / 3, 10) << u"10.0 km"_s << u"30 min"_s << u"20 km/h"_s << u"0 km/h"_s;
        QList<RoutePoint> noLastTime = equatorRoute(5, 1000, 10);
        noLastTime.last().recordedAt.reset();
        QTest::newRow("last point without a time") << noLastTime << u"4.0 km"_s << u"0 min"_s << u"0 km/h"_s << u"0 km/h"_s;
        QList<RoutePoint> seconds = equatorRoute(4, 1000, 0);
        // Only the last point gets a later time, 119 s after the first.
        seconds[3].recordedAt = seconds[0].recordedAt->addSecs(119);
        QTest::newRow("minutes truncated") << seconds << u"3.0 km"_s << u"1 min"_s << u"180 km/h"_s << u"0 km/h"_s;
        QList<RoutePoint> speeds = equatorRoute(4, 1000, 1);
        speeds[1].speedKmh = 42.4;
        speeds[2].speedKmh = 57.6;
        QTest::newRow("largest speed") << speeds << u"3.0 km"_s << u"3 min"_s << u"60 km/h"_s << u"58 km/h"_s;
        QList<RoutePoint> backwards = equatorRoute(4, 1000, 5);
        std::swap(backwards[0].recordedAt, backwards[3].recordedAt);
        QTest::newRow("last fix before the first") << backwards << u"3.0 km"_s << u"0 min"_s << u"0 km/h"_s << u"0 km/h"_s;
    }
    void figures()
    {
        QFETCH(QList<RoutePoint>, points);
        const double km = distanceKm(points);
        const int minutes = durationMin(points);
        QTEST(distanceText(km), "distance");
        QTEST(durationText(minutes), "duration");
        // The average is kilometres over minutes, so 10 km in 30 min is 20 km/h; zero minutes
        // gives 0.
        QTEST(speedText(averageKmh(km, minutes)), "average");
        QTEST(speedText(maxKmh(points)), "maximum");
    }

    // A five-point route. loading reads true before the first load and false after it. The title
    // joins plate and destination with an arrow, and the line is one 5-wide polyline through every
    // point. A second load reuses the data without a new request.
    void loadsTheRouteOfATrip()
    {
        FixtureStore fx;
        fx.server().on("GET", "/api/trips/7/tracking/points", ScriptedAnswer::json(200, pointsJson(5)));
        TripRoutePageState state;
        state.setStore(fx.store());
        state.setTripId(7);
        state.setPlate(QStringLiteral("ABC1D23"));
        state.setDestination(QStringLiteral("Centro"));
        QVERIFY(state.loading());
        runTask(state.load());
        QVERIFY(!state.loading());
        QCOMPARE(state.pointCount(), 5);
        QCOMPARE(state.title(), QStringLiteral("ABC1D23 → Centro"));
        QCOMPARE(state.durationText(), QStringLiteral("40 min"));
        QCOMPARE(state.maxText(), QStringLiteral("40 km/h"));
        QCOMPARE(state.startLatitude(), -23.5);
        QCOMPARE(state.endLatitude(), -23.54);
        QCOMPARE(state.line()->lines().size(), 1);
        QCOMPARE(state.line()->lines().first().points.size(), 5);
        QCOMPARE(state.line()->lines().first().width, 5.0);
        // More than three points: the camera is fitted to the line with 50 of padding.
        QCOMPARE(state.camera()->lastRequest().kind, MapController::Fit);
        QCOMPARE(state.camera()->lastRequest().padding, 50.0);
        // Loaded once.
        runTask(state.load());
        QCOMPARE(fx.server().count("GET", "/api/trips/7/tracking/points"), 1);
    }

    // Three or fewer points centre the camera instead of fitting it. One point draws no line and
    // starts and ends in the same place. No points, an HTTP failure or a record with a non-numeric
    // latitude leave no points and no camera request.
    void fewPointsOrAFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("camera");
        QTest::newRow("three points: centred, not fitted") << 200 << pointsJson(3) << 3 << int(MapController::Move);
        QTest::newRow("one point: no line") << 200 << pointsJson(1) << 1 << int(MapController::Move);
        QTest::newRow("no points") << 200 << QByteArray("[]") << 0 << int(MapController::None);
        QTest::newRow("failure") << 500 << QByteArray(R"({"message":"x"})") << 0 << int(MapController::None);
        QTest::newRow("wrong shape") << 200 << QByteArray(R"([{"latitude":"x"}])") << 0 << int(MapController::None);
    }
    void fewPointsOrAFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, points);
        QFETCH(int, camera);
        FixtureStore fx;
        fx.server().on("GET", "/api/trips/9/tracking/points", ScriptedAnswer::json(status, body));
        TripRoutePageState state;
        state.setStore(fx.store());
        state.setTripId(9);
        runTask(state.load());
        QVERIFY(!state.loading());
        QCOMPARE(state.pointCount(), points);
        QCOMPARE(state.hasPoints(), points > 0);
        QCOMPARE(int(state.camera()->lastRequest().kind), camera);
        QCOMPARE(state.line()->lines().size(), points >= 2 ? 1 : 0);
        // With no plate or destination set, the title keeps its default text.
        QCOMPARE(state.title(), QStringLiteral("Rota da viagem"));
        if (points == 1)
            QVERIFY(state.startLatitude() == state.endLatitude() && state.startLongitude() == state.endLongitude());
    }
};

QTEST_MAIN(TestTripRoutePage)
#include "tst_trip_route_page.moc"
