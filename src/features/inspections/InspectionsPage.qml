pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Inspections

// "Vistorias": the latest inspections of the fleet, newest first, filtered by status, and a new one.
ListPageFrame {
    id: page
    objectName: "inspectionsPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Vistorias"
    status: pageState.status
    emptyIcon: "assignment"
    addText: pageState.canCreate ? "Nova Vistoria" : ""
    onAddClicked: pageState.openNew()

    InspectionsPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        FilterChips {
            objectName: "statusFilters"
            width: parent ? parent.width : 0
            labels: pageState.statusFilterLabels
            currentIndex: pageState.statusFilter
            onChosen: (index) => pageState.statusFilter = index
        }
    ]

    ListView {
        id: list
        objectName: "inspectionList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.inspections
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: inspectionCard
            required property var card
            objectName: "inspectionCard_" + inspectionCard.card.key
            width: list.width - list.leftMargin - list.rightMargin
            implicitHeight: row.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Icon {
                    name: inspectionCard.card.preTrip ? "play_circle" : "check_circle"
                    size: 28
                    color: inspectionCard.card.completed ? Theme.green : "#E67E22"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { Layout.fillWidth: true; text: inspectionCard.card.title; font: Theme.titleSmall; color: Theme.ink }
                    Text { Layout.fillWidth: true; text: inspectionCard.card.vehicleLine; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; visible: text !== ""; text: inspectionCard.card.detail; elide: Text.ElideRight
                           font: Theme.bodySmall; color: Theme.muted }
                }
                StatusBadge { text: inspectionCard.card.statusText; level: inspectionCard.card.statusLevel }
            }
        }
    }

    FormDialog {
        objectName: "inspectionDialog"
        form: pageState.form
        maximumWidth: 480
        confirmIcon: "add"
        canConfirm: pageState.form.canCreate
        onConfirmed: pageState.save()

        ColumnLayout {
            width: parent.width
            spacing: 12
            ChoiceField {
                objectName: "vehicleChoice"
                Layout.fillWidth: true
                label: "Veiculo"
                iconName: "directions_car"
                labels: pageState.form.vehicleLabels
                currentIndex: pageState.form.vehicleIndex
                onChosen: (index) => pageState.form.vehicleIndex = index
            }
            ChoiceField {
                objectName: "templateChoice"
                Layout.fillWidth: true
                label: "Template (opcional)"
                iconName: "checklist"
                labels: pageState.form.templateLabels
                currentIndex: pageState.form.templateIndex
                onChosen: (index) => pageState.form.templateIndex = index
            }
            ChoiceField {
                objectName: "typeChoice"
                Layout.fillWidth: true
                label: "Tipo"
                iconName: "category"
                labels: pageState.form.typeLabels
                currentIndex: pageState.form.typeIndex
                onChosen: (index) => pageState.form.typeIndex = index
            }
        }
    }
}
