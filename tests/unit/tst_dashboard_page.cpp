/*
 * Unit tests for the dashboard page state. Pure static formatters and chart builders are checked
 * with table-driven rows, and the painters' geometry helpers are checked with worked numbers. The
 * Page helper then joins a DashboardPageState to a FixtureStore that serves canned routes from
 * dashboard.json. Load order, retries, period fallback and dropped stale answers are then observed
 * through the requests the fixture server records. A test overrides a single route with fx.answer
 * before the action that sends the request, and waits with QTRY_* because loads finish through the
 * event loop.
 */
#include "data/store/dashboard_area.h"
#include "features/dashboard/dashboard_page_state.h"
#include "features/dashboard/dashboard_painters.h"
#include "fixture_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using State = DashboardPageState;
using Accent = DashboardPageState::Accent;
using ValueFormat = DashboardPageState::ValueFormat;

namespace {

// Route paths used both to override single answers and to count or read back the requests sent to
// them.
const QString kSummary = QStringLiteral("/api/dashboard");
const QString kCostPerKm = QStringLiteral("/api/dashboard/cost-per-km");
const QString kKpi = QStringLiteral("/api/v1/executive-dashboard/kpi");

Json json(const char* text)
{
    // Parses a literal into the Json type that the state's map-taking helpers read, such as
    // kpiValueText and utilizationChartOf.
    return Json::parse(text);
}

QVariantList variantList(const char* text)
{
    // Turns a JSON array literal into the QVariantList form that monthlyChartOf,
    // departmentSegmentsOf and rankingOf take.
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toList();
}

DashboardSummary summaryOf(const char* text)
{
    return DashboardSummary::fromJson(json(text));
}

// A route's answer in tests/fixtures/dashboard.json.
QVariant fixtureAnswer(const QString& route)
{
    // Restores a route's normal answer after a test has overridden it with a failure. If the file
    // cannot be opened, this returns an invalid QVariant.
    QFile file(FixtureStore::fixturePath(QStringLiteral("dashboard.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The fixture's top-level "routes" object is keyed by "METHOD path", for example "GET
    // /api/dashboard".
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap().value(QStringLiteral("routes")).toMap().value(route);
}

// Joins one key of every item with '|' so a whole list is checked in one QCOMPARE. A missing key
// gives an empty slot, and bools read as "true" or "false".
QString texts(const QVariantList& items, const char* key)
{
    QStringList out;
    for (const QVariant& item : items)
        out << item.toMap().value(QLatin1String(key)).toString();
    return out.join(QLatin1Char('|'));
}

// The page state over a real store answering from tests/fixtures/dashboard.json (today 2026-12-15).
struct Page
{
    // Declared before state, so the store exists when the constructor hands it over, and the state
    // is destroyed first.
    FixtureStore fx{QStringLiteral("dashboard.json")};
    State state;

    // Only hands the store over: no request is sent until show() calls componentComplete, which is
    // why status reads Loading at first.
    Page() { state.setStore(fx.store()); }
    // The page is shown: its first load runs to its end.
    void show()
    {
        // componentComplete starts the first load, and QTRY_VERIFY keeps the event loop running
        // until loading() turns false or the default timeout fails the test.
        state.componentComplete();
        QTRY_VERIFY(!state.loading());
    }
    QStringList queriesOf(const QString& path) const
    {
        QStringList out;
        // server() is non-const, hence the cast. Queries come back in the order the GETs reached
        // the server.
        for (const auto& r : const_cast<FixtureStore&>(fx).server().requests("GET", path))
            out << r.query;
        return out;
    }
    // Card 0 is "Veiculos ativos" in the card order checked by cardsAndAlerts.
    QString activeVehiclesCard() const { return state.metricCards().value(0).toMap().value(QStringLiteral("value")).toString(); }
};

} // namespace

// Each private slot is one test, and a slot ending in _data feeds rows to the slot of the same
// name.
class TestDashboardPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- figures and texts ---------------------------------------------------------------------
    void compactMoney_data()
    {
        // Below a thousand the amount is rounded to a whole number. Thousands are rounded to whole
        // k, so 1500 gives 1.5 and rounds to 2k. Millions keep one decimal even when it is zero:
        // 1000000 gives "R$ 1.0M".
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("below a thousand") << 999.0 << QStringLiteral("R$ 999");
        QTest::newRow("rounded below a thousand") << 998.6 << QStringLiteral("R$ 999");
        QTest::newRow("nothing") << 0.0 << QStringLiteral("R$ 0");
        QTest::newRow("a half rounds away from zero") << 1500.0 << QStringLiteral("R$ 2k");
        QTest::newRow("thousands") << 15400.0 << QStringLiteral("R$ 15k");
        QTest::newRow("millions") << 2345678.0 << QStringLiteral("R$ 2.3M");
        QTest::newRow("a million") << 1000000.0 << QStringLiteral("R$ 1.0M");
    }
    void compactMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(State::compactMoney(amount), text);
    }

    void valueLabels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Thousands and Integer cut off the fraction instead of rounding: 15999 gives 15k and 12.9
        // gives 12. Percent also cuts, so 59.9 gives 59%. Only MoneyOneDecimal rounds: 2.36 gives
        // 2.4.
        QTest::newRow("cost axis divides by a thousand") << int(ValueFormat::Thousands) << 15000.0 << QStringLiteral("R$ 15k");
        QTest::newRow("cost axis keeps the integer part") << int(ValueFormat::Thousands) << 15999.0 << QStringLiteral("R$ 15k");
        QTest::newRow("cost axis at zero") << int(ValueFormat::Thousands) << 0.0 << QStringLiteral("R$ 0k");
        QTest::newRow("cost per km") << int(ValueFormat::MoneyOneDecimal) << 2.36 << QStringLiteral("R$ 2.4");
        QTest::newRow("km per litre") << int(ValueFormat::Integer) << 12.9 << QStringLiteral("12");
        QTest::newRow("utilisation") << int(ValueFormat::Percent) << 59.9 << QStringLiteral("59%");
    }
    void valueLabels()
    {
        QFETCH(int, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(State::valueLabel(ValueFormat(format), value), text);
    }

    void axisTicks_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QList<double>>("ticks");
        // Ticks start at 0 and never pass the top. The top itself appears when it lands on a step,
        // as 100 does. A top of 0 still yields the single tick 0.
        QTest::newRow("thousands") << 18000.0 << QList<double>{0, 5000, 10000, 15000};
        QTest::newRow("the top itself") << 100.0 << QList<double>{0, 50, 100};
        QTest::newRow("small values") << 2.88 << QList<double>{0, 1, 2};
        QTest::newRow("nothing above zero") << 0.0 << QList<double>{0};
    }
    void axisTicks()
    {
        QFETCH(double, top);
        QFETCH(QList<double>, ticks);
        QCOMPARE(State::axisTicks(top), ticks);
    }

