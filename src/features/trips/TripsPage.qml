pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Trips

// "Viagens": the driver starts a trip ("Nova Viagem") and follows and finishes the trips under way
// ("Em Andamento"), online or queued on the device.
Rectangle {
    id: page
    objectName: "tripsPage"
    required property AppStore store
    required property DeviceFacilities device
    property string userName
    property var userDriverId: null
    readonly property alias controller: pageState

    color: Theme.page
    Material.accent: Theme.primary

    TripsPageState {
        id: pageState
        store: page.store
        device: page.device
        userName: page.userName
        userDriverId: page.userDriverId
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AbstractButton {
            id: syncBanner
            objectName: "syncBanner"
            Layout.fillWidth: true
            visible: pageState.syncBannerText !== ""
            implicitHeight: 40
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: pageState.syncBannerText
            onClicked: pageState.showSyncMessage()
            background: Rectangle {
                color: Theme.badgeBackground(BadgeLevel.Warning)
            }
            contentItem: Row {
                spacing: 8
                leftPadding: 16
                Icon {
                    name: "cloud_upload"
                    size: 18
                    color: Theme.badgeText(BadgeLevel.Warning)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "syncBannerText"
                    text: pageState.syncBannerText
                    font: Theme.labelLarge
                    color: Theme.badgeText(BadgeLevel.Warning)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        TabBar {
            id: tabs
            objectName: "tripTabs"
            Layout.fillWidth: true
            currentIndex: pageState.currentTab
            background: Rectangle {
                color: Theme.surface
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.line
                }
            }
            Repeater {
                model: pageState.tabLabels
                TabButton {
                    id: tabButton
                    required property string modelData
                    required property int index
                    objectName: "tab_" + tabButton.modelData
                    text: tabButton.modelData
                    font: Theme.labelLarge
                    Accessible.name: tabButton.modelData
                    onClicked: pageState.currentTab = tabButton.index
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: pageState.currentTab

            NewTripTab {
                controller: pageState
            }
            InProgressTab {
                controller: pageState
            }
        }
    }

    // The message line: the state's last message, for as long as the state keeps it.
    Rectangle {
        id: messageLine
        objectName: "messageLine"
        visible: pageState.message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: Math.min(page.width - 32, 560)
        implicitHeight: messageText.implicitHeight + 28
        radius: Theme.snackBarRadius
        color: Theme.ink
        Accessible.role: Accessible.AlertMessage
        Accessible.name: pageState.message
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 8
            Text {
                id: messageText
                objectName: "messageText"
                Layout.fillWidth: true
                text: pageState.message
                font: Theme.bodyMedium
                color: Theme.white
                wrapMode: Text.WordWrap
            }
            ToolButton {
                implicitWidth: 40
                implicitHeight: 40
                Accessible.name: "Fechar mensagem"
                contentItem: Icon {
                    name: "close"
                    size: 18
                    color: Theme.white
                }
                onClicked: pageState.dismissMessage()
            }
        }
    }

    FinishTripSheet {
        id: finishSheet
        form: pageState.finishForm
        onFinishRequested: pageState.finish()
        onClosed: pageState.finishForm.close()
    }

    // The sheet follows the form: opened for a card, closed once the trip is finished.
    Connections {
        target: pageState.finishForm
        function onOpenChanged() {
            if (pageState.finishForm.isOpen)
                finishSheet.open()
            else
                finishSheet.close()
        }
    }
}
