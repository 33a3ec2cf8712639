import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One trip of the driver's history. card: the row's role from the state's tripTileOf (route,
// purpose, inProgress, statusText, startKm, endKm, total, observations).
Rectangle {
    id: tile
    required property var card
    readonly property bool inProgress: tile.card.inProgress === true

    implicitHeight: content.implicitHeight + 28
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.line
    Accessible.role: Accessible.ListItem
    Accessible.name: tile.card.route ?? ""

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Icon {
                name: tile.inProgress ? "directions_car" : "check_circle"
                size: 22
                color: tile.inProgress ? Theme.primary : Theme.green
            }
            Text {
                objectName: "tripRoute"
                Layout.fillWidth: true
                text: tile.card.route ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StatusBadge {
                objectName: "tripStatus"
                text: tile.card.statusText ?? ""
                level: tile.card.level ?? BadgeLevel.Neutral
            }
        }
        Text {
            objectName: "tripPurpose"
            Layout.fillWidth: true
            visible: text !== ""
            text: tile.card.purpose ?? ""
            font: Theme.bodyMedium
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16
            Text {
                objectName: "tripStartKm"
                text: tile.card.startKm ?? ""
                font: Theme.bodySmall
                color: Theme.ink
            }
            Text {
                objectName: "tripEndKm"
                visible: text !== ""
                text: tile.card.endKm ?? ""
                font: Theme.bodySmall
                color: Theme.ink
            }
            Text {
                objectName: "tripTotal"
                visible: text !== ""
                text: tile.card.total ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySmall.pixelSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        Text {
            objectName: "tripObservations"
            Layout.fillWidth: true
            visible: text !== ""
            text: tile.card.observations ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySmall.pixelSize
            font.italic: true
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
