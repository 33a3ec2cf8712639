import QtQuick
import QtCharts
import Veloma.Theme

// A bar chart of the page state's chart map (DashboardPageState::chartToVariant): categories along
// the bottom, the value axis labelled at the state's ticks, one bar set per colour or per rod.
// "Sem dados" stands in for a chart without bars.
Item {
    id: root
    property var chart: ({})
    // Colours by DashboardPageState.Accent.
    property var accentColors: []
    readonly property bool empty: root.chart.empty ?? true

    onChartChanged: root.rebuild()
    onAccentColorsChanged: root.rebuild()
    Component.onCompleted: root.rebuild()

    function rebuild() {
        view.removeAllSeries()
        if ((root.chart.empty ?? true) || root.accentColors.length === 0)
            return
        while (yAxis.count > 0)
            yAxis.remove(yAxis.categoriesLabels[0])
        const top = root.chart.top
        yAxis.startValue = -top / 100
        yAxis.min = 0
        yAxis.max = top
        for (const tick of root.chart.ticks)
            yAxis.append(tick.label, tick.value)
        xAxis.categories = root.chart.categories
        const series = view.createSeries(root.chart.stacked ? ChartView.SeriesTypeStackedBar : ChartView.SeriesTypeBar,
                                         "", xAxis, yAxis)
        // Slim bars: a few categories do not stretch them across the card.
        series.barWidth = Math.min(root.chart.stacked ? 0.45 : 0.75, 0.2 * root.chart.categories.length)
        for (const set of root.chart.sets) {
            const barSet = series.append("", set.values)
            barSet.color = root.accentColors[set.accent]
            barSet.borderColor = root.accentColors[set.accent]
            barSet.borderWidth = 0
        }
    }

    ChartView {
        id: view
        anchors.fill: parent
        // Hidden by opacity: a chart view shown after it was created invisible draws nothing.
        opacity: root.empty ? 0 : 1
        legend.visible: false
        antialiasing: true
        backgroundColor: "transparent"
        backgroundRoundness: 0
        margins.left: 0
        margins.right: 0
        margins.top: 4
        margins.bottom: 0
        animationOptions: ChartView.SeriesAnimations
        animationDuration: 150
        animationEasingCurve.type: Easing.Linear

        BarCategoryAxis {
            id: xAxis
            gridVisible: false
            // Upright labels when the bars are too close for them side by side.
            labelsAngle: view.width / Math.max(1, (root.chart.categories ?? []).length) < 56 ? -90 : 0
            truncateLabels: false
            labelsFont: Theme.labelSmall
            labelsColor: Theme.onSurfaceVariant
            lineVisible: true
            color: Theme.outlineVariant
        }
        CategoryAxis {
            id: yAxis
            labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
            labelsFont: Theme.labelSmall
            labelsColor: Theme.onSurfaceVariant
            gridLineColor: Theme.outlineVariant
            lineVisible: false
        }
    }

    Text {
        anchors.centerIn: parent
        visible: root.empty
        text: "Sem dados"
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
    }
}
