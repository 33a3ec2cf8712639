/*
 * Turns what DashboardArea holds into the values the dashboard page binds to. Static rules build
 * each piece from a summary or from Json rows: metric cards, alerts, bar charts with their axis
 * ticks, department segments and shares, the ranking and executive cards. The instance listens to
 * the store's dashboard area and rebuilds figures or executive cards when it signals. Work begins
 * only once both a store and componentComplete are in place, and only once. Loads run as
 * coroutines: a counter tracks those in flight, and a failure either keeps the shown figures,
 * reports them and moves the chip back, or marks the page failed.
 */
#include "dashboard_page_state.h"

#include "data/api_exception.h"
#include "data/error_message.h"
#include "platform/clock.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// Accent crosses as a plain int so the page can compare it with the enum's values.
QVariantMap card(const char* icon, const QString& value, const char* label, DashboardPageState::Accent accent,
                 bool trendUp)
{
    return {{QStringLiteral("icon"), QLatin1String(icon)},
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), QLatin1String(label)},
            {QStringLiteral("accent"), int(accent)},
            {QStringLiteral("trendUp"), trendUp}};
}

double number(const QVariantMap& row, const char* key)
{
    // A missing key reads as 0, since an invalid QVariant converts to 0.
    return row.value(QLatin1String(key)).toDouble();
}

QString text(const QVariantMap& row, const char* key)
{
    const QVariant v = row.value(QLatin1String(key));
    // A null value gives a null QString, so an absent key and a null one both read as empty.
    return v.isNull() ? QString() : v.toString();
}

