import QtQuick
import Veloma.Theme

// A small icon with a label, on a soft background.
Rectangle {
    id: chip
    property string iconName
    property string text

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: Theme.chipRadius
    color: Theme.surfaceContainerLow
    border.width: 1
    border.color: Theme.outlineVariant
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon {
            name: chip.iconName
            size: 16
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: chip.text
            font: Theme.labelMedium
            color: Theme.ink
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
