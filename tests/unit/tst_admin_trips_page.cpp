/*
 * Unit tests for AdminTripsPageState, the admin trips page. They cover the static formatters that
 * turn a Trip into card and detail maps, the period arithmetic, and the live page over a
 * FixtureStore answering from admin_trips.json. The helper trip() builds a Trip from odometer
 * readings, GPS distance and a server status only, so the data tables can vary just those. Page
 * mirrors how QML creates the state: classBegin, then store, device and pending trip id, then
 * componentComplete. An optional script runs on the fixture before the state gets its store.
 * Criteria are checked by reading the query of the last request the fake server saw on /api/trips
 * or /api/trips/summary.
 */
#include "features/trips/admin_trips_page_state.h"
#include "fixture_store.h"
#include "models/trip.h"
#include "shared/widgets/badge_level.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString kTripsPath = QStringLiteral("/api/trips");
const QString kSummaryPath = QStringLiteral("/api/trips/summary");

Trip trip(int startKm, std::optional<int> endKm, std::optional<double> gpsKm, std::optional<QString> serverStatus = {})
{
    // Only id, odometer readings, GPS distance and server status are set; every other field keeps
    // the Trip::Data default.
    Trip::Data d;
    d.id = 1;
    d.startKm = startKm;
    d.endKm = endKm;
    d.gpsDistanceKm = gpsKm;
    d.serverStatus = std::move(serverStatus);
    return Trip(d);
}

QString metricValue(const QVariantMap& detail, const QString& label)
{
    for (const QVariant& item : detail.value(u"metrics"_s).toList()) {
        const QVariantMap m = item.toMap();
        if (m.value(u"label"_s).toString() == label)
            return m.value(u"value"_s).toString();
    }
    return u"<none>"_s;
}

// The page state over a real store answering from tests/fixtures/admin_trips.json, as QML makes it.
struct Page
{
    // Declared before state, so the fixture is built first and destroyed after the state that
    // holds its store.
    FixtureStore fx{QStringLiteral("admin_trips.json")};
    AdminTripsPageState state;

    // A null pendingId means no trip is waiting to open.
    explicit Page(const QVariant& pendingId = QVariant(), const std::function<void(FixtureStore&)>& script = {})
    {
        fx.start(UserRole::admin);
        // The script runs after start but before the state gets its store, so answers it adds are
        // in place for the state's first requests.
        if (script)
            script(fx);
        state.classBegin();
        state.setStore(fx.store());
        state.setDevice(fx.device());
        state.setPendingTripId(pendingId);
        state.componentComplete();
    }

    // Waits for rows and for loading to end, so later checks see a settled list.
    void waitForRows() { QTRY_VERIFY(state.trips()->count() > 0 && !state.trips()->loading()); }
    // The query of the latest request the state sent to a path.
    QUrlQuery lastQuery(const QString& path)
    {
        const auto sent = fx.server().requests("GET", path);
        // Gives an empty query when the path was never requested, so hasQueryItem checks read
        // false instead of failing on an empty list.
        return sent.isEmpty() ? QUrlQuery() : QUrlQuery(sent.last().query);
    }
    QVariantMap card(int row)
    {
        PagedListModel* model = state.trips();
        // The card role is found by name through roleNames, so the test does not depend on the
        // role's number.
        return model->index(row, 0).data(model->roleNames().key("card")).toMap();
    }
};

} // namespace

class TstAdminTripsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Real km is endKm minus startkm as a whole number, and GPS km has one decimal. The difference
    // is their gap with one decimal: 1050 - 1000 = 50 against 47.2 gives 2.8 km. Against 53.45 the
    // gap is 3.45, shown as 3.5. A missing GPS figure or end reading makes the difference a dash.
    void distances_data()
    {
        QTest::addColumn<Trip>("record");
        QTest::addColumn<QString>("realKm");
        QTest::addColumn<QString>("gpsKm");
        QTest::addColumn<QString>("difference");
        QTest::newRow("odometer above the route") << trip(1000, 1050, 47.2) << u"50"_s << u"47.2"_s << u"2.8 km"_s;
        QTest::newRow("route above the odometer") << trip(1000, 1050, 53.45) << u"50"_s << u"53.5"_s << u"3.5 km"_s;
        QTest::newRow("no route") << trip(1000, 1050, std::nullopt) << u"50"_s << u"-"_s << u"-"_s;
        QTest::newRow("open trip") << trip(1000, std::nullopt, 12.0) << u"-"_s << u"12.0"_s << u"-"_s;
        QTest::newRow("equal") << trip(200, 260, 60.0) << u"60"_s << u"60.0"_s << u"0.0 km"_s;
    }
    void distances()
    {
        QFETCH(Trip, record);
        QFETCH(QString, realKm);
        QFETCH(QString, gpsKm);
        QFETCH(QString, difference);
        QCOMPARE(AdminTripsPageState::realKmText(record), realKm);
        QCOMPARE(AdminTripsPageState::gpsKmText(record.gpsDistanceKm()), gpsKm);
        QCOMPARE(AdminTripsPageState::differenceText(record, record.gpsDistanceKm()), difference);
        // The detail map repeats the same difference under its Diferenca metric.
        const QVariantMap detail = AdminTripsPageState::detailOf(record, record.gpsDistanceKm(), 20.0, u"maps.example"_s);
        QCOMPARE(metricValue(detail, u"Diferenca"_s), difference);
    }

    // The card state follows endKm rather than the server status. An end reading under OPEN still
    // reads Finalizada with an Ok badge. No end reading reads Aberta with a Warning badge, and Em
    // andamento stands in the final km metric.
    void stateFollowsTheEndOdometer_data()
    {
        QTest::addColumn<Trip>("record");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("finalKm");
        QTest::newRow("open") << trip(10, std::nullopt, std::nullopt, u"IN_PROGRESS"_s) << u"Aberta"_s
                              << int(BadgeLevel::Warning) << u"Em andamento"_s;
        QTest::newRow("end km under an open status") << trip(10, 20, std::nullopt, u"OPEN"_s) << u"Finalizada"_s
                                                     << int(BadgeLevel::Ok) << u"20"_s;
        QTest::newRow("completed") << trip(10, 30, std::nullopt, u"COMPLETED"_s) << u"Finalizada"_s
                                   << int(BadgeLevel::Ok) << u"30"_s;
    }
    void stateFollowsTheEndOdometer()
    {
        QFETCH(Trip, record);
        QFETCH(QString, label);
        QFETCH(int, level);
        QFETCH(QString, finalKm);
        const QVariantMap card = AdminTripsPageState::cardOf(record, 20.0);
        QCOMPARE(card.value(u"status"_s).toString(), label);
        QCOMPARE(card.value(u"level"_s).toInt(), level);
        QCOMPARE(metricValue(AdminTripsPageState::detailOf(record, std::nullopt, 20.0, QString()), u"Km final"_s), finalKm);
    }

    void cardTexts()
    {
        Trip::Data d;
        d.plate = u"ABC1D23"_s;
        d.driver = u"Marina Alves"_s;
        d.origin = u"Prefeitura"_s;
        d.destination = u"Escola"_s;
        d.startedAt = QDateTime(QDate(2025, 3, 5), QTime(8, 7));
        // The title joins plate and driver, and the route joins origin and destination with an
        // arrow; with no end yet, times show only the start.
        QVariantMap card = AdminTripsPageState::cardOf(Trip(d), 20.0);
        QCOMPARE(card.value(u"title"_s).toString(), u"ABC1D23 - Marina Alves"_s);
        QCOMPARE(card.value(u"route"_s).toString(), u"Prefeitura -> Escola"_s);
        QCOMPARE(card.value(u"times"_s).toString(), u"05/03/2025 08:07"_s);
        d.endKm = 10;
        d.finishedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 5));
        // Once the trip has an end km and a finish time, times show start ate finish.
        card = AdminTripsPageState::cardOf(Trip(d), 20.0);
        QCOMPARE(card.value(u"times"_s).toString(), u"05/03/2025 08:07 ate 05/03/2025 09:05"_s);
        // A missing date time shows as a dash.
        QCOMPARE(AdminTripsPageState::formatDateTime(std::nullopt), u"-"_s);
    }

    // Whether the card warns depends on the gap between odometer and GPS distance and on the
    // tolerance. The 2.8 gap on 50 km passes at 20 but warns at 5. Gaps of 49 and 30 warn at 20.
    // No GPS figure, or no end reading, never warns in these rows.
    void routeWarning_data()
    {
        QTest::addColumn<Trip>("record");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("warned");
        QTest::newRow("within the tolerance") << trip(1000, 1050, 47.2) << 20.0 << false;
        QTest::newRow("route far shorter") << trip(47900, 48010, 61.0) << 20.0 << true;
        QTest::newRow("route far longer") << trip(0, 100, 130.0) << 20.0 << true;
        QTest::newRow("a tighter tolerance") << trip(1000, 1050, 47.2) << 5.0 << true;
        QTest::newRow("no route") << trip(0, 100, std::nullopt) << 20.0 << false;
        QTest::newRow("open") << trip(0, std::nullopt, 500.0) << 20.0 << false;
    }
    void routeWarning()
    {
        QFETCH(Trip, record);
        QFETCH(double, tolerance);
        QFETCH(bool, warned);
        const QString warning = AdminTripsPageState::cardOf(record, tolerance).value(u"warning"_s).toString();
        QCOMPARE(!warning.isEmpty(), warned);
    }

    // The end-map link exists only when both end coordinates are present. Coordinates are written
    // in shortest form, so 10.0 becomes 10 and 0.00001 stays decimal. Without a link the text
    // gains indisponivel.
    void mapsLinks_data()
    {
        QTest::addColumn<QVariant>("latitude");
        QTest::addColumn<QVariant>("longitude");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << QVariant(-23.5505) << QVariant(-46.6333)
                              << u"https://maps.example/maps/search/?api=1&query=-23.5505,-46.6333"_s
                              << u"Abrir chegada no mapa"_s;
        QTest::newRow("whole and small numbers") << QVariant(10.0) << QVariant(0.00001)
                                                 << u"https://maps.example/maps/search/?api=1&query=10,0.00001"_s
                                                 << u"Abrir chegada no mapa"_s;
        QTest::newRow("no longitude") << QVariant(-23.5505) << QVariant() << QString()
                                      << u"Abrir chegada no mapa indisponivel"_s;
        QTest::newRow("none") << QVariant() << QVariant() << QString() << u"Abrir chegada no mapa indisponivel"_s;
    }
    void mapsLinks()
    {
        QFETCH(QVariant, latitude);
        QFETCH(QVariant, longitude);
        QFETCH(QString, url);
        QFETCH(QString, text);
        Trip::Data d;
        // An end km is set so the trip counts as finished and its end map is considered.
        d.endKm = 1;
        if (latitude.isValid())
            d.endLatitude = latitude.toDouble();
        if (longitude.isValid())
            d.endLongitude = longitude.toDouble();
        const QVariantMap end =
            AdminTripsPageState::detailOf(Trip(d), std::nullopt, 20.0, u"maps.example"_s).value(u"endMap"_s).toMap();
        QCOMPARE(end.value(u"url"_s).toString(), url);
        QCOMPARE(end.value(u"text"_s).toString(), text);
        QCOMPARE(end.value(u"available"_s).toBool(), !url.isEmpty());
    }

    // Ranges include today. Last7Days starts six days back and Last30Days twenty-nine days back,
    // so the 5th of the month reaches back across the shorter month. ThisMonth starts on the 1st,
    // and LastMonth spans the whole previous month, crossing into the previous year in January.
    // AnyTime gives no range.
    void periods_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today(2025, 3, 5);
        QTest::newRow("any") << int(AdminTripsPageState::AnyTime) << today << QDate() << QDate();
        QTest::newRow("today") << int(AdminTripsPageState::Today) << today << today << today;
        QTest::newRow("7 days") << int(AdminTripsPageState::Last7Days) << today << QDate(2025, 2, 27) << today;
        QTest::newRow("30 days") << int(AdminTripsPageState::Last30Days) << today << QDate(2025, 2, 4) << today;
        QTest::newRow("this month") << int(AdminTripsPageState::ThisMonth) << today << QDate(2025, 3, 1) << today;
        QTest::newRow("last month") << int(AdminTripsPageState::LastMonth) << today << QDate(2025, 2, 1)
                                    << QDate(2025, 2, 28);
        QTest::newRow("last month across the year") << int(AdminTripsPageState::LastMonth) << QDate(2025, 1, 15)
                                                    << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    }
    void periods()
    {
        QFETCH(int, period);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // periodRange takes today as an argument, so these rows do not depend on the clock.
        const auto range = AdminTripsPageState::periodRange(period, today);
        QCOMPARE(range.has_value(), from.isValid());
        if (range) {
            QCOMPARE(range->first, from);
            QCOMPARE(range->second, to);
        }
    }

    void rowsAndCountsComeFromTheServer()
    {
        Page page;
        page.waitForRows();
        // The fixture holds three trips, all on the first page.
        QCOMPARE(page.state.trips()->count(), 3);
        QCOMPARE(page.card(0).value(u"title"_s).toString(), u"ABC1D23 - Joao Carlos Souza"_s);
        // Trip 9 has its end km under an open status: finished, and its 110 km against 61 by GPS warn.
        QCOMPARE(page.card(2).value(u"status"_s).toString(), u"Finalizada"_s);
        QVERIFY(!page.card(2).value(u"warning"_s).toString().isEmpty());
        QVERIFY(page.card(1).value(u"warning"_s).toString().isEmpty());
        // Polled because the counts come from the separate summary request, not from the loaded
        // rows.
        QTRY_COMPARE(page.state.openCount(), 1);
        QCOMPARE(page.state.finishedCount(), 2);
        QCOMPARE(page.state.status()->countText(), u"3 viagens"_s);
    }

    void criteriaReachTheListAndTheCounts()
    {
        Page page;
        page.waitForRows();
        // The fake clock fixes today, so Last7Days below yields a known from date.
        page.fx.clock().current = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        // Vehicles and drivers by name: ABC1D23 (1) before QWE4R56 (3), Joao (5) before Marina (4).
        QCOMPARE(page.state.vehicleLabels(), (QStringList{u"Todos os veiculos"_s, u"ABC1D23"_s, u"QWE4R56"_s}));
        QCOMPARE(page.state.driverLabels(),
                 (QStringList{u"Todos os motoristas"_s, u"Joao Carlos Souza"_s, u"Marina Alves"_s}));
        // The baseline is taken after the first load, so only requests caused by the setters below
        // are counted.
        const int before = page.fx.server().count("GET", kTripsPath);
        page.state.setStateFilter(AdminTripsPageState::FinishedOnly);
        // Index 0 is the all label, so index 2 selects the second named vehicle and the second
        // named driver.
        page.state.setVehicleIndex(2);
        page.state.setDriverIndex(2);
        page.state.setPeriod(AdminTripsPageState::Last7Days);
        // Set in one turn: one request.
        QTRY_COMPARE(page.fx.server().count("GET", kTripsPath), before + 1);
        const QUrlQuery list = page.lastQuery(kTripsPath);
        // FinishedOnly goes out as the COMPLETED status.
        QCOMPARE(list.queryItemValue(u"status"_s), u"COMPLETED"_s);
        QCOMPARE(list.queryItemValue(u"vehicleId"_s), u"3"_s);
        QCOMPARE(list.queryItemValue(u"driverId"_s), u"4"_s);
        QCOMPARE(list.queryItemValue(u"from"_s), u"2025-02-27"_s);
        QCOMPARE(list.queryItemValue(u"to"_s), u"2025-03-05"_s);
        QVERIFY(page.state.hasCriteria());
        QCOMPARE(page.state.vehicleIndex(), 2);

        // The counts: the same criteria but the state, which they split.
        QTRY_VERIFY(page.lastQuery(kSummaryPath).hasQueryItem(u"to"_s));
        const QUrlQuery counts = page.lastQuery(kSummaryPath);
        QVERIFY(!counts.hasQueryItem(u"status"_s));
        QCOMPARE(counts.queryItemValue(u"vehicleId"_s), u"3"_s);
        QCOMPARE(counts.queryItemValue(u"driverId"_s), u"4"_s);
        QCOMPARE(counts.queryItemValue(u"from"_s), u"2025-02-27"_s);

        // clearCriteria resets every filter, so the next list request carries none of them.
        page.state.clearCriteria();
        QTRY_VERIFY(!page.lastQuery(kTripsPath).hasQueryItem(u"status"_s));
        QVERIFY(!page.lastQuery(kTripsPath).hasQueryItem(u"vehicleId"_s));
        QVERIFY(!page.state.hasCriteria());
    }

    void aSearchReachesTheCountsOnceTypingPauses()
    {
        Page page;
        page.waitForRows();
        page.state.setSearchText(u"escola"_s);
        // Both paths are polled, since the counts may wait for typing to pause before asking.
        QTRY_COMPARE(page.lastQuery(kTripsPath).queryItemValue(u"q"_s), u"escola"_s);
        QTRY_COMPARE(page.lastQuery(kSummaryPath).queryItemValue(u"q"_s), u"escola"_s);
    }

    void countsKeepTheirFiguresWhenTheServerFails()
    {
        Page page;
        page.waitForRows();
        QTRY_COMPARE(page.state.openCount(), 1);
        // From here the summary answers 500, while the figures from the earlier reply must stay.
        page.fx.answer(u"GET"_s, kSummaryPath, 500, QVariantMap{{u"message"_s, u"Falhou"_s}});
        const int asked = page.fx.server().count("GET", kSummaryPath);
        page.state.refresh();
        QTRY_VERIFY(page.fx.server().count("GET", kSummaryPath) > asked);
        // The short wait lets the failed reply be handled before the figures are read.
        QTest::qWait(50);
        QCOMPARE(page.state.openCount(), 1);
        QCOMPARE(page.state.finishedCount(), 2);
    }

    void aPendingTripOnTheLoadedPageOpensOnce()
    {
        // Trip 12 is on the first loaded page, so its detail opens from the loaded rows without
        // fetching it by id. The spy is attached after construction and still sees exactly one
        // clear, so the pending trip is handled after the rows arrive.
        Page page(12);
        QSignalSpy cleared(&page.state, &AdminTripsPageState::pendingTripCleared);
        QTRY_VERIFY(page.state.detailOpen());
        QCOMPARE(cleared.size(), 1);
        QVERIFY(page.state.pendingTripId().isNull());
        QCOMPARE(page.state.detail().value(u"key"_s).toString(), u"12"_s);
        QCOMPARE(page.fx.server().count("GET", u"/api/trips/12"_s), 0);
        // Closed by the user, the next load does not open it again.
        page.state.setDetailOpen(false);
        page.state.refresh();
        QTRY_VERIFY(!page.state.trips()->loading());
        QVERIFY(!page.state.detailOpen());
        QCOMPARE(cleared.size(), 1);
    }

    void aPendingTripBeyondTheLoadedPagesIsFetched()
    {
        // Trip 42 is not among the fixture's rows, so the state must fetch it by id. The script
        // registers that answer before the state can ask for it.
        Page page(42, [](FixtureStore& fx) {
            fx.answer(u"GET"_s, u"/api/trips/42"_s, 200,
                      QVariantMap{{u"id"_s, 42}, {u"vehicle"_s, QVariantMap{{u"plate"_s, u"ZZZ9Z99"_s}}},
                                  {u"driver"_s, QVariantMap{{u"id"_s, 4}, {u"name"_s, u"Marina Alves"_s}}},
                                  {u"origin"_s, u"Arquivo"_s}, {u"destination"_s, u"Centro"_s},
                                  {u"startKm"_s, 100}, {u"endKm"_s, 180}, {u"status"_s, u"COMPLETED"_s}});
        });
        QSignalSpy cleared(&page.state, &AdminTripsPageState::pendingTripCleared);
        QTRY_VERIFY(page.state.detailOpen());
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(page.fx.server().count("GET", u"/api/trips/42"_s), 1);
        const QVariantMap detail = page.state.detail();
        QCOMPARE(metricValue(detail, u"Veiculo"_s), u"ZZZ9Z99"_s);
        // Km real is endKm minus startKm: 180 - 100 = 80.
        QCOMPARE(metricValue(detail, u"Km real"_s), u"80"_s);
    }

    void aPendingTripThatCannotBeReadIsDroppedWithAMessage()
    {
        // A 404 for the pending trip drops it: the server's message follows the prefix, the id is
        // cleared, and no detail opens.
        Page page(77, [](FixtureStore& fx) {
            fx.answer(u"GET"_s, u"/api/trips/77"_s, 404, QVariantMap{{u"message"_s, u"Viagem nao encontrada"_s}});
        });
        QSignalSpy messages(&page.state, &AdminTripsPageState::message);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), u"Nao foi possivel abrir a viagem: Viagem nao encontrada"_s);
        QVERIFY(page.state.pendingTripId().isNull());
        QVERIFY(!page.state.detailOpen());
    }

    // gpsKmOf prefers the trip's stored GPS distance and falls back to the recorded route
    // distance, for open and finished trips alike; with neither it has no value.
    void gpsDistanceOfTheSheet_data()
    {
        QTest::addColumn<Trip>("record");
        QTest::addColumn<QVariant>("recorded");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("finished keeps its figure") << trip(0, 50, 47.2) << QVariant(12.0) << QVariant(47.2);
        QTest::newRow("finished without a figure") << trip(0, 50, std::nullopt) << QVariant(12.0) << QVariant(12.0);
        QTest::newRow("open: the route so far") << trip(0, std::nullopt, std::nullopt) << QVariant(3.5) << QVariant(3.5);
        QTest::newRow("open, route not read") << trip(0, std::nullopt, std::nullopt) << QVariant() << QVariant();
    }
    void gpsDistanceOfTheSheet()
    {
        QFETCH(Trip, record);
        QFETCH(QVariant, recorded);
        QFETCH(QVariant, shown);
        const auto km = AdminTripsPageState::gpsKmOf(record, recorded.isValid() ? std::optional<double>(recorded.toDouble())
                                                                                : std::nullopt);
        QCOMPARE(km.has_value(), shown.isValid());
        if (km)
            QCOMPARE(*km, shown.toDouble());
    }

    void theSheetShowsItsTripAndItsActions()
    {
        // The tracking points are registered for trip 15, the trip under way, whose GPS km is
        // computed from them.
        Page page(QVariant(), [](FixtureStore& fx) {
            // Two points about 1.11 km apart along a meridian.
            fx.answer(u"GET"_s, u"/api/trips/15/tracking/points"_s, 200,
                      QVariantList{QVariantMap{{u"latitude"_s, -23.55}, {u"longitude"_s, -46.63}},
                                   QVariantMap{{u"latitude"_s, -23.56}, {u"longitude"_s, -46.63}}});
        });
        page.waitForRows();
        QSignalSpy route(&page.state, &AdminTripsPageState::routeRequested);
        // openDetail returns true for a loaded row, so trip 12's figures come straight from the
        // fixture.
        QVERIFY(page.state.openDetail(u"12"_s));
        QCOMPARE(metricValue(page.state.detail(), u"Km por GPS"_s), u"47.2"_s);
        QCOMPARE(metricValue(page.state.detail(), u"Diferenca"_s), u"2.8 km"_s);
        QCOMPARE(page.state.detail().value(u"observations"_s).toString(), u"Transito intenso na volta."_s);
        const QVariantMap photo = page.state.detail().value(u"photo"_s).toMap();
        QVERIFY(photo.value(u"address"_s).toString().endsWith(u"/files/trips/odometro-12.jpg"_s));

        // The end coordinates go to the fixture's URL opener; the host comes from the fixture, not
        // from this test.
        QVERIFY(page.state.openInMaps(u"end"_s));
        QCOMPARE(page.fx.urlOpener().opened.size(), 1);
        QCOMPARE(page.fx.urlOpener().opened.first().host(), u"maps.example.org"_s);
        QCOMPARE(page.fx.urlOpener().opened.first().query(), u"api=1&query=-23.5614,-46.6559"_s);
        // showRoute emits routeRequested with the open trip's id.
        page.state.showRoute();
        QCOMPARE(route.size(), 1);
        QCOMPARE(route.first().first().toInt(), 12);

        // The trip under way: the route recorded so far, no end to open.
        QVERIFY(page.state.openDetail(u"15"_s));
        // Polled because the tracking points are fetched after the sheet opens; the distance of
        // about 1.11 km shows with one decimal.
        QTRY_COMPARE(metricValue(page.state.detail(), u"Km por GPS"_s), u"1.1"_s);
        QCOMPARE(metricValue(page.state.detail(), u"Diferenca"_s), u"-"_s);
        // The open trip has no end coordinates, so openInMaps returns false and the opener still
        // holds a single URL.
        QVERIFY(!page.state.openInMaps(u"end"_s));
        QCOMPARE(page.fx.urlOpener().opened.size(), 1);
        QCOMPARE(page.state.detail().value(u"photo"_s).toMap().value(u"emptyText"_s).toString(),
                 u"Nenhuma foto de odometro enviada."_s);
    }
};

QTEST_MAIN(TstAdminTripsPage)
#include "tst_admin_trips_page.moc"
