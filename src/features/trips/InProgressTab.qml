pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Widgets
import Veloma.Trips

// "Em Andamento": the driver's trips under way on the server, then those queued on the device.
Item {
    id: tab
    objectName: "inProgressTab"
    required property TripsPageState controller

    EmptyState {
        objectName: "noTripsInProgress"
        anchors.fill: parent
        visible: tab.controller.inProgress.length === 0
        iconName: "route"
        title: "Nenhuma viagem em andamento"
        message: "As viagens ativas aparecerao aqui."
    }

    Flickable {
        id: scroller
        objectName: "tripCards"
        anchors.fill: parent
        visible: tab.controller.inProgress.length > 0
        contentHeight: cards.implicitHeight + 32 + 80 // clear of the message line
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: cards
            width: Math.min(scroller.width - 32, 720)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            Repeater {
                model: tab.controller.inProgress
                delegate: Item {
                    id: slot
                    required property var modelData
                    width: cards.width
                    implicitHeight: slot.modelData.offline ? offlineCard.implicitHeight : onlineCard.implicitHeight
                    height: implicitHeight

                    OnlineTripCard {
                        id: onlineCard
                        width: parent.width
                        visible: !slot.modelData.offline
                        card: slot.modelData
                        onFinishClicked: tab.controller.openFinish(slot.modelData.key)
                    }
                    OfflineTripCard {
                        id: offlineCard
                        width: parent.width
                        visible: slot.modelData.offline
                        card: slot.modelData
                        onFinishClicked: tab.controller.openFinish(slot.modelData.key)
                    }
                }
            }
        }
    }
}
