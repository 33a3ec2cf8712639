pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Account

// "Meu Historico": the signed-in driver's trips and refuellings, as the store has them.
Rectangle {
    id: page
    objectName: "driverHistoryPage"
    required property AppStore store
    property var user               // AppUser, or a map with its fields
    readonly property alias controller: pageState

    color: Theme.page
    Material.accent: Theme.primary

    DriverHistoryState {
        id: pageState
        store: page.store
        user: page.user
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitle {
            Layout.preferredWidth: Math.min(page.width - 32, 960)
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            title: "Meu Historico"
        }

        TabBar {
            id: tabs
            objectName: "historyTabs"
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
                model: [{ label: "Viagens", icon: "route" }, { label: "Abastecimentos", icon: "local_gas_station" }]
                TabButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool current: tabs.currentIndex === tabButton.index
                    objectName: "tab_" + tabButton.modelData.label
                    text: tabButton.modelData.label
                    Accessible.name: tabButton.modelData.label
                    contentItem: Item {
                        implicitHeight: 24
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: tabButton.modelData.icon
                                size: 20
                                color: tabButton.current ? Theme.primary : Theme.muted
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: tabButton.text
                                font: Theme.labelLarge
                                color: tabButton.current ? Theme.primary : Theme.muted
                            }
                        }
                    }
                    onClicked: pageState.currentTab = tabButton.index
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: pageState.currentTab

            Item {
                ListView {
                    id: tripList
                    objectName: "tripList"
                    width: Math.min(parent.width, 992)
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.topMargin: 12
                    leftMargin: 16
                    rightMargin: 16
                    bottomMargin: 16
                    spacing: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    visible: !pageState.tripsEmpty
                    model: pageState.trips
                    ScrollBar.vertical: ScrollBar {}
                    delegate: TripHistoryTile {
                        width: tripList.width - tripList.leftMargin - tripList.rightMargin
                    }
                }
                EmptyState {
                    objectName: "tripsEmpty"
                    anchors.fill: parent
                    visible: pageState.tripsEmpty
                    iconName: "route"
                    title: pageState.tripsEmptyText
                }
            }

            Item {
                ListView {
                    id: fuelList
                    objectName: "fuelList"
                    width: Math.min(parent.width, 992)
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.topMargin: 12
                    leftMargin: 16
                    rightMargin: 16
                    bottomMargin: 16
                    spacing: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    visible: !pageState.fuelEmpty
                    model: pageState.fuelRecords
                    ScrollBar.vertical: ScrollBar {}
                    delegate: FuelHistoryTile {
                        width: fuelList.width - fuelList.leftMargin - fuelList.rightMargin
                    }
                }
                EmptyState {
                    objectName: "fuelEmpty"
                    anchors.fill: parent
                    visible: pageState.fuelEmpty
                    iconName: "local_gas_station"
                    title: pageState.fuelEmptyText
                }
            }
        }
    }
}
