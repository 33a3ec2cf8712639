pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Reports

// "Relatorios": the period's fuel records and trips read from the server, summed and grouped by
// department, exported as CSV and printed as the general PDF report.
Item {
    id: page
    objectName: "reportsPage"
    required property AppStore store
    property DeviceFacilities device
    readonly property alias controller: pageState
    // The tab shown first (0 "Resumo" ... 3 "Imprimir").
    property int initialTab: 0

    ReportsPageState {
        id: pageState
        store: page.store
        device: page.device
        onMessage: (text) => page.SnackBar.show(text)
        onFileSaved: (text) => {
            if (pageState.canOpenFolder)
                page.SnackBar.show(text, 8000, "Abrir pasta", () => pageState.openFolder())
            else
                page.SnackBar.show(text, 8000)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        PageTitle {
            Layout.fillWidth: true
            title: "Relatorios"
            subtitle: "Analise, exportacao e impressao de dados da frota."
        }
        FilterChips {
            objectName: "periodChips"
            Layout.fillWidth: true
            labels: pageState.periodLabels
            currentIndex: pageState.period
            onChosen: (index) => pageState.period = index
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "periodText"
                Layout.fillWidth: true
                text: pageState.periodText
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "progressText"
                visible: pageState.loading && pageState.progressText !== ""
                text: pageState.progressText
                font: Theme.bodySmall
                color: Theme.muted
            }
        }
        ProgressBar {
            objectName: "reloading"
            Layout.fillWidth: true
            indeterminate: true
            visible: pageState.loading && pageState.loaded
        }
        Rectangle {
            objectName: "loadError"
            Layout.fillWidth: true
            visible: pageState.loaded && pageState.errorText !== ""
            implicitHeight: errorRow.implicitHeight + 16
            radius: Theme.cardRadius
            color: Theme.errorContainer
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 8
                Text {
                    Layout.fillWidth: true
                    text: "Nao foi possivel atualizar: " + pageState.errorText
                    color: Theme.onErrorContainer
                    font: Theme.bodyMedium
                    wrapMode: Text.WordWrap
                }
                AppButton { kind: "text"; text: "Tentar novamente"; onClicked: pageState.load() }
            }
        }

        TabBar {
            id: tabs
            objectName: "reportTabs"
            Layout.fillWidth: true
            currentIndex: page.initialTab
            visible: pageState.loaded
            Repeater {
                model: ["Resumo", "Combustivel", "Viagens", "Imprimir"]
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: pageState.loading && !pageState.loaded
                visible: running
            }
            EmptyState {
                objectName: "emptyState"
                anchors.fill: parent
                visible: !pageState.loaded && !pageState.loading && pageState.errorText !== ""
                iconName: "cloud_off"
                title: "Nao foi possivel carregar"
                message: pageState.errorText
                actionLabel: "Tentar novamente"
                actionIcon: "refresh"
                action: () => pageState.load()
            }

            StackLayout {
                anchors.fill: parent
                visible: pageState.loaded
                currentIndex: tabs.currentIndex

                // "Resumo"
                Flickable {
                    objectName: "summaryTab"
                    contentHeight: summary.implicitHeight + 16
                    clip: true
                    ColumnLayout {
                        id: summary
                        width: parent.width
                        spacing: 12
                        GridLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            columns: pageState.summaryColumns(summary.width)
                            columnSpacing: 12
                            rowSpacing: 12
                            ReportKpiCard { Layout.fillWidth: true; iconName: "payments"; label: "Total Combustivel"; value: pageState.totalFuelText; tint: "#1F6FEB" }
                            ReportKpiCard { Layout.fillWidth: true; iconName: "local_gas_station"; label: "Litros"; value: pageState.litersText; tint: "#E8611A" }
                            ReportKpiCard { Layout.fillWidth: true; iconName: "route"; label: "Total Viagens"; value: pageState.tripCountValue; tint: "#1F8C4C" }
                            ReportKpiCard { Layout.fillWidth: true; iconName: "directions_car"; label: "Em Andamento"; value: pageState.openTripsText; tint: "#7B2FBE" }
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: pageState.rejectedText !== ""
                            text: pageState.rejectedText
                            font: Theme.bodySmall
                            color: Theme.muted
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            Layout.topMargin: 8
                            text: "Por secretaria"
                            font: Theme.titleMedium
                            color: Theme.ink
                        }
                        Text {
                            objectName: "noFuelText"
                            visible: departmentRows.count === 0
                            text: "Nenhum abastecimento registrado."
                            font: Theme.bodyMedium
                            color: Theme.muted
                        }
                        Repeater {
                            id: departmentRows
                            model: pageState.departments
                            delegate: Rectangle {
                                id: deptCard
                                required property string title
                                required property string detail
                                required property string totalText
                                Layout.fillWidth: true
                                implicitHeight: 64
                                radius: Theme.cardRadius
                                color: Theme.surface
                                border.width: 1
                                border.color: Theme.line
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.margins: 12
                                    spacing: 12
                                    Rectangle {
                                        implicitWidth: 36
                                        implicitHeight: 36
                                        radius: 8
                                        color: Theme.primaryContainer
                                        Icon { anchors.centerIn: parent; name: "business"; size: 20; color: Theme.primary }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { Layout.fillWidth: true; text: deptCard.title; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold; color: Theme.ink; elide: Text.ElideRight }
                                        Text { Layout.fillWidth: true; text: deptCard.detail; font: Theme.bodySmall; color: Theme.muted; elide: Text.ElideRight }
                                    }
                                    Text { text: deptCard.totalText; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold; color: Theme.ink }
                                }
                            }
                        }
                    }
                }

                // "Combustivel"
                ColumnLayout {
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Text { objectName: "fuelCount"; Layout.fillWidth: true; text: pageState.fuelCountText; font: Theme.titleSmall; color: Theme.ink }
                        AppButton {
                            objectName: "exportFuel"
                            text: "Exportar CSV"
                            iconName: "download"
                            busy: pageState.exporting
                            enabled: !pageState.exporting
                            onClicked: pageState.exportFuelCsv()
                        }
                    }
                    ListView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 8
                        model: pageState.fuelRecords
                        Text {
                            anchors.centerIn: parent
                            visible: parent.count === 0
                            text: "Nenhum abastecimento."
                            font: Theme.bodyMedium
                            color: Theme.muted
                        }
                        delegate: Rectangle {
                            id: fuelTile
                            required property string title
                            required property string line
                            required property string status
                            required property int badgeLevel
                            width: ListView.view.width
                            implicitHeight: 64
                            radius: Theme.cardRadius
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.line
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 12
                                Icon { name: "local_gas_station"; size: 22; color: Theme.primary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { Layout.fillWidth: true; text: fuelTile.title; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.ink; elide: Text.ElideRight }
                                    Text { Layout.fillWidth: true; text: fuelTile.line; font: Theme.bodySmall; color: Theme.muted; elide: Text.ElideRight }
                                }
                                StatusBadge { text: fuelTile.status; level: fuelTile.badgeLevel }
                            }
                        }
                    }
                }

                // "Viagens"
                ColumnLayout {
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Text { objectName: "tripCount"; Layout.fillWidth: true; text: pageState.tripCountText; font: Theme.titleSmall; color: Theme.ink }
                        AppButton {
                            objectName: "exportTrips"
                            kind: "outlined"
                            text: "Exportar CSV"
                            iconName: "download"
                            busy: pageState.exporting
                            enabled: !pageState.exporting
                            onClicked: pageState.exportTripsCsv()
                        }
                    }
                    ListView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 8
                        model: pageState.trips
                        Text {
                            anchors.centerIn: parent
                            visible: parent.count === 0
                            text: "Nenhuma viagem."
                            font: Theme.bodyMedium
                            color: Theme.muted
                        }
                        delegate: Rectangle {
                            id: tripTile
                            required property string title
                            required property string line
                            required property string statusLabel
                            required property bool open
                            width: ListView.view.width
                            implicitHeight: 64
                            radius: Theme.cardRadius
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.line
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 12
                                Icon { name: "route"; size: 22; color: Theme.green }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { Layout.fillWidth: true; text: tripTile.title; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.ink; elide: Text.ElideRight }
                                    Text { Layout.fillWidth: true; text: tripTile.line; font: Theme.bodySmall; color: Theme.muted; elide: Text.ElideRight }
                                }
                                StatusChip { text: tripTile.statusLabel; tint: tripTile.open ? Theme.brightBlue : Theme.muted }
                            }
                        }
                    }
                }

                // "Imprimir"
                ReportPrintTab {
                    pageState: pageState
                    shown: tabs.currentIndex === 3
                }
            }
        }
    }
}