    void monthlyChart()
    {
        // Month 3 totals 1500 and month 4 totals 2130.5. The top is 1.2 times the largest monthly
        // sum, even though the rods are drawn side by side rather than stacked.
        const State::BarChart chart = State::monthlyChartOf(variantList(
            R"([{"month":3,"year":2026,"fuelCost":1000,"maintenanceCost":500,"finesCost":0},
                {"month":4,"year":2026,"fuelCost":2000,"maintenanceCost":0,"finesCost":130.5}])"));
        QCOMPARE(chart.bars.size(), 2);
        QCOMPARE(chart.bars[0].label, QStringLiteral("3/26"));
        // Rod order and accent per month: fuel is Primary, maintenance is Secondary and fines are
        // Tertiary. Zero costs keep their rod.
        const QList<State::ChartRod> rods{{2000, State::Primary}, {0, State::Secondary}, {130.5, State::Tertiary}};
        QCOMPARE(chart.bars[1].rods, rods);
        QCOMPARE(chart.top, 2130.5 * 1.2);
        // Three rods side by side per month, one set each.
        const QVariantMap shown = State::chartToVariant(chart);
        QCOMPARE(shown.value(QStringLiteral("stacked")).toBool(), false);
        QCOMPARE(shown.value(QStringLiteral("sets")).toList().size(), 3);
        // Each set holds one rod kind across all months, so the fines set reads {0, 130.5}.
        QCOMPARE(shown.value(QStringLiteral("sets")).toList()[2].toMap().value(QStringLiteral("values")).toList(), (QVariantList{0.0, 130.5}));
        // A top of 2556.6 gives ticks at 0, 1000 and 2000, labelled in the Thousands format.
        QCOMPARE(texts(shown.value(QStringLiteral("ticks")).toList(), "label"), QStringLiteral("R$ 0k|R$ 1k|R$ 2k"));
    }

