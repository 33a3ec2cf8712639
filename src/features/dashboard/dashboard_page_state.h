#pragma once

#include "data/store/app_store.h"
#include "data/store/dashboard_area.h"
#include "models/dashboard_summary.h"
#include "models/json.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// State of the administrators' "Painel": the operational view (metric cards, critical alerts, the
// monthly, per-department and per-vehicle charts and the ranking of the summary and chart lists that
// DashboardArea holds, for the period of the chosen chip) and the executive view (the indicators of
// the executive map). Every figure and text is made here; the page lays them out.
//
// Colours cross to QML as an Accent, which the page turns into the theme's colour.
class DashboardPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // A View.
    Q_PROPERTY(int view READ view WRITE setView NOTIFY viewChanged)
    // A Range: the chip chosen; figures follow it once they arrived (a failed load puts the chip back).
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(QStringList rangeLabels READ rangeLabels CONSTANT)
    // An OperationalStatus: placeholders, "Nao foi possivel carregar o painel", or the figures.
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    // True while figures are asked for (the first load, a chip, a retry or a pull).
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // The reason of the last failed load with nothing to show.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)

    // Operational figures, all following figuresChanged:
    // { icon, value, label, accent, trendUp } for each of the eight cards.
    Q_PROPERTY(QVariantList metricCards READ metricCards NOTIFY figuresChanged)
    // { icon, text, accent } for each critical alert (empty: no alert block).
    Q_PROPERTY(QVariantList alerts READ alerts NOTIFY figuresChanged)
    // Bar charts as chartToVariant gives them.
    Q_PROPERTY(QVariantMap monthlyChart READ monthlyChart NOTIFY figuresChanged)
    Q_PROPERTY(QVariantMap costPerKmChart READ costPerKmChart NOTIFY figuresChanged)
    Q_PROPERTY(QVariantMap efficiencyChart READ efficiencyChart NOTIFY figuresChanged)
    Q_PROPERTY(QVariantMap utilizationChart READ utilizationChart NOTIFY figuresChanged)
    // The monthly line: one label and one total per month.
    Q_PROPERTY(QStringList lineLabels READ lineLabels NOTIFY figuresChanged)
    Q_PROPERTY(QList<qreal> lineTotals READ lineTotals NOTIFY figuresChanged)
    // The department ring: values, and { name, share, colorIndex } per legend row.
    Q_PROPERTY(QList<qreal> departmentValues READ departmentValues NOTIFY figuresChanged)
    Q_PROPERTY(QVariantList departmentLegend READ departmentLegend NOTIFY figuresChanged)
    // { title, department, amount } per ranked vehicle.
    Q_PROPERTY(QVariantList ranking READ ranking NOTIFY figuresChanged)

    // Executive view: { icon, label, value } cards, the first seven and the three of "Conformidade".
    Q_PROPERTY(QVariantList executiveCards READ executiveCards NOTIFY executiveChanged)
    Q_PROPERTY(QVariantList complianceCards READ complianceCards NOTIFY executiveChanged)
    // Set from the start until the first fetch ends, and while one runs.
    Q_PROPERTY(bool executiveLoading READ executiveLoading NOTIFY executiveChanged)
    // No map held (the fetch failed): "Erro ao carregar KPIs".
    Q_PROPERTY(bool executiveFailed READ executiveFailed NOTIFY executiveChanged)

