import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme

// One demonstration account; tapping it fills the form.
ItemDelegate {
    id: tile
    property string iconName
    property string label
    property string email

    implicitHeight: 52
    padding: 12
    focusPolicy: Qt.StrongFocus
    Accessible.name: tile.label + " " + tile.email

    background: Rectangle {
        radius: 12
        color: tile.down ? Theme.selection : (tile.hovered ? Theme.chip : Theme.fieldFill)
        border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
        border.width: tile.visualFocus ? 2 : 1
    }

    contentItem: RowLayout {
        spacing: 12
        Icon {
            name: tile.iconName
            size: 22
            color: Theme.brandBlue
        }
        Text {
            text: tile.label
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Theme.ink
        }
        Text {
            Layout.leftMargin: 6
            Layout.fillWidth: true
            text: tile.email
            font: Theme.bodyMedium
            color: Theme.muted
            elide: Text.ElideRight
        }
        Icon {
            name: "touch_app"
            size: 20
            color: Theme.faint
        }
    }
}
