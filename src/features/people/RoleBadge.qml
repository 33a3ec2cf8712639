import QtQuick
import Veloma.Theme

// A small rounded label: primary container colours, or the given colour on itself at 15 %.
Rectangle {
    id: badge
    property string text
    property color tint: "transparent"
    readonly property bool tinted: badge.tint.a > 0
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 8
    color: badge.tinted ? Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.15) : Theme.primaryContainer
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: badge.tinted ? badge.tint : Theme.onPrimaryContainer
    }
}
