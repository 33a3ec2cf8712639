pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// "Abastecimentos": the refuellings drivers sent, open work first, with the counts of what is still
// to be entered in the municipality's system and a detail sheet to mark or reject each one. Told by
// the shell which record to open after a notification.
ListPageFrame {
    id: page
    objectName: "fuelRecordsPage"
    required property AppStore store
    property var pendingFuelRecordId: null
    signal pendingFuelRecordCleared()
    readonly property alias controller: pageState

    title: "Abastecimentos"
    subtitle: "Controle o que ja foi cadastrado no sistema da prefeitura."
    status: pageState.status
    emptyIcon: "local_gas_station"

    FuelRecordsPageState {
        id: pageState
        store: page.store
        pendingFuelRecordId: page.pendingFuelRecordId
        onPendingFuelRecordCleared: page.pendingFuelRecordCleared()
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        RowLayout {
            width: parent ? parent.width : 0
            spacing: 12
            SummaryPill {
                objectName: "pendingPill"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 300
                iconName: "pending_actions"
                label: "Nao cadastrados"
                value: String(pageState.pendingCount)
                tint: Theme.badgeText(pageState.pendingLevel)
            }
            SummaryPill {
                objectName: "registeredPill"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 300
                iconName: "check_circle"
                label: "Cadastrados"
                value: String(pageState.registeredCount)
                tint: Theme.badgeText(pageState.registeredLevel)
            }
            Item { Layout.fillWidth: true; visible: page.width >= 680 }
        }
    ]

    ListView {
        id: list
        objectName: "recordList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.records
        ScrollBar.vertical: ScrollBar {}

        delegate: FuelRecordTile {
            id: recordTile
            width: list.width - list.leftMargin - list.rightMargin
            onClicked: pageState.openDetail(recordTile.key)
            onRegisterClicked: pageState.quickRegister(recordTile.key)
        }
    }

    FuelRecordDetailSheet {
        id: sheet
        controller: pageState
        onClosed: pageState.detailOpen = false
    }

    // The sheet follows the state: opened on a tapped or requested record, closed by the user.
    Connections {
        target: pageState
        function onDetailOpenChanged() {
            if (pageState.detailOpen)
                sheet.open()
            else
                sheet.close()
        }
    }
    Component.onCompleted: {
        if (pageState.detailOpen)
            sheet.open()
    }
}
