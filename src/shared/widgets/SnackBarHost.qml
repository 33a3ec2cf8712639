import QtQuick
import Veloma.Theme
import Veloma.Widgets

// Shows the messages sent with SnackBar.show(...) from anywhere in its window, floating above the
// content near the bottom edge. Put one in the window, above everything else.
Item {
    id: host
    property alias queue: queue
    anchors.fill: parent
    z: 1000

    SnackBarQueue {
        id: queue
        window: host.Window.window
    }

    Rectangle {
        id: bar
        readonly property bool shown: queue.showing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shown ? 24 : -height
        width: Math.min(host.width - 32, 560)
        height: Math.max(48, row.implicitHeight + 20)
        radius: Theme.snackBarRadius
        color: "#1E2B3C"
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: queue.text

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8
            Text {
                width: row.width - (action.visible ? action.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: queue.text
                color: Theme.white
                font: Theme.bodyMedium
                wrapMode: Text.WordWrap
            }
            AppButton {
                id: action
                kind: "text"
                visible: queue.actionLabel !== ""
                text: queue.actionLabel
                labelColor: "#9CC3FF"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: queue.triggerAction()
            }
        }
    }
}