    void barsAllZeroTopAtHundred()
    {
        const State::BarChart chart = State::monthlyChartOf(
            variantList(R"([{"month":1,"year":2026,"fuelCost":0,"maintenanceCost":0,"finesCost":0}])"));
        // An all-zero chart gets a top of 100 rather than 0, so the axis still has a span to scale
        // against.
        QCOMPARE(chart.top, 100.0);
        // A default-built chart is flagged empty, which is the case the view can use to show no
        // bars.
        QCOMPARE(State::chartToVariant(State::BarChart{}).value(QStringLiteral("empty")).toBool(), true);
    }

    void perVehicleChart()
    {
        QList<Json> rows;
        // Values run 1 to 16 and plates P0 to P15, so the limit of 15 cuts the last row.
        for (int i = 0; i < 16; ++i)
            rows << Json{{"plate", "P" + std::to_string(i)}, {"costPerKm", 1.0 + i}};
        // Row 1 loses its plate and row 2 its number, to check which of the two drops a row.
        rows[1].erase("plate");
        rows[2]["costPerKm"] = "caro";
        const State::BarChart chart = State::perVehicleChartOf(rows, "costPerKm", 15, State::Primary,
                                                               ValueFormat::MoneyOneDecimal);
        // The first 15 rows, less the one without a number.
        QCOMPARE(chart.bars.size(), 14);
        // Row 1 keeps its place with an empty label, while the non-numeric row 2 is dropped
        // entirely.
        QCOMPARE(chart.bars[1].label, QString());
        QCOMPARE(chart.bars.last().label, QStringLiteral("P14"));
        // The top is 1.2 times the largest kept value, 15 from row P14.
        QCOMPARE(chart.top, 15.0 * 1.2);
    }

    void utilizationAccent_data()
    {
        QTest::addColumn<double>("pct");
        QTest::addColumn<int>("accent");
        // Boundaries: below 30 is Error, 30 up to but not including 60 is Tertiary, and 60 and
        // above is Primary.
        QTest::newRow("29.9") << 29.9 << int(State::Error);
        QTest::newRow("30") << 30.0 << int(State::Tertiary);
        QTest::newRow("59.9") << 59.9 << int(State::Tertiary);
        QTest::newRow("60") << 60.0 << int(State::Primary);
    }
    void utilizationAccent()
    {
        QFETCH(double, pct);
        QFETCH(int, accent);
        QCOMPARE(int(State::utilizationAccent(pct)), accent);
    }

