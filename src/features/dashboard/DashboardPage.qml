pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Dashboard

// "Painel": the administrators' first page. The operational view shows the fleet's figures for the
// chosen period (alerts, metric cards, charts, ranking); the executive view the year's indicators.
// Both pull down to load again.
Rectangle {
    id: page
    objectName: "dashboardPage"
    required property AppStore store
    readonly property alias controller: pageState
    // Theme colours by DashboardPageState.Accent.
    readonly property var accentColors: [Theme.primary, Theme.secondary, Theme.tertiary, Theme.error]
    readonly property var containerColors: [Theme.primaryContainer, Theme.secondaryContainer, Theme.tertiaryContainer,
                                            Theme.errorContainer]
    readonly property var contentColors: [Theme.onPrimaryContainer, Theme.onSecondaryContainer,
                                              Theme.onTertiaryContainer, Theme.onErrorContainer]
    readonly property var departmentPalette: [Theme.primary, Theme.secondary, Theme.tertiary, Theme.primaryContainer,
                                              Theme.secondaryContainer, Theme.tertiaryContainer]
    readonly property real contentWidth: Math.min(page.width, 1200) - 32
    // Metric and indicator cards: 200 wide, two a row on a phone.
    readonly property real cardWidth: Math.min(200, (page.contentWidth - 12) / 2)
    readonly property real pullDistance: 72

    color: Theme.page

    DashboardPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    component SectionTitle: Text {
        font: Theme.titleMedium
        color: Theme.onSurface
        topPadding: 8
    }

    component SegmentButton: AbstractButton {
        id: segment
        property string iconName
        property bool selected
        implicitHeight: 36
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: 12
        rightPadding: 12
        Accessible.name: segment.text
        Accessible.role: Accessible.RadioButton
        Accessible.checked: segment.selected
        background: Rectangle {
            radius: 18
            color: segment.selected ? Theme.primaryContainer : "transparent"
        }
        contentItem: Row {
            spacing: 6
            Icon {
                name: segment.iconName
                size: 18
                color: segment.selected ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: segment.text
                font: Theme.labelLarge
                color: segment.selected ? Theme.onPrimaryContainer : Theme.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // The hint at the top of a pulled view: a spinner once pulled far enough or while loading.
    component PullHint: BusyIndicator {
        required property Flickable view
        required property bool busy
        width: 32
        height: 32
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(4, -view.contentY - 40)
        running: busy || view.contentY < -page.pullDistance
        visible: busy || view.contentY < -8
        opacity: busy ? 1 : Math.min(1, -view.contentY / page.pullDistance)
    }

    component KpiCard: Rectangle {
        id: kpi
        required property var modelData
        width: page.cardWidth
        height: 96
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.outlineVariant
        Column {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
            Row {
                spacing: 6
                width: parent.width
                Icon { name: kpi.modelData.icon; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    width: parent.width - 24
                    text: kpi.modelData.label
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: parent.width
                text: kpi.modelData.value
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.bold: true
                color: Theme.onSurface
                elide: Text.ElideRight
            }
        }
    }

    Column {
        id: header
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 16
        width: page.contentWidth
        spacing: 12

        Flow {
            width: parent.width
            spacing: 12
            Text {
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: "Indicadores"
                font: Theme.headlineSmall
                color: Theme.onSurface
            }
            Rectangle {
                objectName: "viewSegments"
                width: segments.implicitWidth + 8
                height: 44
                radius: 22
                color: "transparent"
                border.color: Theme.outlineVariant
                Row {
                    id: segments
                    anchors.centerIn: parent
                    SegmentButton {
                        objectName: "operationalSegment"
                        text: "Operacional"
                        iconName: "dashboard"
                        selected: pageState.view === DashboardPageState.Operational
                        onClicked: pageState.view = DashboardPageState.Operational
                    }
                    SegmentButton {
                        objectName: "executiveSegment"
                        text: "Executivo"
                        iconName: "insights"
                        selected: pageState.view === DashboardPageState.Executive
                        onClicked: pageState.view = DashboardPageState.Executive
                    }
                }
            }
        }

        FilterChips {
            objectName: "rangeChips"
            width: parent.width
            visible: pageState.view === DashboardPageState.Operational
            labels: pageState.rangeLabels
            currentIndex: pageState.range
            onChosen: (index) => pageState.range = index
        }
    }

    // ---- Operational view --------------------------------------------------------------------
    Flickable {
        id: operational
        objectName: "operationalView"
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: pageState.view === DashboardPageState.Operational
        clip: true
        contentWidth: width
        contentHeight: Math.max(height + 1, operationalBody.height + 32)
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (operational.contentY < -page.pullDistance) pageState.refresh()

        Item {
            id: operationalBody
            x: (operational.width - page.contentWidth) / 2
            width: page.contentWidth
            height: pageState.status === DashboardPageState.Ready ? figures.height
                    : pageState.status === DashboardPageState.Failed ? operational.height - 16
                    : placeholders.height

            // Placeholders until the first figures arrive.
            Column {
                id: placeholders
                objectName: "loadingIndicator"
                width: parent.width
                spacing: 20
                visible: pageState.status === DashboardPageState.Loading
                Flow {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: 4
                        ShimmerBlock { width: page.cardWidth; height: 96 }
                    }
                }
                Repeater {
                    model: [250, 220, 260, 250]
                    ShimmerBlock {
                        required property int modelData
                        width: placeholders.width
                        height: modelData
                    }
                }
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: 5
                        ShimmerBlock { width: placeholders.width; height: 60 }
                    }
                }
            }

            EmptyState {
                objectName: "emptyState"
                anchors.fill: parent
                visible: pageState.status === DashboardPageState.Failed
                iconName: "cloud_off"
                title: "Nao foi possivel carregar o painel"
                message: pageState.errorText
                actionLabel: "Tentar novamente"
                actionIcon: "refresh"
                action: () => pageState.refresh()
            }

            Column {
                id: figures
                width: parent.width
                spacing: 16
                visible: pageState.status === DashboardPageState.Ready
                bottomPadding: 24

                // Critical alerts: no space at all when there are none.
                Column {
                    objectName: "alertsBlock"
                    width: parent.width
                    spacing: 8
                    visible: pageState.alerts.length > 0
                    Row {
                        spacing: 8
                        Icon { name: "warning"; size: 20; color: Theme.error; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: "Alertas Criticos"
                            font: Theme.titleMedium
                            color: Theme.onSurface
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: pageState.alerts
                            Rectangle {
                                id: alertCard
                                required property var modelData
                                width: Math.min(230, page.contentWidth)
                                height: 48
                                radius: 12
                                color: page.containerColors[alertCard.modelData.accent]
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.left: parent.left
                                    anchors.leftMargin: 12
                                    spacing: 10
                                    Icon {
                                        name: alertCard.modelData.icon
                                        size: 20
                                        color: page.accentColors[alertCard.modelData.accent]
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Text {
                                        text: alertCard.modelData.text
                                        font: Theme.labelLarge
                                        color: page.contentColors[alertCard.modelData.accent]
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                            }
                        }
                    }
                }

                Flow {
                    objectName: "metricGrid"
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: pageState.metricCards
                        Rectangle {
                            id: metric
                            required property var modelData
                            width: page.cardWidth
                            height: 112
                            radius: Theme.cardRadius
                            color: Theme.surface
                            border.color: Theme.outlineVariant
                            readonly property color accent: page.accentColors[metric.modelData.accent]
                            Column {
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 6
                                Rectangle {
                                    width: 32
                                    height: 32
                                    radius: 8
                                    color: Qt.rgba(metric.accent.r, metric.accent.g, metric.accent.b, 0.12)
                                    Icon { anchors.centerIn: parent; name: metric.modelData.icon; size: 18; color: metric.accent }
                                }
                                Row {
                                    spacing: 4
                                    Text {
                                        text: metric.modelData.value
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 22
                                        font.bold: true
                                        color: Theme.onSurface
                                    }
                                    Icon {
                                        objectName: "trendUp"
                                        visible: metric.modelData.trendUp
                                        name: "arrow_upward"
                                        size: 18
                                        color: Theme.error
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                Text {
                                    width: parent.width
                                    text: metric.modelData.label
                                    font: Theme.bodySmall
                                    color: Theme.onSurfaceVariant
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Gastos Mensais"
                    contentHeight: 250
                    DashboardBarChart {
                        anchors.fill: parent
                        chart: pageState.monthlyChart
                        accentColors: page.accentColors
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Tendencia Mensal de Custo"
                    contentHeight: 220
                    LineChartPainter {
                        objectName: "monthlyLine"
                        anchors.fill: parent
                        anchors.topMargin: 16
                        anchors.bottomMargin: 4
                        visible: pageState.lineTotals.length > 0
                        labels: pageState.lineLabels
                        totals: pageState.lineTotals
                        lineColor: Theme.primary
                        dotColor: Theme.primary
                        labelColor: Theme.onSurfaceVariant
                        labelFont: Theme.labelSmall
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: pageState.lineTotals.length === 0
                        text: "Sem dados"
                        font: Theme.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                }

                DashboardCard {
                    id: departmentCard
                    width: parent.width
                    title: "Comparativo por Secretaria"
                    contentHeight: 260
                    Item {
                        anchors.fill: parent
                        visible: pageState.departmentValues.length > 0
                        DonutPainter {
                            id: ring
                            objectName: "departmentRing"
                            width: (parent.width - 8) * 3 / 7
                            height: Math.min(parent.height, Math.max(200, width))
                            anchors.verticalCenter: parent.verticalCenter
                            values: pageState.departmentValues
                            palette: page.departmentPalette
                        }
                        Column {
                            anchors.left: ring.right
                            anchors.leftMargin: 8
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Repeater {
                                model: pageState.departmentLegend
                                Row {
                                    id: legendRow
                                    required property var modelData
                                    width: parent.width
                                    spacing: 6
                                    Rectangle {
                                        width: 10
                                        height: 10
                                        radius: 5
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: page.departmentPalette[legendRow.modelData.colorIndex]
                                    }
                                    Text {
                                        width: legendRow.width - 16 - shareText.width - 6
                                        text: legendRow.modelData.name
                                        font: Theme.bodySmall
                                        color: Theme.onSurface
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    Text {
                                        id: shareText
                                        text: legendRow.modelData.share
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 12
                                        font.bold: true
                                        color: Theme.onSurface
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: pageState.departmentValues.length === 0
                        text: "Sem dados"
                        font: Theme.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Custo por KM (R$/km)"
                    contentHeight: 250
                    DashboardBarChart {
                        anchors.fill: parent
                        chart: pageState.costPerKmChart
                        accentColors: page.accentColors
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Ranking de Veiculos Mais Caros"
                    contentHeight: Math.max(60, rankingColumn.height)
                    Column {
                        id: rankingColumn
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: pageState.ranking
                            Item {
                                id: rankRow
                                required property var modelData
                                width: rankingColumn.width
                                height: 52
                                Rectangle {
                                    id: rankTile
                                    width: 40
                                    height: 40
                                    radius: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Theme.primaryContainer
                                    Icon { anchors.centerIn: parent; name: "directions_car"; size: 20; color: Theme.onPrimaryContainer }
                                }
                                Column {
                                    anchors.left: rankTile.right
                                    anchors.leftMargin: 12
                                    anchors.right: amountText.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        text: rankRow.modelData.title
                                        font: Theme.titleSmall
                                        color: Theme.onSurface
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        width: parent.width
                                        text: rankRow.modelData.department
                                        font: Theme.bodySmall
                                        color: Theme.onSurfaceVariant
                                        elide: Text.ElideRight
                                    }
                                }
                                Text {
                                    id: amountText
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: rankRow.modelData.amount
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: Theme.onSurface
                                }
                            }
                        }
                        Text {
                            visible: pageState.ranking.length === 0
                            width: parent.width
                            height: 60
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: "Sem dados"
                            font: Theme.bodyMedium
                            color: Theme.onSurfaceVariant
                        }
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Eficiencia (km/L)"
                    contentHeight: 250
                    DashboardBarChart {
                        anchors.fill: parent
                        chart: pageState.efficiencyChart
                        accentColors: page.accentColors
                    }
                }

                DashboardCard {
                    width: parent.width
                    title: "Utilizacao da Frota (%)"
                    contentHeight: 250
                    DashboardBarChart {
                        anchors.fill: parent
                        chart: pageState.utilizationChart
                        accentColors: page.accentColors
                    }
                }
            }
        }

        PullHint {
            view: operational
            busy: pageState.loading && pageState.status !== DashboardPageState.Loading
        }
    }

    // ---- Executive view ----------------------------------------------------------------------
    Flickable {
        id: executive
        objectName: "executiveView"
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: pageState.view === DashboardPageState.Executive
        clip: true
        contentWidth: width
        contentHeight: Math.max(height + 1, executiveBody.height + 32)
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (executive.contentY < -page.pullDistance) pageState.refreshExecutive()

        Item {
            id: executiveBody
            x: (executive.width - page.contentWidth) / 2
            width: page.contentWidth
            height: pageState.executiveLoading || pageState.executiveFailed ? executive.height - 16 : executiveColumn.height

            BusyIndicator {
                objectName: "executiveLoading"
                anchors.centerIn: parent
                running: visible
                visible: pageState.executiveLoading && !pageState.executiveFailed && executiveCards.count === 0
            }
            Text {
                objectName: "executiveError"
                anchors.centerIn: parent
                visible: pageState.executiveFailed
                text: "Erro ao carregar KPIs"
                font: Theme.bodyLarge
                color: Theme.onSurfaceVariant
            }
            Column {
                id: executiveColumn
                width: parent.width
                spacing: 16
                visible: executiveCards.count > 0
                Flow {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        id: executiveCards
                        model: pageState.executiveCards
                        KpiCard {}
                    }
                }
                SectionTitle { text: "Conformidade" }
                Flow {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: pageState.complianceCards
                        KpiCard {}
                    }
                }
            }
        }

        PullHint {
            view: executive
            busy: pageState.executiveLoading && executiveCards.count > 0
        }
    }
}
