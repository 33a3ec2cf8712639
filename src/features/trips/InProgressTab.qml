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
        visible: tab.controller.inProgress.count === 0
        iconName: "route"
        title: "Nenhuma viagem em andamento"
        message: "As viagens ativas aparecerao aqui."
    }

    ListView {
        id: cards
        objectName: "tripCards"
        anchors.fill: parent
        visible: tab.controller.inProgress.count > 0
        model: tab.controller.inProgress
        topMargin: 16
        bottomMargin: 16
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: slot
            required property string key
            required property bool offline
            required property string route
            required property string subtitle
            required property string badge
            required property string startKmText
            required property string estimateText
            required property string elapsedText
            required property string healthText
            required property string healthDetail
            required property int healthLevel

            width: Math.min(cards.width - 32, 720)
            x: (cards.width - width) / 2
            implicitHeight: slot.offline ? offlineCard.implicitHeight : onlineCard.implicitHeight
            height: implicitHeight

            OnlineTripCard {
                id: onlineCard
                width: parent.width
                visible: !slot.offline
                route: slot.route
                subtitle: slot.subtitle
                badge: slot.badge
                startKmText: slot.startKmText
                estimateText: slot.estimateText
                elapsedText: slot.elapsedText
                healthText: slot.healthText
                healthDetail: slot.healthDetail
                healthLevel: slot.healthLevel
                onFinishClicked: tab.controller.openFinish(slot.key)
            }
            OfflineTripCard {
                id: offlineCard
                width: parent.width
                visible: slot.offline
                route: slot.route
                subtitle: slot.subtitle
                badge: slot.badge
                startKmText: slot.startKmText
                estimateText: slot.estimateText
                elapsedText: slot.elapsedText
                onFinishClicked: tab.controller.openFinish(slot.key)
            }
        }
    }
}
