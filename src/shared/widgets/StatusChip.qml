import QtQuick
import Veloma.Theme

// A status in bold type of its colour on a tint of it.
Rectangle {
    id: root
    property string text
    property color tint: Theme.muted

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: 8
    color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.18)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Bold
        color: root.tint
    }
}
