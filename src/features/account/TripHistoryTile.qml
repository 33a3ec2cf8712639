import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// One trip of the driver's history. texts: the state's trip tile (route, purpose, inProgress,
// statusText, startKm, endKm, total, observations).
Rectangle {
    id: tile
    property var texts: ({})
    readonly property bool inProgress: tile.texts.inProgress === true

    implicitHeight: content.implicitHeight + 28
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.line
    Accessible.role: Accessible.ListItem
    Accessible.name: tile.texts.route ?? ""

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
                text: tile.texts.route ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                implicitWidth: statusLabel.implicitWidth + 20
                implicitHeight: statusLabel.implicitHeight + 8
                radius: 8
                color: tile.inProgress ? Theme.primaryContainer : Theme.chip
                Text {
                    id: statusLabel
                    objectName: "tripStatus"
                    anchors.centerIn: parent
                    text: tile.texts.statusText ?? ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: tile.inProgress ? Theme.onPrimaryContainer : Theme.muted
                }
            }
        }
        Text {
            objectName: "tripPurpose"
            Layout.fillWidth: true
            visible: text !== ""
            text: tile.texts.purpose ?? ""
            font: Theme.bodyMedium
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16
            Text {
                objectName: "tripStartKm"
                text: tile.texts.startKm ?? ""
                font: Theme.bodySmall
                color: Theme.ink
            }
            Text {
                objectName: "tripEndKm"
                visible: text !== ""
                text: tile.texts.endKm ?? ""
                font: Theme.bodySmall
                color: Theme.ink
            }
            Text {
                objectName: "tripTotal"
                visible: text !== ""
                text: tile.texts.total ?? ""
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
            text: tile.texts.observations ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySmall.pixelSize
            font.italic: true
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
