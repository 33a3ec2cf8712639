import QtQuick
import Veloma.Theme
import Veloma.Widgets

// A status text in a rounded label coloured by its BadgeLevel.
Rectangle {
    id: root
    property string text
    property int level: BadgeLevel.Neutral

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: 8
    color: Theme.badgeBackground(root.level)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.badgeText(root.level)
    }
}
