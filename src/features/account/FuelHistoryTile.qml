import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One refuelling of the driver's history. card: the row's role from the state's fuelTileOf (plate,
// figures, status, approved).
Rectangle {
    id: tile
    required property var card

    implicitHeight: content.implicitHeight + 28
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.line
    Accessible.role: Accessible.ListItem
    Accessible.name: tile.card.plate ?? ""

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: "local_gas_station"
                size: 22
                color: Theme.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "fuelPlate"
                Layout.fillWidth: true
                text: tile.card.plate ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                objectName: "fuelFigures"
                Layout.fillWidth: true
                text: tile.card.figures ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        StatusBadge {
            objectName: "fuelStatus"
            text: tile.card.status ?? ""
            level: tile.card.level ?? BadgeLevel.Neutral
        }
    }
}