QString jsonText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    // A present but non-string value, such as a numeric plate, also gives an empty text.
    if (it == row.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Returns nothing rather than 0, so callers can drop rows without a number while keeping real
// zeros.
std::optional<double> jsonNumber(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// One executive card: the key read from the map, its label and icon, and the text put before and
// after the value.
struct KpiCard
{
    const char* key;
    const char* label;
    const char* icon;
    const char* prefix;
    const char* suffix;
};

// The array order is the card order, and each value is prefix + value + suffix, e.g. 1234 at
// totalCostYtd reads "R$ 1234".
constexpr KpiCard kExecutiveCards[] = {
    {"totalVehicles", "Total de Veiculos", "directions_car", "", ""},
    {"activeVehicles", "Veiculos Ativos", "check_circle", "", ""},
    {"fleetUtilizationPct", "Utilizacao da Frota", "trending_up", "", "%"},
    {"totalCostYtd", "Custo Total (Ano)", "account_balance_wallet", "R$ ", ""},
    {"totalKmYtd", "KM Rodados (Ano)", "timeline", "", " km"},
    {"costPerKmYtd", "Custo por KM", "attach_money", "R$ ", ""},
    {"totalTripsYtd", "Viagens Realizadas", "map", "", ""},
};
constexpr KpiCard kComplianceCards[] = {
    {"pendingInspections", "Vistorias Pendentes", "assignment", "", ""},
    {"expiringDocuments", "Documentos a Vencer", "description", "", ""},
    {"pendingComplianceChecks", "Checks Pendentes", "assignment_late", "", ""},
};

} // namespace

DashboardPageState::DashboardPageState(QObject* parent) : QObject(parent) {}

// ---- Rules -------------------------------------------------------------------------------------

DashboardArea::Period DashboardPageState::periodOf(Range range, const QDate& today)
{
    // Month-based ranges count back from the first of the current month; in the fourth month,
    // ThreeMonths starts on the first of the second month.
    const QDate monthStart(today.year(), today.month(), 1);
    switch (range) {
    case ThisMonth:
        return {monthStart, today};
    case ThreeMonths:
        return {monthStart.addMonths(-2), today};
    case SixMonths:
        return {monthStart.addMonths(-5), today};
    case ThisYear:
        break;
    }
    // ThisYear breaks out to here, and so does any value not in the switch.
    return {QDate(today.year(), 1, 1), today};
}

QString DashboardPageState::compactMoney(double amount)
{
    // The thresholds are checked before rounding: 999.6 reads "R$ 1000" and 999,999 reads "R$
    // 1000k", while 2,345,678 reads "R$ 2.3M".
    if (amount >= 1000000.0)
        return QStringLiteral("R$ ") + QString::number(amount / 1000000.0, 'f', 1) + QLatin1Char('M');
    if (amount >= 1000.0)
        return QStringLiteral("R$ ") + QString::number(std::round(amount / 1000.0), 'f', 0) + QLatin1Char('k');
    // Negative amounts also land here, e.g. -5000 reads "R$ -5000".
    return QStringLiteral("R$ ") + QString::number(std::round(amount), 'f', 0);
}

QVariantList DashboardPageState::metricCardsOf(const DashboardSummary& s)
{
    // Eight cards in fixed order; trendUp is set for the three counts that signal trouble once at
    // least one is pending.
    return {
        card("directions_car", QString::number(s.activeVehicles()), "Veiculos ativos", Primary, false),
        card("local_gas_station", QString::number(s.pendingFuelRecords()), "Abast. pendentes", Tertiary,
             s.pendingFuelRecords() >= 1),
        card("navigation", QString::number(s.openTrips()), "Viagens abertas", Secondary, false),
        card("build", QString::number(s.overdueMaintenance()), "Revisoes vencidas", Error, s.overdueMaintenance() >= 1),
        card("description", QString::number(s.expiredDocuments()), "Docs vencidos", Tertiary, s.expiredDocuments() >= 1),
        card("av_timer", QString::number(s.avgConsumption(), 'f', 1), "Media km/L", Primary, false),
        card("attach_money", compactMoney(s.totalFuelCost()), "Gasto combustivel", Primary, false),
        card("settings", compactMoney(s.totalMaintenanceCost()), "Gasto manutencao", Secondary, false),
    };
}

QVariantList DashboardPageState::alertsOf(const DashboardSummary& s)
{
    QVariantList out;
    // Only positive counts make an alert, so all-zero counts give an empty list and no alert
    // block.
    auto add = [&out](int count, const char* icon, const char* what, Accent accent) {
        if (count > 0)
            out.append(QVariantMap{{QStringLiteral("icon"), QLatin1String(icon)},
                                   {QStringLiteral("text"), QString::number(count) + QLatin1Char(' ') + QLatin1String(what)},
                                   {QStringLiteral("accent"), int(accent)}});
    };
    add(s.overdueMaintenance(), "build", "Revisoes vencidas", Error);
    add(s.expiredDocuments(), "description", "Docs vencidos", Tertiary);
    add(s.pendingFuelRecords(), "local_gas_station", "Abast. pendentes", Primary);
    return out;
}

QString DashboardPageState::valueLabel(ValueFormat format, double value)
{
    switch (format) {
    case ValueFormat::Thousands:
        // Thousands on the axis: 15000 reads "R$ 15k".
        return QStringLiteral("R$ ") + QString::number(qint64(value / 1000.0)) + QLatin1Char('k');
    case ValueFormat::MoneyOneDecimal:
        return QStringLiteral("R$ ") + QString::number(value, 'f', 1);
    case ValueFormat::Percent:
        // Truncates too: 59.9 reads "59%".
        return QString::number(qint64(value)) + QLatin1Char('%');
    case ValueFormat::Integer:
        break;
    }
    return QString::number(qint64(value));
}

double DashboardPageState::computedTop(const QList<ChartBar>& bars)
{
    // Starting at 0 means bars with negative sums cannot raise the top. Sums of 500 and 800 give
    // 800 * 1.2 = 960.
    double largest = 0;
    for (const ChartBar& bar : bars) {
        double sum = 0;
        for (const ChartRod& rod : bar.rods)
            sum += rod.value;
        largest = std::max(largest, sum);
    }
    // An empty chart, or one whose sums are all at most 0, gets a top of 100.
    return largest > 0 ? largest * 1.2 : 100.0;
}

QList<double> DashboardPageState::axisTicks(double top)
{
    // The negated test also catches NaN.
    if (!(top > 0))
        return {0.0};
    // Aims at about four steps, rounded up to 1, 2, 5 or 10 times a power of ten. For top 100: raw
    // 25, magnitude 10, n 2.5, step 50, ticks 0, 50, 100. For top 960: step 500, ticks 0, 500.
    const double raw = top / 4.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / magnitude;
    const double step = (n <= 1.0 ? 1.0 : n <= 2.0 ? 2.0 : n <= 5.0 ? 5.0 : 10.0) * magnitude;
    QList<double> ticks;
    // The tiny tolerance lets a tick equal to the top survive floating-point error.
    for (int i = 0; i * step <= top * (1 + 1e-9); ++i)
        ticks.append(i * step);
    return ticks;
}

DashboardPageState::BarChart DashboardPageState::monthlyChartOf(const QVariantList& monthlyCosts)
{
    BarChart chart;
    chart.format = ValueFormat::Thousands;
    for (const QVariant& entry : monthlyCosts) {
        const QVariantMap row = entry.toMap();
        // The label is the month, a slash and the year from its third character on, so a
        // four-digit year shows its last two digits. The rods are fuel, maintenance and fines, in
        // Primary, Secondary and Tertiary.
        chart.bars.append({text(row, "month") + QLatin1Char('/') + text(row, "year").mid(2),
                           {{number(row, "fuelCost"), Primary},
                            {number(row, "maintenanceCost"), Secondary},
                            {number(row, "finesCost"), Tertiary}}});
    }
    chart.top = computedTop(chart.bars);
    return chart;
}

DashboardPageState::BarChart DashboardPageState::perVehicleChartOf(const QList<Json>& rows, const char* key, int limit,
                                                                   Accent accent, ValueFormat format)
{
    BarChart chart;
    chart.format = format;
    // `limit` caps the rows read, not the bars made; skipped rows leave fewer bars.
    for (qsizetype i = 0; i < rows.size() && i < limit; ++i) {
        if (const auto value = jsonNumber(rows[i], key))
            chart.bars.append({jsonText(rows[i], "plate"), {{*value, accent}}});
    }
    chart.top = computedTop(chart.bars);
    return chart;
}

DashboardPageState::Accent DashboardPageState::utilizationAccent(double pct)
{
    // 29.9 gives Error, 30 gives Tertiary, 60 and above give Primary.
    if (pct < 30.0)
        return Error;
    if (pct < 60.0)
        return Tertiary;
    return Primary;
}

DashboardPageState::BarChart DashboardPageState::utilizationChartOf(const QList<Json>& rows)
{
    BarChart chart;
    chart.format = ValueFormat::Percent;
    // The top stays fixed at 100 whatever the values, and only the first 20 rows are read.
    chart.top = 100.0;
    for (qsizetype i = 0; i < rows.size() && i < 20; ++i) {
        if (const auto pct = jsonNumber(rows[i], "utilizationPct"))
            chart.bars.append({jsonText(rows[i], "plate"), {{*pct, utilizationAccent(*pct)}}});
    }
    return chart;
}

QVariantMap DashboardPageState::chartToVariant(const BarChart& chart)
{
    QStringList categories;
    // An empty chart keeps this true, so it comes out stacked with no sets.
    bool oneRodEach = true;
    qsizetype rodCount = 0;
    for (const ChartBar& bar : chart.bars) {
        categories.append(bar.label);
        oneRodEach = oneRodEach && bar.rods.size() == 1;
        rodCount = std::max(rodCount, bar.rods.size());
    }
    QVariantList sets;
    if (oneRodEach) {
        // One set per colour, stacked: each bar carries its value in the set of its own colour.
        QList<Accent> accents;
        for (const ChartBar& bar : chart.bars) {
            // Accents are kept in the order their bars first show them.
            if (!accents.contains(bar.rods.first().accent))
                accents.append(bar.rods.first().accent);
        }
        for (Accent accent : accents) {
            QVariantList values;
            for (const ChartBar& bar : chart.bars)
                values.append(bar.rods.first().accent == accent ? bar.rods.first().value : 0.0);
            sets.append(QVariantMap{{QStringLiteral("accent"), int(accent)}, {QStringLiteral("values"), values}});
        }
    } else {
        // One set per rod position. Rods at the same index across bars share a set, and the set
        // takes the accent of the last bar that has that rod.
        for (qsizetype r = 0; r < rodCount; ++r) {
            QVariantList values;
            Accent accent = Primary;
            for (const ChartBar& bar : chart.bars) {
                if (r < bar.rods.size()) {
                    values.append(bar.rods[r].value);
                    accent = bar.rods[r].accent;
                } else {
                    // Bars with fewer rods are padded with 0 so each set lines up with the
                    // categories.
                    values.append(0.0);
                }
            }
            sets.append(QVariantMap{{QStringLiteral("accent"), int(accent)}, {QStringLiteral("values"), values}});
        }
    }
    QVariantList ticks;
    for (double tick : axisTicks(chart.top))
        ticks.append(QVariantMap{{QStringLiteral("value"), tick}, {QStringLiteral("label"), valueLabel(chart.format, tick)}});
    return {{QStringLiteral("empty"), chart.bars.isEmpty()},
            {QStringLiteral("categories"), categories},
            {QStringLiteral("sets"), sets},
            {QStringLiteral("stacked"), oneRodEach},
            {QStringLiteral("top"), chart.top},
            {QStringLiteral("ticks"), ticks}};
}

QList<DashboardPageState::Segment> DashboardPageState::departmentSegmentsOf(const QVariantList& departments)
{
    QList<Segment> out;
    for (qsizetype i = 0; i < departments.size(); ++i) {
        const QVariantMap row = departments[i].toMap();
        const QString name = text(row, "department");
        // "?" appears only when the key is absent; a present but null or empty department shows an
        // empty name.
        out.append({name.isEmpty() && !row.contains(QStringLiteral("department")) ? QStringLiteral("?") : name,
                    number(row, "totalFuelCost"), int(i % kPaletteSize)});
    }
    return out;
}

QString DashboardPageState::shareText(double value, double total)
{
    // 25 of 200 reads "12.5%".
    return QString::number(total > 0 ? value / total * 100.0 : 0.0, 'f', 1) + QLatin1Char('%');
}

QVariantList DashboardPageState::rankingOf(const QVariantList& vehicleRanking)
{
    QVariantList out;
    // Only the first five vehicles, in the order given.
    for (qsizetype i = 0; i < vehicleRanking.size() && i < 5; ++i) {
        const QVariantMap row = vehicleRanking[i].toMap();
        out.append(QVariantMap{
            {QStringLiteral("title"), text(row, "plate") + QStringLiteral(" - ") + text(row, "model")},
            {QStringLiteral("department"), text(row, "department")},
            {QStringLiteral("amount"), QStringLiteral("R$ ") + QString::number(std::round(number(row, "totalCost")), 'f', 0)}});
    }
    return out;
}

QString DashboardPageState::kpiValueText(const Json& map, const char* key)
{
    // find is used only on an object; anything else reads as "0" below.
    const auto it = map.is_object() ? map.find(key) : map.end();
    if (!map.is_object() || it == map.end())
        return QStringLiteral("0");
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    if (it->is_number_unsigned())
        return QString::number(it->get<quint64>());
    if (it->is_number_float()) {
        // The shortest form of 12.0 is "12", so ".0" is added to read "12.0"; 12.5 stays as it is.
        QString out = QString::number(it->get<double>(), 'f', QLocale::FloatingPointShortest);
        if (!out.contains(QLatin1Char('.')))
            out += QStringLiteral(".0");
        return out;
    }
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Booleans, nulls, arrays and objects read as "0".
    return QStringLiteral("0");
}

QVariantList DashboardPageState::executiveCardsOf(const Json& map, bool compliance)
{
    QVariantList out;
    auto add = [&out, &map](const KpiCard& c) {
        out.append(QVariantMap{{QStringLiteral("icon"), QLatin1String(c.icon)},
                               {QStringLiteral("label"), QLatin1String(c.label)},
                               {QStringLiteral("value"), QLatin1String(c.prefix) + kpiValueText(map, c.key)
                                                             + QLatin1String(c.suffix)}});
    };
    // The compliance flag picks the three compliance cards instead of the seven executive ones.
    if (compliance) {
        for (const KpiCard& c : kComplianceCards)
            add(c);
    } else {
        for (const KpiCard& c : kExecutiveCards)
            add(c);
    }
    return out;
}

// ---- Properties --------------------------------------------------------------------------------

QStringList DashboardPageState::rangeLabels()
{
    // The order matches the Range values, so a label's index is its Range.
    return {QStringLiteral("Este mes"), QStringLiteral("3 meses"), QStringLiteral("6 meses"), QStringLiteral("Este ano")};
}

void DashboardPageState::setStore(AppStore* store)
{
    if (m_store == store)
        return;
    // Drops every connection from the old dashboard area to this object before wiring the new one.
    if (m_store)
        disconnect(m_store->dashboard(), nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store->dashboard(), &DashboardArea::changed, this, &DashboardPageState::takeFigures);
        connect(m_store->dashboard(), &DashboardArea::executiveKpiChanged, this, &DashboardPageState::takeExecutive);
    }
    Q_EMIT storeChanged();
    // start acts only the first time, so a later store gets wired but triggers no load.
    start();
}

