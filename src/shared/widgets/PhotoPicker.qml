import QtQuick
import Veloma.Theme

// A photo slot of a form: a tappable box with a camera icon and the label; a check appears once a
// photo is chosen. `tapped` runs the page's picker.
Rectangle {
    id: root
    property string label
    property bool required: false
    property bool hasPhoto: false
    signal tapped()

    implicitWidth: 160
    implicitHeight: 120
    radius: 12
    color: Theme.surfaceContainerLowest
    border.width: root.activeFocus ? 3 : 2
    border.color: root.required ? Theme.error : Theme.outline
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    Column {
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "photo_camera"
            size: 32
            color: root.hasPhoto ? Theme.primary : Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.5)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 16)
            text: root.label
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: root.required ? Font.Bold : Font.Medium
            color: root.hasPhoto ? Theme.primary : Theme.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.hasPhoto
            name: "check_circle"
            size: 18
            color: Theme.primary
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
