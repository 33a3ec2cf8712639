import QtQuick
import Veloma.Theme
import Veloma.Map

// A pin of the route page: its label in a small coloured box above the icon, centred on a point.
MapAnchor {
    id: pin
    property string label
    property string iconName
    property color tint

    width: 70
    height: 70

    Column {
        anchors.centerIn: parent
        spacing: 0
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: caption.implicitWidth + 12
            height: caption.implicitHeight + 4
            radius: 4
            color: pin.tint
            Text {
                id: caption
                anchors.centerIn: parent
                text: pin.label
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.bold: true
                color: "white"
            }
        }
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: pin.iconName
            size: 30
            color: pin.tint
        }
    }
}
