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
// ("Em Andamento"), online or queued on the device. Outcomes go to the snack bar.
Rectangle {
    id: page
    objectName: "tripsPage"
    required property AppStore store
    required property DeviceFacilities device
    property TripTrackingService tracking
    property string userName
    property var userDriverId: null
    readonly property alias controller: pageState

    color: Theme.page
    Material.accent: Theme.primary

    TripsPageState {
        id: pageState
        store: page.store
        device: page.device
        tracking: page.tracking
        userName: page.userName
        userDriverId: page.userDriverId
        onMessage: (text) => page.SnackBar.show(text)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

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
                newTrip: pageState.newTrip
            }
            InProgressTab {
                controller: pageState
            }
        }
    }

    FinishTripSheet {
        form: pageState.finishForm
        onFinishRequested: pageState.finish()
    }
}