void DashboardPageState::componentComplete()
{
    // QML sets properties before this call, so a store given in QML starts the page here.
    m_complete = true;
    start();
}

void DashboardPageState::start()
{
    // Needs both a store and a complete component.
    if (!m_store || !m_complete || m_started)
        return;
    m_started = true;
    // Figures a page shown before left behind are shown at once, under the chip of their period.
    if (const auto held = rangeOfHeldPeriod(); held && *held != m_range) {
        m_range = *held;
        Q_EMIT rangeChanged();
    }
    takeFigures();
    // Without a held map, executiveLoading stays true until a fetch is started.
    if (m_store->dashboard()->executiveKpi())
        takeExecutive();
    refresh();
}

void DashboardPageState::setView(int view)
{
    // Values outside the enum are ignored.
    if (view != Operational && view != Executive)
        return;
    if (m_view != view) {
        m_view = view;
        Q_EMIT viewChanged();
    }
    // Runs even when the view did not change, so choosing Executive again after a failed fetch
    // asks again.
    if (m_view == Executive && !m_hasExecutive && !m_executiveRunning)
        refreshExecutive();
}

void DashboardPageState::setRange(int range)
{
    // Out-of-range values and the current chip are ignored, so tapping the chosen chip does not
    // reload.
    if (range < ThisMonth || range > ThisYear || range == m_range)
        return;
    m_range = range;
    Q_EMIT rangeChanged();
    // The old figures stay until this load ends.
    refresh();
}

