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
Rectangle {
    id: page
    objectName: "fuelRecordsPage"
    required property AppStore store
    property var pendingFuelRecordId: null
    signal pendingFuelRecordCleared()
    readonly property alias controller: pageState

    color: Theme.page

    FuelRecordsPageState {
        id: pageState
        store: page.store
        pendingFuelRecordId: page.pendingFuelRecordId
        onPendingFuelRecordCleared: page.pendingFuelRecordCleared()
    }

    Item {
        id: column
        width: Math.min(page.width, 960)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        ColumnLayout {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 0

            PageTitle {
                Layout.fillWidth: true
                title: "Abastecimentos"
                subtitle: "Controle o que ja foi cadastrado no sistema da prefeitura."
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                SummaryPill {
                    objectName: "pendingPill"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.maximumWidth: 300
                    iconName: "pending_actions"
                    label: "Nao cadastrados"
                    value: String(pageState.pendingCount)
                    tint: pageState.pendingColor
                }
                SummaryPill {
                    objectName: "registeredPill"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.maximumWidth: 300
                    iconName: "check_circle"
                    label: "Cadastrados"
                    value: String(pageState.registeredCount)
                    tint: pageState.registeredColor
                }
                Item { Layout.fillWidth: true; visible: column.width >= 680 }
            }
        }

        ListView {
            id: list
            objectName: "recordList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 16
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 16
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            visible: !pageState.empty
            model: pageState.records
            ScrollBar.vertical: ScrollBar {}

            delegate: FuelRecordTile {
                id: recordTile
                required property var record
                width: list.width - list.leftMargin - list.rightMargin
                texts: pageState.tile(recordTile.record)
                // Reading busyKeys makes the binding follow it.
                busy: pageState.busyKeys.length > 0 && pageState.isBusy(recordTile.key)
                onClicked: pageState.openDetail(recordTile.key)
                onRegisterClicked: pageState.quickRegister(recordTile.key)
            }
        }

        Text {
            objectName: "emptyText"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 16
            visible: pageState.empty
            text: pageState.emptyListText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            font: Theme.bodyLarge
            color: Theme.muted
        }
    }

    FuelRecordDetailSheet {
        id: sheet
        controller: pageState
        photoBaseUrl: page.store ? page.store.api.baseUrl : ""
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
