/*
 * Drives LiveMapPageState against a scripted server from the fixture store and checks what it
 * shows: vehicle cards, the body state, camera requests, trail lines, the legend, the status line
 * and the selection panel. The helpers build list and trail-point JSON text, and Page connects the
 * state to the fixture's store so each poll() is one finished poll. A poll asks for the list,
 * then, for each located vehicle, asks its points path for the points after the highest id it
 * already holds. Scripted answers are used in turn across polls, and tests read the server log to
 * see which requests were sent.
 */
#include "features/tracking/live_map_page_state.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

using namespace Qt::StringLiterals;

namespace {

// The list path; every poll starts with a request here.
const QString kList = QStringLiteral("/api/trips/active-locations");

QString pointsPath(int tripId)
{
    return QStringLiteral("/api/trips/%1/tracking/points").arg(tripId);
}

// A located vehicle: fixed `secondsAgo` before the fixture clock's now (2026-12-15 10:00).
QByteArray located(int tripId, const char* plate, double lat, double lng, double speed = 30, int secondsAgo = 10)
{
    // Coordinates go out with five decimals, and lastUpdate is the fixture's now less secondsAgo,
    // which the staleness checks measure against the signal timeout.
    const QDateTime fix = QDateTime(QDate(2026, 12, 15), QTime(10, 0)).addSecs(-secondsAgo);
    return QStringLiteral(R"({"tripId":%1,"plate":"%2","driverName":"Motorista %1","origin":"Garagem","destination":"Destino %1",)"
                          R"("hasLocation":true,"latitude":%3,"longitude":%4,"speedKmh":%5,"bearing":90,"lastUpdate":"%6"})")
        .arg(tripId)
        .arg(QString::fromLatin1(plate))
        .arg(lat, 0, 'f', 5)
        .arg(lng, 0, 'f', 5)
        .arg(speed)
        .arg(fix.toString(Qt::ISODate))
        .toUtf8();
}

QByteArray waiting(int tripId, const char* plate)
{
    // A trip with hasLocation false and no coordinates: it is listed and counted, but never asked
    // for points and never selectable.
    return QStringLiteral(R"({"tripId":%1,"plate":"%2","driverName":"M","destination":"","hasLocation":false})")
        .arg(tripId)
        .arg(QString::fromLatin1(plate))
        .toUtf8();
}

// Wraps items that are already formatted in brackets, so an empty list gives "[]".
QByteArray list(const QList<QByteArray>& items)
{
    return '[' + items.join(',') + ']';
}

QByteArray points(int firstId, int count, double lat)
{
    // Each point's id is firstId + i, its latitude is lat plus id × 0.001, and its minute is the
    // id, two digits wide: points(4, 2, -23.5) gives ids 4 and 5 at -23.496 and -23.495, at
    // minutes 04 and 05.
    QList<QByteArray> items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral(R"({"id":%1,"latitude":%2,"longitude":-46.6,"speedKmh":30,"recordedAt":"2026-12-15T09:%3:00"})")
                     .arg(firstId + i)
                     .arg(lat + (firstId + i) * 0.001, 0, 'f', 5)
                     .arg(firstId + i, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    return list(items);
}

LiveVehicle parse(const QByteArray& text)
{
    // Goes through the library parser first, so malformed text throws before fromJson sees it.
    return LiveVehicle::fromJson(Json::parse(text.toStdString()));
}

struct Page
{
    FixtureStore fx;
    LiveMapPageState state;
    // The state reads through the fixture store, so every request it makes reaches the scripted
    // server.
    Page() { state.setStore(fx.store()); }
    // poll() returns a task; runTask runs it, and the tests read the state right afterwards as the
    // result of a finished poll.
    void poll() { runTask(state.poll()); }
    QVariantMap card(int row) const { return state.vehicles().value(row).toMap(); }
    // Only this trip's logged GET requests for points, in order: first() and last() pick the
    // earliest and the latest.
    QList<RecordedRequest> pointRequests(int tripId) { return fx.server().requests("GET", pointsPath(tripId)); }
};

} // namespace

class TestLiveMapPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows give what fromJson must produce or, where valid is false, that it throws; the later
    // columns are read only for valid rows.
    void readingAVehicle_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hasLocation");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("hasBearing");
        QTest::newRow("located") << located(3, "ABC1D23", -23.5, -46.6, 12.5) << true << true << 12.5 << true;
        // A trip id written as 4.0 is still accepted.
        QTest::newRow("decimal trip id") << QByteArray(R"({"tripId":4.0,"hasLocation":false})") << true << false << 0.0 << false;
        // hasLocation must be the boolean true: the string "true" leaves the vehicle unlocated,
        // even with coordinates present.
        QTest::newRow("hasLocation not exactly true") << QByteArray(R"({"tripId":4,"hasLocation":"true","latitude":1,"longitude":2})") << true << false << 0.0 << false;
        QTest::newRow("no speed") << QByteArray(R"({"tripId":4,"hasLocation":true,"latitude":1,"longitude":2})") << true << true << 0.0 << false;
        // A vehicle that claims a location needs both coordinates as numbers; a missing longitude
        // or a textual latitude makes fromJson throw, as does a missing trip id.
        QTest::newRow("located without longitude") << QByteArray(R"({"tripId":4,"hasLocation":true,"latitude":1})") << false << false << 0.0 << false;
        QTest::newRow("latitude as text") << QByteArray(R"({"tripId":4,"hasLocation":true,"latitude":"1","longitude":2})") << false << false << 0.0 << false;
        QTest::newRow("no trip id") << QByteArray(R"({"plate":"X","hasLocation":false})") << false << false << 0.0 << false;
    }
    void readingAVehicle()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        if (!valid) {
            // Any std::exception counts; the exact kind is not pinned.
            QVERIFY_THROWS_EXCEPTION(std::exception, parse(json));
            return;
        }
        const LiveVehicle v = parse(json);
        QTEST(v.hasLocation, "hasLocation");
        QTEST(v.speedKmh, "speed");
        QTEST(v.bearing.has_value(), "hasBearing");
        // Each valid row yields a positive trip id, including the decimal one.
        QVERIFY(v.tripId > 0);
    }

    void palette()
    {
        QCOMPARE(LiveMapPageState::colorFor(0), QColor(0x1F6FEB));
        QCOMPARE(LiveMapPageState::colorFor(7), QColor(0x1B5E20));
        // The ninth vehicle takes the first colour again.
        QCOMPARE(LiveMapPageState::colorFor(8), LiveMapPageState::colorFor(0));
        // Stopped: HSL lightness 0.12 lower, never below 0.
        const QColor dark = LiveMapPageState::darkened(QColor(0x1F6FEB));
        // The tolerance of one per channel absorbs rounding in the HSL conversion.
        QVERIFY(std::abs(dark.red() - 17) <= 1 && std::abs(dark.green() - 84) <= 1 && std::abs(dark.blue() - 188) <= 1);
        // White has lightness 1.0; less 0.12 leaves 0.88, and 0.88 × 255 ≈ 224, so E0 in each
        // channel; black's lightness 0 stays at 0.
        QCOMPARE(LiveMapPageState::darkened(Qt::white).rgb(), qRgb(0xE0, 0xE0, 0xE0));
        QCOMPARE(LiveMapPageState::darkened(Qt::black).rgb(), qRgb(0, 0, 0));
    }

    void movingStoppedSilent_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("speedText");
        QTest::addColumn<QString>("signalText");
        // The rows mark the edges: 3 km/h is stopped and 3.1 is moving, speeds print rounded to
        // whole km/h (61.6 gives 62), a fix 120 s old is still live under the default timeout, and
        // one 200 s old is silent, its age printed in whole minutes (3 min).
        QTest::newRow("3 km/h is stopped") << 3.0 << 10 << false << u"pause"_s << u"Parado"_s << u""_s;
        QTest::newRow("3.1 km/h is moving") << 3.1 << 10 << true << u"navigation"_s << u"3 km/h"_s << u""_s;
        QTest::newRow("fast") << 61.6 << 100 << true << u"navigation"_s << u"62 km/h"_s << u""_s;
        QTest::newRow("exactly at the limit") << 40.0 << 120 << true << u"navigation"_s << u"40 km/h"_s << u""_s;
        QTest::newRow("silent") << 40.0 << 200 << false << u"signal_cellular_off"_s << u"40 km/h"_s << u"sem sinal ha 3 min"_s;
    }
    void movingStoppedSilent()
    {
        QFETCH(double, speed);
        QFETCH(int, secondsAgo);
        Page page;
        // One vehicle, so it fills the first row and takes the first palette colour.
        page.fx.server().on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6, speed, secondsAgo)})));
        page.poll();
        const QVariantMap card = page.card(0);
        QTEST(card.value(u"moving"_s).toBool(), "moving");
        QTEST(card.value(u"iconName"_s).toString(), "icon");
        QTEST(card.value(u"speedText"_s).toString(), "speedText");
        QTEST(card.value(u"signalText"_s).toString(), "signalText");
        const QColor colour = LiveMapPageState::colorFor(0);
        // The marker colour follows the card: silentColor when stale, the palette colour when
        // moving, and that colour darkened when stopped.
        const QColor expected = card.value(u"stale"_s).toBool() ? LiveMapPageState::silentColor()
                                : card.value(u"moving"_s).toBool() ? colour : LiveMapPageState::darkened(colour);
        QCOMPARE(card.value(u"markerColor"_s).value<QColor>(), expected);
    }

    void bodies()
    {
        Page page;
        // Before any poll the body is Loading.
        QCOMPARE(page.state.body(), int(LiveMapPageState::Loading));
        // Three list answers, one per poll: none, one waiting vehicle, then that vehicle beside a
        // located one.
        page.fx.server().on("GET", kList, {ScriptedAnswer::json(200, "[]"), ScriptedAnswer::json(200, list({waiting(5, "BBB2B22")})),
                                           ScriptedAnswer::json(200, list({waiting(5, "BBB2B22"), located(6, "CCC3C33", -23.5, -46.6)}))});
        page.poll();
        QCOMPARE(page.state.body(), int(LiveMapPageState::Empty));
        // With no located vehicle the camera gets no request, on the empty body and on the waiting
        // one.
        QVERIFY(page.state.camera()->lastRequest().kind == MapController::None);
        page.poll();
        QCOMPARE(page.state.body(), int(LiveMapPageState::WaitingGps));
        // The count includes vehicles without a position.
        QCOMPARE(page.state.countText(), QStringLiteral("1 veiculo(s) em viagem"));
        QVERIFY(page.state.camera()->lastRequest().kind == MapController::None);
        page.poll();
        QCOMPARE(page.state.body(), int(LiveMapPageState::Map));
        // The one located vehicle: moved to at zoom 14. The legend lists both.
        QCOMPARE(page.state.camera()->lastRequest().kind, MapController::Move);
        QCOMPARE(page.state.camera()->lastRequest().zoom, 14.0);
        // The Move targets the vehicle's own coordinates.
        QCOMPARE(page.state.camera()->lastRequest().point, (GeoPoint{-23.5, -46.6}));
        QVERIFY(page.state.showLegend());
        // The unlocated vehicle cannot be selected.
        page.state.toggle(5);
        QVERIFY(!page.state.selectedTripId().isValid());
    }

    void trailsAreExtendedNotFetchedAgain()
    {
        Page page;
        ScriptedServer& server = page.fx.server();
        // Trip 2 waits for GPS, so only trips 1 and 3 get point requests.
        server.on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6), waiting(2, "BBB2B22"),
                                                                located(3, "CCC3C33", -23.6, -46.7)})));
        // Trip 1's answers in turn: ids 1 to 3, then ids 4 and 5, then none.
        server.on("GET", pointsPath(1), {ScriptedAnswer::json(200, points(1, 3, -23.5)), ScriptedAnswer::json(200, points(4, 2, -23.5)),
                                         ScriptedAnswer::json(200, "[]")});
        server.on("GET", pointsPath(3), ScriptedAnswer::json(200, points(10, 2, -23.6)));
        page.poll();
        QCOMPARE(page.state.trailOf(1).size(), 3);
        QCOMPARE(page.state.trailOf(3).size(), 2);
        // Fitted once to the two located vehicles with 60 of padding.
        QCOMPARE(page.state.camera()->lastRequest().kind, MapController::Fit);
        // Two located vehicles give a Fit with 60 of padding instead of a Move.
        QCOMPARE(page.state.camera()->lastRequest().padding, 60.0);
        // The serial marks this request; if it is unchanged later, no new camera request was made.
        const int fitSerial = page.state.camera()->lastRequest().serial;
        // A trip's first request carries no query, asking for its whole trail.
        QCOMPARE(page.pointRequests(1).first().query, QString());
        QCOMPARE(server.count("GET", pointsPath(2)), 0);

        // Clearing the log makes the counts below cover this poll alone.
        server.clearLog();
        page.poll();
        // One list request plus one small request per located vehicle, each asking for what is new.
        QCOMPARE(server.requests().size(), 3);
        // The after value is the highest point id held: 3 for trip 1 (ids 1 to 3) and 11 for trip
        // 3 (ids 10 and 11).
        QCOMPARE(page.pointRequests(1).first().query, QStringLiteral("after=3"));
        QCOMPARE(page.pointRequests(3).first().query, QStringLiteral("after=11"));
        QCOMPARE(page.state.trailOf(1).size(), 5);
        // -23.5 + 5 × 0.001 = -23.495, so point 5 went to the end of the trail.
        QCOMPARE(page.state.trailOf(1).last(), (GeoPoint{-23.495, -46.6}));
        QCOMPARE(page.state.trailOf(3).size(), 4); // the server answered the same two again
        page.poll();
        // The empty third answer leaves five points, and the next request still starts after id 5.
        QCOMPARE(page.pointRequests(1).last().query, QStringLiteral("after=5"));
        QCOMPARE(page.state.trailOf(1).size(), 5);
        // Fitted only the first time.
        QCOMPARE(page.state.camera()->lastRequest().serial, fitSerial);
    }

    void lateArrivalsGoWhereTheirFixTimePutsThem()
    {
        Page page;
        ScriptedServer& server = page.fx.server();
        server.on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6)})));
        server.on("GET", pointsPath(1),
                  {ScriptedAnswer::json(200, R"([{"id":1,"latitude":-23.1,"longitude":-46.6,"recordedAt":"2026-12-15T09:00:00"},
                                                 {"id":2,"latitude":-23.3,"longitude":-46.6,"recordedAt":"2026-12-15T09:20:00"}])"),
                   // Sent after an outage: fixed between the two already drawn.
                   ScriptedAnswer::json(200, R"([{"id":3,"latitude":-23.2,"longitude":-46.6,"recordedAt":"2026-12-15T09:10:00"}])")});
        // The second poll asks after id 2, the highest held then; its answer, id 3, was fixed
        // between the two points already drawn, so it lands at index 1 with latitude -23.2.
        page.poll();
        page.poll();
        const QList<GeoPoint> trail = page.state.trailOf(1);
        QCOMPARE(trail.size(), 3);
        QCOMPARE(trail.at(1).latitude, -23.2);
        QCOMPARE(page.pointRequests(1).last().query, QStringLiteral("after=2"));
    }

    void failuresKeepTheLastPicture()
    {
        Page page;
        ScriptedServer& server = page.fx.server();
        // The list answers succeed, fail with 500, then succeed; trip 1's points succeed then fail
        // with 500, and trip 2's second answer holds an id that is not a number.
        server.on("GET", kList, {ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6), located(2, "BBB2B22", -23.6, -46.7)})),
                                 ScriptedAnswer::json(500, R"({"message":"falhou"})"),
                                 ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6), located(2, "BBB2B22", -23.6, -46.7)}))});
        server.on("GET", pointsPath(1), {ScriptedAnswer::json(200, points(1, 3, -23.5)), ScriptedAnswer::json(500, "{}")});
        server.on("GET", pointsPath(2), {ScriptedAnswer::json(200, points(20, 2, -23.6)), ScriptedAnswer::json(200, R"([{"id":"x"}])")});
        page.poll();
        // The age counts from the last successful list.
        QCOMPARE(page.state.statusText(), QStringLiteral("2 em viagem  ·  0s atrás"));
        // Twelve seconds pass on the fixture clock, so the failed poll shows 12s.
        page.fx.clock().advance(12000);
        page.poll(); // the list fails
        QCOMPARE(page.state.vehicleList().size(), 2);
        QVERIFY(!page.state.loading());
        QCOMPARE(page.state.statusText(), QStringLiteral("2 em viagem  ·  12s atrás"));
        // The point answers used on this poll are each trip's second one, so the failed list poll
        // sent no point requests.
        page.poll(); // both trails fail: each keeps what it had
        QCOMPARE(page.state.trailOf(1).size(), 3);
        QCOMPARE(page.state.trailOf(2).size(), 2);
        // A successful list resets the age to 0s even though both trails failed.
        QCOMPARE(page.state.statusText(), QStringLiteral("2 em viagem  ·  0s atrás"));
        // ... and asks again from where it was.
        server.clearLog();
        page.poll();
        QCOMPARE(page.pointRequests(1).first().query, QStringLiteral("after=3"));
    }

    void firstPollFailing()
    {
        Page page;
        page.fx.server().on("GET", kList, ScriptedAnswer::json(500, R"({"message":"x"})"));
        page.poll();
        // With no list ever read, the state leaves Loading for Empty and the status shows the
        // count alone, with no age.
        QVERIFY(!page.state.loading());
        QCOMPARE(page.state.body(), int(LiveMapPageState::Empty));
        QCOMPARE(page.state.statusText(), QStringLiteral("0 em viagem"));
    }

    void onePollAtATime()
    {
        Page page;
        page.fx.server().on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6)})));
        // The 200 ms delay keeps the first list request open while the second poll starts.
        page.fx.server().setDelay("GET", kList, 200ms);
        // Held as a task, so this poll has started but not finished.
        auto first = page.state.poll();
        QVERIFY(page.state.polling());
        runTask(page.state.poll()); // ends at once: a poll is running
        runTask(std::move(first));
        // Only the first poll reached the server.
        QCOMPARE(page.fx.server().count("GET", kList), 1);
        QVERIFY(!page.state.polling());
    }

    void pollsOnlyWhileShown()
    {
        Page page;
        page.fx.server().on("GET", kList, ScriptedAnswer::json(200, "[]"));
        // A 20 ms interval lets several polls happen within the QTRY timeout.
        page.state.setPollInterval(20ms);
        // Completing the component starts no polling; only setActive(true) does.
        page.state.componentComplete();
        QCOMPARE(page.fx.server().count("GET", kList), 0); // not shown yet
        page.state.setActive(true);
        QTRY_VERIFY(page.fx.server().count("GET", kList) >= 3);
        page.state.setActive(false);
        // Waits for a poll that is still running to end before counting.
        QTRY_VERIFY(!page.state.polling());
        const int polls = page.fx.server().count("GET", kList);
        // 150 ms spans several intervals, and the count must not move while inactive.
        QTest::qWait(150);
        QCOMPARE(page.fx.server().count("GET", kList), polls);
    }

    void selection()
    {
        Page page;
        ScriptedServer& server = page.fx.server();
        // The second list answer drops trip 1, which ends its trip.
        server.on("GET", kList, {ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6), located(2, "BBB2B22", -23.6, -46.7)})),
                                 ScriptedAnswer::json(200, list({located(2, "BBB2B22", -23.6, -46.7)}))});
        server.on("GET", pointsPath(1), ScriptedAnswer::json(200, points(1, 3, -23.5)));
        server.on("GET", pointsPath(2), ScriptedAnswer::json(200, points(10, 3, -23.6)));
        page.poll();
        QVERIFY(!page.state.panelShown());
        // With nothing selected, every line is fully opaque at width 3.5.
        for (const MapLine& line : page.state.trails()->lines())
            QVERIFY(line.opacity == 1.0 && line.width == 3.5);

        page.state.select(1);
        QCOMPARE(page.state.selectedTripId(), QVariant(1));
        QCOMPARE(page.state.camera()->lastRequest().kind, MapController::Move);
        // Selecting moves to the vehicle at zoom 15, closer than the 14 used for a lone vehicle.
        QCOMPARE(page.state.camera()->lastRequest().zoom, 15.0);
        QCOMPARE(page.state.panel().value(u"plate"_s).toString(), QStringLiteral("AAA1A11"));
        QCOMPARE(page.state.panel().value(u"destination"_s).toString(), QStringLiteral("Destino 1"));
        QVERIFY(page.card(0).value(u"selected"_s).toBool());
        // The selected trail on top, wide; the others faded.
        const QList<MapLine> lines = page.state.trails()->lines();
        // Trip 1 is the first vehicle listed, hence colorFor(0).
        QCOMPARE(lines.last().color, LiveMapPageState::colorFor(0));
        QCOMPARE(lines.last().width, 6.0);
        QCOMPARE(lines.first().opacity, 0.35);

        QSignalSpy route(&page.state, &LiveMapPageState::routeRequested);
        // openRoute emits routeRequested once, carrying the selected trip id.
        page.state.openRoute();
        QCOMPARE(route.count(), 1);
        QCOMPARE(route.first().at(0).toInt(), 1);

        // The legend pill of the selected vehicle clears the selection; another selects it.
        page.state.toggle(1);
        QVERIFY(!page.state.selectedTripId().isValid());
        // Selected again, so that the next poll ends the trip while it is selected.
        page.state.toggle(1);
        // The trip ends: the panel goes, the selection (and the fading) stays until cleared.
        page.poll();
        QVERIFY(!page.state.panelShown());
        QCOMPARE(page.state.selectedTripId(), QVariant(1));
        QCOMPARE(page.state.trails()->lines().first().opacity, 0.35);
        page.state.clearSelection();
        // Clearing the selection restores full opacity.
        QCOMPARE(page.state.trails()->lines().first().opacity, 1.0);
    }

    void aTrailOfOnePointDrawsNoLine()
    {
        Page page;
        page.fx.server().on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6)})));
        page.fx.server().on("GET", pointsPath(1), ScriptedAnswer::json(200, points(1, 1, -23.5)));
        page.poll();
        QCOMPARE(page.state.trailOf(1).size(), 1);
        // A single point makes no line, and with no lines here the legend stays hidden.
        QVERIFY(page.state.trails()->lines().isEmpty());
        QVERIFY(!page.state.showLegend());
    }

    void signalTimeoutIsASetting()
    {
        Page page;
        // A fix 200 s old: inside a five-minute timeout, past a three-minute one.
        page.fx.server().on("GET", kList, ScriptedAnswer::json(200, list({located(1, "AAA1A11", -23.5, -46.6, 30, 200)})));
        page.state.setSignalTimeoutMinutes(5);
        page.poll();
        QVERIFY(!page.card(0).value(u"stale"_s).toBool());
        page.state.setSignalTimeoutMinutes(3);
        // Changing the timeout updates the card without another poll.
        QVERIFY(page.card(0).value(u"stale"_s).toBool());
    }
};

QTEST_MAIN(TestLiveMapPage)
#include "tst_live_map_page.moc"