int DashboardPageState::status() const
{
    // Any held summary means Ready, even while a load is running.
    if (m_store && m_store->dashboard()->summary())
        return Ready;
    // Failed only when the last load failed and no other load is still running.
    return m_failed && m_loads == 0 ? Failed : Loading;
}

QDate DashboardPageState::today() const
{
    // The store's clock when present, otherwise system time.
    return (m_store && m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime()).date();
}

std::optional<DashboardPageState::Range> DashboardPageState::rangeOfHeldPeriod() const
{
    const auto& held = m_store ? m_store->dashboard()->period() : std::nullopt;
    if (!held)
        return std::nullopt;
    // ThisYear is tried first: in the first month, its period equals ThisMonth's, and ThisYear
    // wins.
    for (Range r : {ThisYear, ThisMonth, ThreeMonths, SixMonths}) {
        if (periodOf(r, today()) == *held)
            return r;
    }
    return std::nullopt;
}

void DashboardPageState::takeFigures()
{
    if (!m_store)
        return;
    const DashboardArea& area = *m_store->dashboard();
    // Without a summary, a default one is used, so every list and chart is still rebuilt.
    const DashboardSummary summary = area.summary().value_or(DashboardSummary());
    m_metricCards = metricCardsOf(summary);
    m_alerts = alertsOf(summary);
    m_monthlyChart = chartToVariant(monthlyChartOf(summary.monthlyCosts()));
    m_costPerKmChart = chartToVariant(perVehicleChartOf(area.costPerKm(), "costPerKm", 15, Primary,
                                                        ValueFormat::MoneyOneDecimal));
    m_efficiencyChart = chartToVariant(perVehicleChartOf(area.consumption(), "kmPerLiter", 15, Tertiary,
                                                         ValueFormat::Integer));
    m_utilizationChart = chartToVariant(utilizationChartOf(area.utilization()));
    m_lineLabels.clear();
    m_lineTotals.clear();
    for (const QVariant& entry : summary.monthlyCosts()) {
        const QVariantMap row = entry.toMap();
        m_lineLabels.append(text(row, "month"));
        // Each month's line point is the sum of its three costs.
        m_lineTotals.append(number(row, "fuelCost") + number(row, "maintenanceCost") + number(row, "finesCost"));
    }
    const QList<Segment> segments = departmentSegmentsOf(summary.departmentComparison());
    // The total of all departments is the base for each legend share.
    double total = 0;
    for (const Segment& s : segments)
        total += s.value;
    m_departmentValues.clear();
    m_departmentLegend.clear();
    for (const Segment& s : segments) {
        m_departmentValues.append(s.value);
        m_departmentLegend.append(QVariantMap{{QStringLiteral("name"), s.department},
                                              {QStringLiteral("share"), shareText(s.value, total)},
                                              {QStringLiteral("colorIndex"), s.colorIndex}});
    }
    m_ranking = rankingOf(summary.vehicleRanking());
    Q_EMIT figuresChanged();
    // Status is emitted too, since it depends on whether a summary is held.
    Q_EMIT statusChanged();
}