    void utilizationBarsTakeTheirOwnColour()
    {
        const State::BarChart chart = State::utilizationChartOf(
            {json(R"({"plate":"A","utilizationPct":80})"), json(R"({"plate":"B","utilizationPct":10})"),
             json(R"({"plate":"C","utilizationPct":65.5})")});
        // The utilization top stays at 100 even though the highest value is 80.
        QCOMPARE(chart.top, 100.0);
        const QVariantMap shown = State::chartToVariant(chart);
        // Bars are stacked from per-accent sets. Each bar's value sits in the set of its own
        // accent and is 0 in the others, so each bar shows one coloured segment.
        QCOMPARE(shown.value(QStringLiteral("stacked")).toBool(), true);
        const QVariantList sets = shown.value(QStringLiteral("sets")).toList();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0].toMap().value(QStringLiteral("accent")).toInt(), int(State::Primary));
        QCOMPARE(sets[0].toMap().value(QStringLiteral("values")).toList(), (QVariantList{80.0, 0.0, 65.5}));
        QCOMPARE(sets[1].toMap().value(QStringLiteral("accent")).toInt(), int(State::Error));
        QCOMPARE(sets[1].toMap().value(QStringLiteral("values")).toList(), (QVariantList{0.0, 10.0, 0.0}));
        QCOMPARE(texts(shown.value(QStringLiteral("ticks")).toList(), "label"), QStringLiteral("0%|50%|100%"));
    }

    void cardsAndAlerts_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("trends");
        QTest::addColumn<QString>("alerts");
        // An empty summary reads every count and cost as 0: average consumption shows "0.0", costs
        // show "R$ 0", and no alerts appear.
        QTest::newRow("all counts 0")
            << QByteArray(R"({})") << QStringLiteral("0|0|0|0|0|0.0|R$ 0|R$ 0") << QStringLiteral("false|false|false|false|false|false|false|false") << QStringLiteral("");
        // trendUp is true only on the pending fuel, overdue maintenance and expired document cards
        // when their count is above 0. Open trips stay false at 4. Alerts list only non-zero
        // counts, in the order maintenance, documents, fuel. Average consumption shows one
        // decimal: 9.84 gives 9.8.
        QTest::newRow("counts and costs")
            << QByteArray(R"({"activeVehicles":38,"openTrips":4,"pendingFuelRecords":6,"overdueMaintenance":3,
                              "expiredDocuments":2,"avgConsumption":9.84,"totalFuelCost":1500,"totalMaintenanceCost":2345678})")
            << QStringLiteral("38|6|4|3|2|9.8|R$ 2k|R$ 2.3M") << QStringLiteral("false|true|false|true|true|false|false|false")
            << QStringLiteral("3 Revisoes vencidas|2 Docs vencidos|6 Abast. pendentes");
        QTest::newRow("only pending refuellings")
            << QByteArray(R"({"pendingFuelRecords":1})") << QStringLiteral("0|1|0|0|0|0.0|R$ 0|R$ 0")
            << QStringLiteral("false|true|false|false|false|false|false|false") << QStringLiteral("1 Abast. pendentes");
    }
    void cardsAndAlerts()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, values);
        QFETCH(QString, trends);
        QFETCH(QString, alerts);
        const DashboardSummary s = summaryOf(summary.constData());
        const QVariantList cards = State::metricCardsOf(s);
        // The cards follow a fixed order that differs from the order of the summary's fields.
        QCOMPARE(texts(cards, "label"), QStringLiteral("Veiculos ativos|Abast. pendentes|Viagens abertas|Revisoes vencidas|"
                                                       "Docs vencidos|Media km/L|Gasto combustivel|Gasto manutencao"));
        QCOMPARE(texts(cards, "value"), values);
        QCOMPARE(texts(cards, "trendUp"), trends);
        QCOMPARE(texts(State::alertsOf(s), "text"), alerts);
    }

    void departments()
    {
        // The second row has no department name, and the seven rows are one more than the colour
        // count.
        const QList<State::Segment> segments = State::departmentSegmentsOf(variantList(
            R"([{"department":"Saude","totalFuelCost":50},{"totalFuelCost":30},{"department":"C","totalFuelCost":5},
                {"department":"D","totalFuelCost":5},{"department":"E","totalFuelCost":5},{"department":"F","totalFuelCost":4},
                {"department":"G","totalFuelCost":1}])"));
        QCOMPARE(segments.size(), 7);
        // A missing department name is shown as "?".
        QCOMPARE(segments[1].department, QStringLiteral("?"));
        QCOMPARE(segments[5].colorIndex, 5);
        QCOMPARE(segments[6].colorIndex, 0);   // the seventh takes the first colour again
        // Shares show one decimal. A zero total gives "0.0%" instead of dividing by zero.
        QCOMPARE(State::shareText(segments[0].value, 100), QStringLiteral("50.0%"));
        QCOMPARE(State::shareText(1, 3), QStringLiteral("33.3%"));
        QCOMPARE(State::shareText(0, 0), QStringLiteral("0.0%"));
    }

    void ranking()
    {
        // Six rows are given and only five are kept. The empty objects check the defaults for
        // missing fields.
        const QVariantList rows = State::rankingOf(variantList(
            R"([{"plate":"ABC-1234","model":"Gol","department":"Saude","totalCost":1234.5},{"plate":"B"},{},{},{},{"plate":"sexto"}])"));
        QCOMPARE(rows.size(), 5);
        // The title is "plate - model" with empty parts left in place, so a row with nothing shows
        // " - ".
        QCOMPARE(texts(rows, "title"), QStringLiteral("ABC-1234 - Gol|B - | - | - | - "));
        // Unlike compactMoney, ranking amounts are rounded to whole units without k or M: 1234.5
        // gives "R$ 1235". A missing total gives "R$ 0".
        QCOMPARE(texts(rows, "amount"), QStringLiteral("R$ 1235|R$ 0|R$ 0|R$ 0|R$ 0"));
        QCOMPARE(texts(rows, "department"), QStringLiteral("Saude||||"));
    }

    void executiveValues_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray(R"({"v":42})") << QStringLiteral("42");
        QTest::newRow("decimal") << QByteArray(R"({"v":72.5})") << QStringLiteral("72.5");
        // A JSON decimal keeps at least one fraction digit even when it is zero, and large values
        // are never written in exponent form. Integers, by contrast, show no fraction.
        QTest::newRow("decimal without fraction") << QByteArray(R"({"v":72.0})") << QStringLiteral("72.0");
        QTest::newRow("large decimal") << QByteArray(R"({"v":1234567.25})") << QStringLiteral("1234567.25");
        QTest::newRow("text") << QByteArray(R"({"v":"n/d"})") << QStringLiteral("n/d");
        // A missing key and a JSON null both fall back to "0", and strings pass through unchanged.
        QTest::newRow("absent") << QByteArray(R"({})") << QStringLiteral("0");
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QStringLiteral("0");
    }
    void executiveValues()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, text);
        QCOMPARE(State::kpiValueText(json(map.constData()), "v"), text);
    }

    void executiveCards()
    {
        const Json map = json(R"({"fleetUtilizationPct":72.5,"totalKmYtd":1200,"costPerKmYtd":0.75,"expiringDocuments":5})");
        // false selects the seven main cards and true the three compliance cards. Each card reads
        // its own key and shows "0" when the key is absent.
        const QVariantList main = State::executiveCardsOf(map, false);
        QCOMPARE(texts(main, "label"), QStringLiteral("Total de Veiculos|Veiculos Ativos|Utilizacao da Frota|Custo Total (Ano)|"
                                                      "KM Rodados (Ano)|Custo por KM|Viagens Realizadas"));
        // Suffixes and prefixes are added per card: "%" for utilization, " km" for distance, and
        // "R$" for both costs. 0.75 keeps its two decimals.
        QCOMPARE(texts(main, "value"), QStringLiteral("0|0|72.5%|R$ 0|1200 km|R$ 0.75|0"));
        const QVariantList compliance = State::executiveCardsOf(map, true);
        QCOMPARE(texts(compliance, "label"), QStringLiteral("Vistorias Pendentes|Documentos a Vencer|Checks Pendentes"));
        QCOMPARE(texts(compliance, "value"), QStringLiteral("0|5|0"));
    }

    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("range");
        QTest::addColumn<QDate>("from");
        // from is the first day of the month N-1 months back, where N is 1, 3 or 6, or of January
        // for ThisYear. to is always today.
        QTest::newRow("this month") << QDate(2026, 12, 15) << int(State::ThisMonth) << QDate(2026, 12, 1);
        QTest::newRow("3 months") << QDate(2026, 12, 15) << int(State::ThreeMonths) << QDate(2026, 10, 1);
        QTest::newRow("6 months") << QDate(2026, 12, 15) << int(State::SixMonths) << QDate(2026, 7, 1);
        QTest::newRow("this year") << QDate(2026, 12, 15) << int(State::ThisYear) << QDate(2026, 1, 1);
        // Six months back from February 2026 crosses into the previous year: September 2025.
        QTest::newRow("6 months across the year") << QDate(2026, 2, 28) << int(State::SixMonths) << QDate(2025, 9, 1);
    }
    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(int, range);
        QFETCH(QDate, from);
        const DashboardArea::Period p = State::periodOf(State::Range(range), today);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, today);
    }

    // ---- painters' geometry --------------------------------------------------------------------
    void linePoints()
    {
        // Plot height 220 - 40 = 180; top value 1.15 x 200 = 230.
        const QList<QPointF> points = LineChartPainter::pointsOf({100, 200, 0}, QSizeF(300, 220));
        // Points are spaced evenly from x = 12 to x = 288, 12 in from each side of the 300 width,
        // so the middle one of three lands at 150.
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[0], QPointF(12, 180 - 100.0 / 230.0 * 180));
        QCOMPARE(points[1], QPointF(150, 180 - 200.0 / 230.0 * 180));
        // A value of 0 sits on the baseline y = 180, and larger values rise by value / top x 180.
        QCOMPARE(points[2], QPointF(288, 180));
        // A single point stands in the middle.
        QCOMPARE(LineChartPainter::pointsOf({50}, QSizeF(300, 220)).value(0).x(), 150.0);
        // Nothing spent: top value 100, the points on the baseline.
        QCOMPARE(LineChartPainter::topValue({0, 0}), 100.0);
        QCOMPARE(LineChartPainter::pointsOf({0, 0}, QSizeF(300, 220)).value(1).y(), 180.0);
        // The three cases match (300 - 24) / count held between 1 and 12: 276/12 = 23 is capped to
        // 12, 276/100 = 2.76, and 276/1000 is raised to 1.
        QCOMPARE(LineChartPainter::labelWidth(12, 300), 12.0);
        QCOMPARE(LineChartPainter::labelWidth(100, 300), 2.76);
        QCOMPARE(LineChartPainter::labelWidth(1000, 300), 1.0);
    }

    void donutArcs()
    {
        const QList<DonutPainter::Arc> arcs = DonutPainter::arcsOf({50, 0.0001, 50});
        QCOMPARE(arcs.size(), 3);
        // Arcs start at -90 degrees. 50 out of a total of 100.0001 sweeps 180 degrees.
        QCOMPARE(arcs[0].start, -90.0);
        QVERIFY(qAbs(arcs[0].sweep - 180.0) < 1e-3);
        // The sliver is drawn at 0.01 radian; the next arc keeps its true position.
        QCOMPARE(arcs[1].sweep, DonutPainter::kMinSweepDegrees);
        QVERIFY(qAbs(DonutPainter::kMinSweepDegrees - 0.5729578) < 1e-6);
        // The third arc starts near 90, where the true share puts it, so it overlaps the widened
        // sliver by more than half a degree.
        QVERIFY(qAbs(arcs[2].start - 90.0) < 1e-3);
        QVERIFY(qAbs(arcs[2].start - (arcs[1].start + arcs[1].sweep)) > 0.5);
        // A single value fills the ring. An empty list or an all-zero total gives no arcs at all.
        QCOMPARE(DonutPainter::arcsOf({7}).value(0).sweep, 360.0);
        QVERIFY(DonutPainter::arcsOf({}).isEmpty());
        QVERIFY(DonutPainter::arcsOf({0, 0}).isEmpty());
        // The ring's outer edge stays 8 inside the narrower side.
        const qreal r = DonutPainter::radiusOf(QSizeF(200, 260));
        // The narrower side is 200, and half of it less 8 is 92. r x 1.225 is the outer edge, so
        // r, about 75.1, is the middle of a ring 0.45 r wide.
        QVERIFY(qAbs(r * (1 + 0.45 / 2) - 92.0) < 1e-9);
    }

    // ---- the page over the store ---------------------------------------------------------------
    void firstLoadAsksForTheYearThenForTheChip()
    {
        // Before show() only the store is set, so the page reports Loading and has sent nothing.
        Page p;
        QCOMPARE(p.state.status(), int(State::Loading));
        p.show();
        QCOMPARE(p.state.status(), int(State::Ready));
        QCOMPARE(p.state.range(), int(State::ThisYear));
        // The first load asks each of the four routes exactly once, for the year to date, because
        // ThisYear is the starting chip.
        for (const char* path : {"/api/dashboard", "/api/dashboard/cost-per-km", "/api/dashboard/consumption",
                                 "/api/dashboard/utilization"})
            QCOMPARE(p.queriesOf(QLatin1String(path)), QStringList{QStringLiteral("from=2026-01-01&to=2026-12-15")});
        QCOMPARE(p.activeVehiclesCard(), QStringLiteral("38"));
        QCOMPARE(texts(p.state.alerts(), "text"), QStringLiteral("3 Revisoes vencidas|2 Docs vencidos|6 Abast. pendentes"));
        // These counts come from the fixture. Cost per km is cut to 15 vehicles while utilization
        // shows all 20.
        QCOMPARE(p.state.lineTotals().size(), 12);
        QCOMPARE(p.state.departmentLegend().size(), 7);
        QCOMPARE(p.state.ranking().size(), 5);
        QCOMPARE(p.state.costPerKmChart().value(QStringLiteral("categories")).toStringList().size(), 15);
        QCOMPARE(p.state.utilizationChart().value(QStringLiteral("categories")).toStringList().size(), 20);

        // Changing the chip reloads with the new period, and the store keeps that period as its
        // current one.
        p.state.setRange(State::ThisMonth);
        QTRY_VERIFY(!p.state.loading());
        QCOMPARE(p.queriesOf(kCostPerKm).last(), QStringLiteral("from=2026-12-01&to=2026-12-15"));
        QCOMPARE(p.fx.store()->dashboard()->period()->from, QDate(2026, 12, 1));
    }

    void failedFirstLoadOffersRetry()
    {
        Page p;
        // Only the summary fails, and the server's "message" becomes errorText.
        p.fx.answer(QStringLiteral("GET"), kSummary, 500, QVariantMap{{QStringLiteral("message"), QStringLiteral("Servidor fora do ar")}});
        p.show();
        QCOMPARE(p.state.status(), int(State::Failed));
        QCOMPARE(p.state.errorText(), QStringLiteral("Servidor fora do ar"));

        p.fx.answer(QStringLiteral("GET"), kSummary, 200, fixtureAnswer(QStringLiteral("GET /api/dashboard")));
        // refresh() sets the status to Loading at once, before any answer arrives, which the next
        // check relies on.
        p.state.refresh();
        QCOMPARE(p.state.status(), int(State::Loading));   // placeholders while the retry runs
        QTRY_VERIFY(!p.state.loading());
        QCOMPARE(p.state.status(), int(State::Ready));
        QCOMPARE(p.activeVehiclesCard(), QStringLiteral("38"));
    }

    // One of the four answers failing keeps all the figures of the period shown (never a mix), says
    // so, and puts the chip back on that period.
    void failedChipKeepsTheShownPeriod()
    {
        Page p;
        p.show();
        // The summary answer is changed to 5 active vehicles, so any mix of old and new figures
        // would show up on the first card.
        QVariantMap changed = fixtureAnswer(QStringLiteral("GET /api/dashboard")).toMap();
        changed[QStringLiteral("activeVehicles")] = 5;
        p.fx.answer(QStringLiteral("GET"), kSummary, 200, changed);
        p.fx.answer(QStringLiteral("GET"), kCostPerKm, 500, QVariantMap{{QStringLiteral("message"), QStringLiteral("Falhou")}});
        QSignalSpy messages(&p.state, &State::message);

        // The chip moves at once and is put back to ThisYear after the cost-per-km failure. The
        // card still shows 38 from the old period, and exactly one message is emitted with the
        // server's text after a fixed prefix.
        p.state.setRange(State::SixMonths);
        QCOMPARE(p.state.range(), int(State::SixMonths));
        QTRY_VERIFY(!p.state.loading());
        QCOMPARE(p.state.range(), int(State::ThisYear));
        QCOMPARE(p.state.status(), int(State::Ready));
        QCOMPARE(p.activeVehiclesCard(), QStringLiteral("38"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Nao foi possivel carregar o painel: Falhou"));
    }

    void overtakenLoadIsDropped()
    {
        Page p;
        p.show();
        // The first chip's answer comes last.
        p.fx.server().setDelay("GET", kSummary, std::chrono::milliseconds(400));
        p.state.setRange(State::ThisMonth);
        QTRY_COMPARE(p.fx.server().count("GET", kSummary), 2);
        p.fx.server().setDelay("GET", kSummary, std::chrono::milliseconds(0));
        p.state.setRange(State::ThreeMonths);
        QTRY_COMPARE(p.fx.server().count("GET", kSummary), 3);
        QTRY_VERIFY(!p.state.loading());
        // The slow ThisMonth request was sent, but its later answer did not replace the
        // ThreeMonths period or chip.
        QCOMPARE(p.queriesOf(kSummary).at(1), QStringLiteral("from=2026-12-01&to=2026-12-15"));
        QCOMPARE(p.fx.store()->dashboard()->period()->from, QDate(2026, 10, 1));
        QCOMPARE(p.state.range(), int(State::ThreeMonths));
    }

    void executiveFetchedWhenChosenUntilItSucceeds()
    {
        Page p;
        p.show();
        // The failure is set up in advance. executiveLoading already reads true although nothing
        // has been fetched yet.
        p.fx.answer(QStringLiteral("GET"), kKpi, 500, QVariantMap{{QStringLiteral("message"), QStringLiteral("Falhou")}});
        QVERIFY(p.state.executiveLoading());
        QCOMPARE(p.fx.server().requests("GET", kKpi).size(), 0);   // not fetched at creation

        // Choosing the Executive view is what starts the first KPI request.
        p.state.setView(State::Executive);
        QTRY_VERIFY(!p.state.executiveLoading());
        QVERIFY(p.state.executiveFailed());
        p.state.setView(State::Operational);
        p.fx.answer(QStringLiteral("GET"), kKpi, 200, fixtureAnswer(QStringLiteral("GET /api/v1/executive-dashboard/kpi")));
        // After a failure, choosing the view again sends a second request, which this time
        // succeeds.
        p.state.setView(State::Executive);
        QTRY_VERIFY(!p.state.executiveLoading());
        QCOMPARE(p.fx.server().requests("GET", kKpi).size(), 2);
        QVERIFY(!p.state.executiveFailed());
        QCOMPARE(texts(p.state.executiveCards(), "value"),
                 QStringLiteral("42|38|72.5%|R$ 136676.8|182340 km|R$ 0.75|910"));

        // Once loaded, leaving and re-choosing the view sends nothing. The 50 ms wait gives any
        // request time to be recorded before the count is checked.
        p.state.setView(State::Operational);
        p.state.setView(State::Executive);
        QTest::qWait(50);
        QCOMPARE(p.fx.server().requests("GET", kKpi).size(), 2);

        // A failed pull keeps the map shown.
        p.fx.answer(QStringLiteral("GET"), kKpi, 500, QVariantMap{{QStringLiteral("message"), QStringLiteral("Falhou")}});
        // A failed direct reload with a map already shown does not raise the failed flag and keeps
        // all seven cards.
        runTask(p.state.loadExecutiveTask());
        QVERIFY(!p.state.executiveFailed());
        QCOMPARE(p.state.executiveCards().size(), 7);
    }

    void refusedSessionSignsOut()
    {
        Page p;
        // A 401 on only one of the four routes is enough to fail the whole load.
        p.fx.answer(QStringLiteral("GET"), kCostPerKm, 401, QVariantMap{{QStringLiteral("message"), QStringLiteral("Sessao expirada")}});
        QSignalSpy refused(p.fx.store(), &AppStore::sessionRefused);
        // The store load throws ApiException and the store emits sessionRefused once. No summary
        // is stored, so none of the four answers is kept.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(p.fx.store()->dashboard()->load({})));
        QCOMPARE(refused.size(), 1);
        QVERIFY(!p.fx.store()->dashboard()->summary());
    }

    void wrongAnswerShapeFailsCleanly()
    {
        Page p;
        // A list of plain numbers where chart rows are expected must make the whole load fail.
        p.fx.answer(QStringLiteral("GET"), QStringLiteral("/api/dashboard/utilization"), 200, QVariantList{1, 2});
        try {
            runTask(p.fx.store()->dashboard()->load({}));
            QFAIL("a list of numbers was taken as chart rows");
        } catch (const ApiException& e) {
            // Status code 0 marks a failure that comes from the answer's shape rather than an HTTP
            // status, since the server answered 200.
            QCOMPARE(e.statusCode(), 0);
        }
        QVERIFY(!p.fx.store()->dashboard()->summary());
        // An empty period yields an empty query text.
        QCOMPARE(DashboardArea::periodQuery({}), QString());
    }
};

// QTEST_MAIN supplies main() and the application object whose event loop the QTRY_* waits and
// signal spies need.
QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard_page.moc"
