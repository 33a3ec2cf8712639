pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Maintenance

// "Revisoes": the fleet by km left to maintenance, the pending schedules with their date reminders
// and the latest completed ones; schedule, complete and cancel from here.
Item {
    id: page
    objectName: "maintenancePage"
    required property AppStore store
    property DeviceFacilities device
    readonly property alias controller: pageState

    MaintenancePageState {
        id: pageState
        store: page.store
        device: page.device
        onMessage: (text) => page.SnackBar.show(text)
    }

    component SectionLabel: RowLayout {
        id: section
        property string text
        property int count
        property int level: BadgeLevel.Neutral
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Text {
            text: section.text
            font: Theme.titleMedium
            color: section.level === BadgeLevel.Neutral ? Theme.ink : Theme.badgeText(section.level)
            Accessible.role: Accessible.Heading
            Accessible.name: section.text
        }
        StatusBadge { text: String(section.count); level: section.level }
        Item { Layout.fillWidth: true }
    }

    component VehicleSection: ColumnLayout {
        id: vehicleSection
        property string heading
        property int level
        property int count
        property var vehicles
        Layout.fillWidth: true
        visible: vehicleSection.count > 0
        spacing: 8
        SectionLabel { text: vehicleSection.heading; count: vehicleSection.count; level: vehicleSection.level }
        Repeater {
            model: vehicleSection.vehicles
            delegate: MaintenanceVehicleCard {
                id: vehicleCard
                Layout.fillWidth: true
                onScheduleClicked: pageState.openSchedule(vehicleCard.card.key)
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 1100)
            spacing: 12

            PageTitle {
                Layout.fillWidth: true
                title: "Revisoes"
                subtitle: "Controle completo de alertas, agendamentos, custos e historico."
            }

            Flow {
                objectName: "summary"
                Layout.fillWidth: true
                spacing: 8
                SummaryPill { iconName: "error"; label: "Vencidas"; value: String(pageState.overdueCount); tint: Theme.red }
                SummaryPill { iconName: "warning"; label: "Criticas"; value: String(pageState.criticalCount); tint: Theme.red }
                SummaryPill { iconName: "info"; label: "Avisos"; value: String(pageState.warningCount); tint: "#B7791F" }
                SummaryPill { iconName: "event"; label: "Agendadas"; value: String(pageState.pendingCount); tint: "#00796B" }
                SummaryPill { iconName: "event_busy"; label: "Por data"; value: String(pageState.dueByDateCount); tint: "#B7791F" }
                SummaryPill { iconName: "task_alt"; label: "Concluidas"; value: String(pageState.doneCount); tint: Theme.green }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: pageState.pendingCount > 0
                spacing: 8
                SectionLabel { text: "Agendadas"; count: pageState.pendingCount; level: BadgeLevel.Info }
                Repeater {
                    model: pageState.pendingSchedules
                    delegate: ScheduleTile {
                        id: scheduleTile
                        Layout.fillWidth: true
                        onCompleteClicked: pageState.openCompletion(scheduleTile.tile.key)
                        onCancelClicked: confirm.ask(scheduleTile.tile.key, "Cancelar revisao",
                                                     pageState.cancelQuestion(scheduleTile.tile.key), "Cancelar revisao", true)
                    }
                }
            }

            VehicleSection { heading: "Revisao vencida"; level: BadgeLevel.Danger; count: pageState.overdueCount
                            vehicles: pageState.overdueVehicles }
            VehicleSection { heading: "Critico - ate 100 km"; level: BadgeLevel.Danger; count: pageState.criticalCount
                            vehicles: pageState.criticalVehicles }
            VehicleSection { heading: "Aviso - ate 500 km"; level: BadgeLevel.Warning; count: pageState.warningCount
                            vehicles: pageState.warningVehicles }
            VehicleSection { heading: "Em dia"; level: BadgeLevel.Ok; count: pageState.upToDateCount
                            vehicles: pageState.upToDateVehicles }

            ColumnLayout {
                Layout.fillWidth: true
                visible: pageState.doneCount > 0
                spacing: 8
                SectionLabel { text: "Historico concluido"; count: pageState.doneCount; level: BadgeLevel.Neutral }
                Repeater {
                    model: pageState.recentHistory
                    delegate: HistoryTile { Layout.fillWidth: true }
                }
            }

            Text {
                objectName: "noVehicles"
                Layout.fillWidth: true
                visible: pageState.vehicleCount === 0
                text: "Nenhum veiculo cadastrado."
                font: Theme.bodyMedium
                color: Theme.muted
            }
        }
    }

    ScheduleDialog {
        scheduleForm: pageState.scheduleForm
        onConfirmed: pageState.saveSchedule()
    }
    CompletionDialog {
        completionForm: pageState.completionForm
        onConfirmed: pageState.saveCompletion()
        onInvoiceRequested: pageState.pickInvoice()
    }
    ConfirmDialog {
        id: confirm
        onConfirmed: (key) => pageState.cancelSchedule(key)
    }
}