void DashboardPageState::takeExecutive()
{
    if (!m_store)
        return;
    const auto& map = m_store->dashboard()->executiveKpi();
    // With no map, both card lists empty and executiveFailed turns true once loading ends.
    m_hasExecutive = map.has_value();
    m_executiveCards = map ? executiveCardsOf(*map, false) : QVariantList();
    m_complianceCards = map ? executiveCardsOf(*map, true) : QVariantList();
    // When this runs from the area's signal during a fetch, the loading flag stays set until the
    // fetch ends.
    if (!m_executiveRunning)
        m_executiveLoading = false;
    Q_EMIT executiveChanged();
}

// ---- Actions -----------------------------------------------------------------------------------

void DashboardPageState::refresh()
{
    loadTask();
}

QCoro::Task<void> DashboardPageState::loadTask()
{
    if (!m_store)
        co_return;
    // The page can be destroyed while awaiting, so every member access after the await is guarded
    // by this pointer.
    QPointer<DashboardPageState> self(this);
    // The range is kept as asked so a chip picked during the await can be told apart.
    const int asked = m_range;
    // A counter rather than a flag lets loads overlap; loading stays true until each one has
    // ended.
    ++m_loads;
    Q_EMIT statusChanged();
    QString failure;
    try {
        co_await m_store->dashboard()->load(periodOf(Range(asked), today()));
    } catch (...) {
        failure = errorMessageOf(std::current_exception());
    }
    if (!self)
        co_return;
    --m_loads;
    if (failure.isEmpty()) {
        m_failed = false;
        m_errorText.clear();
    } else if (m_store && m_store->dashboard()->summary()) {
        // The figures shown stay; the chip goes back to their period.
        Q_EMIT message(kFailedText + QStringLiteral(": ") + failure);
        // The chip goes back only if no other chip was picked meanwhile and the held period
        // matches one.
        if (const auto held = rangeOfHeldPeriod(); held && asked == m_range && *held != m_range) {
            m_range = *held;
            Q_EMIT rangeChanged();
        }
    } else {
        // Nothing to show: the page shows the failure with its reason.
        m_failed = true;
        m_errorText = failure;
    }
    Q_EMIT statusChanged();
}

void DashboardPageState::refreshExecutive()
{
    loadExecutiveTask();
}

QCoro::Task<void> DashboardPageState::loadExecutiveTask()
{
    // Only one executive fetch runs at a time; a second request while one runs is dropped.
    if (!m_store || m_executiveRunning)
        co_return;
    QPointer<DashboardPageState> self(this);
    m_executiveRunning = true;
    m_executiveLoading = true;
    Q_EMIT executiveChanged();
    try {
        co_await m_store->dashboard()->loadExecutiveKpi();
    } catch (...) {
        // The view says "Erro ao carregar KPIs" while no map is held; a held map stays shown.
    }
    if (!self)
        co_return;
    // Cleared before takeExecutive so that call also ends loading; the emit below reports the
    // final state.
    m_executiveRunning = false;
    takeExecutive();
    m_executiveLoading = false;
    Q_EMIT executiveChanged();
}
