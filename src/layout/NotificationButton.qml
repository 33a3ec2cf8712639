import QtQuick
import QtQuick.Controls
import Veloma.Theme

// Bell with the unread count.
ToolButton {
    id: button
    objectName: "notificationButton"
    property string badgeText
    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.name: "Notificacoes"
    ToolTip.visible: hovered || visualFocus
    ToolTip.text: "Notificacoes"
    ToolTip.delay: 500

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "notifications_none"
            size: 24
            color: Theme.ink
        }
        // The count sizes the badge: at least a circle, wider for more digits.
        Text {
            objectName: "notificationBadge"
            visible: button.badgeText !== ""
            x: parent.width / 2 + 2
            y: 2
            height: 16
            width: Math.max(16, implicitWidth)
            leftPadding: 4
            rightPadding: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: button.badgeText
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: Theme.badgeFontSize
            font.weight: Font.Bold
            Rectangle {
                anchors.fill: parent
                z: -1
                radius: 8
                color: Theme.red
            }
        }
    }
}
