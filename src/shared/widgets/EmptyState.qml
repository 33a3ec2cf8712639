import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// The placeholder of an empty list: icon in a soft circle, title, message and, only when both an
// action label and an action callback are given, a button running the callback.
Item {
    id: root
    property string iconName: "inbox"
    property string title
    property string message
    property string actionLabel
    property var action: null
    property string actionIcon: "add"
    readonly property bool hasAction: root.actionLabel !== "" && typeof root.action === "function"

    implicitWidth: column.implicitWidth + 96
    implicitHeight: column.implicitHeight + 96

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 96)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 80
            height: 80
            radius: 40
            color: Qt.rgba(Theme.primaryContainer.r, Theme.primaryContainer.g, Theme.primaryContainer.b, 0.3)
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 40
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
            }
        }
        Text {
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: root.title
            visible: root.title !== ""
            font: Theme.titleMedium
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.topMargin: 8
            Layout.fillWidth: true
            text: root.message
            visible: root.message !== ""
            font: Theme.bodyMedium
            color: Theme.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        AppButton {
            objectName: "emptyStateAction"
            Layout.topMargin: 20
            Layout.alignment: Qt.AlignHCenter
            visible: root.hasAction
            kind: "tonal"
            iconName: root.actionIcon
            text: root.actionLabel
            onClicked: {
                const run = root.action
                run()
            }
        }
    }
}
