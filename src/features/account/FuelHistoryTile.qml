import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One refuelling of the driver's history. texts: the state's fuel tile (plate, figures, status,
// approved).
Rectangle {
    id: tile
    property var texts: ({})

    implicitHeight: content.implicitHeight + 28
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.line
    Accessible.role: Accessible.ListItem
    Accessible.name: tile.texts.plate ?? ""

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
                text: tile.texts.plate ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                objectName: "fuelFigures"
                Layout.fillWidth: true
                text: tile.texts.figures ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        StatusChip {
            objectName: "fuelStatus"
            text: tile.texts.status ?? ""
            tint: tile.texts.approved === true ? Theme.green : Theme.muted
        }
    }
}