public:
    enum View
    {
        Operational,
        Executive
    };
    Q_ENUM(View)
    enum Range
    {
        ThisMonth,
        ThreeMonths,
        SixMonths,
        ThisYear
    };
    Q_ENUM(Range)
    enum OperationalStatus
    {
        Loading,
        Failed,
        Ready
    };
    Q_ENUM(OperationalStatus)
    enum Accent
    {
        Primary,
        Secondary,
        Tertiary,
        Error
    };
    Q_ENUM(Accent)
    // How a bar chart writes its value axis.
    enum class ValueFormat
    {
        Thousands,        // "R$ 15k"
        MoneyOneDecimal,  // "R$ 1.5"
        Integer,          // "12"
        Percent           // "60%"
    };

    struct ChartRod
    {
        double value = 0;
        Accent accent = Primary;
        bool operator==(const ChartRod&) const = default;
    };
    struct ChartBar
    {
        QString label;
        QList<ChartRod> rods;
        bool operator==(const ChartBar&) const = default;
    };
    struct BarChart
    {
        QList<ChartBar> bars;
        double top = 100;
        ValueFormat format = ValueFormat::Integer;
    };
    struct Segment
    {
        QString department;
        double value = 0;
        int colorIndex = 0;
    };

    static constexpr int kPaletteSize = 6;
    static inline const QString kFailedText = QStringLiteral("Nao foi possivel carregar o painel");

    explicit DashboardPageState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    // The days a chip stands for, up to today: from the first day of the month (this month, and two
    // or five months before it) or of the year.
    static DashboardArea::Period periodOf(Range range, const QDate& today);
    // "R$ 999", "R$ 2k" (1,500 rounds half away from zero), "R$ 2.3M".
    static QString compactMoney(double amount);
    static QVariantList metricCardsOf(const DashboardSummary& summary);
    static QVariantList alertsOf(const DashboardSummary& summary);
    static QString valueLabel(ValueFormat format, double value);
    // Top value: the largest sum of rods of a bar times 1.2, or 100 when that is 0.
    static double computedTop(const QList<ChartBar>& bars);
    // Values of the value axis from 0 to the top, a round step apart.
    static QList<double> axisTicks(double top);
    static BarChart monthlyChartOf(const QVariantList& monthlyCosts);
    // The first `limit` rows: bar label `plate` (empty when absent), one rod of the number at `key`
    // (a row without it is left out).
    static BarChart perVehicleChartOf(const QList<Json>& rows, const char* key, int limit, Accent accent,
                                      ValueFormat format);
    static BarChart utilizationChartOf(const QList<Json>& rows);
    static Accent utilizationAccent(double pct);
    // What the page's chart takes: empty, categories, sets ({ accent, values }, one per rod of the
    // bars, or one per accent stacked when each bar has one rod), stacked, top and ticks ({ value, label }).
    static QVariantMap chartToVariant(const BarChart& chart);
    static QList<Segment> departmentSegmentsOf(const QVariantList& departments);
    // "12.5%" of the total; "0.0%" when the total is not above 0.
    static QString shareText(double value, double total);
    static QVariantList rankingOf(const QVariantList& vehicleRanking);
    // An executive value as received: integers without decimals, decimals in their shortest form with
    // at least one decimal, texts unchanged, 0 when absent.
    static QString kpiValueText(const Json& map, const char* key);
    static QVariantList executiveCardsOf(const Json& map, bool compliance);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    int view() const { return m_view; }
    void setView(int view);
    int range() const { return m_range; }
    void setRange(int range);
    static QStringList rangeLabels();
    int status() const;
    bool loading() const { return m_loads > 0; }
    QString errorText() const { return m_errorText; }
    QVariantList metricCards() const { return m_metricCards; }
    QVariantList alerts() const { return m_alerts; }
    QVariantMap monthlyChart() const { return m_monthlyChart; }
    QVariantMap costPerKmChart() const { return m_costPerKmChart; }
    QVariantMap efficiencyChart() const { return m_efficiencyChart; }
    QVariantMap utilizationChart() const { return m_utilizationChart; }
    QStringList lineLabels() const { return m_lineLabels; }
    QList<qreal> lineTotals() const { return m_lineTotals; }
    QList<qreal> departmentValues() const { return m_departmentValues; }
    QVariantList departmentLegend() const { return m_departmentLegend; }
    QVariantList ranking() const { return m_ranking; }
    QVariantList executiveCards() const { return m_executiveCards; }
    QVariantList complianceCards() const { return m_complianceCards; }
    bool executiveLoading() const { return m_executiveLoading; }
    bool executiveFailed() const { return !m_executiveLoading && !m_hasExecutive; }

    // ---- Actions -------------------------------------------------------------------------------
    // Asks again for the figures of the chosen chip (retry and pull-to-refresh).
    Q_INVOKABLE void refresh();
    QCoro::Task<void> loadTask();
    // Asks again for the executive map.
    Q_INVOKABLE void refreshExecutive();
    QCoro::Task<void> loadExecutiveTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void viewChanged();
    void rangeChanged();
    void statusChanged();
    void figuresChanged();
    void executiveChanged();
    // An outcome for the snack bar (a failed reload while figures are shown).
    void message(const QString& text);

private:
    void start();
    void takeFigures();
    void takeExecutive();
    QDate today() const;
    std::optional<Range> rangeOfHeldPeriod() const;

    QPointer<AppStore> m_store;
    int m_view = Operational;
    int m_range = ThisYear;
    int m_loads = 0;
    bool m_complete = false;
    bool m_started = false;
    bool m_failed = false;
    QString m_errorText;
    QVariantList m_metricCards;
    QVariantList m_alerts;
    QVariantMap m_monthlyChart;
    QVariantMap m_costPerKmChart;
    QVariantMap m_efficiencyChart;
    QVariantMap m_utilizationChart;
    QStringList m_lineLabels;
    QList<qreal> m_lineTotals;
    QList<qreal> m_departmentValues;
    QVariantList m_departmentLegend;
    QVariantList m_ranking;
    QVariantList m_executiveCards;
    QVariantList m_complianceCards;
    bool m_executiveLoading = true;
    bool m_hasExecutive = false;
    bool m_executiveRunning = false;
};
