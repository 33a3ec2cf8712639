pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The notifications as they were when the sheet was opened, in the shared sheet.
AdaptiveSheet {
    id: sheet
    objectName: "notificationsSheet"

    // The shell's copy: roles title, message, read.
    property var notifications: null
    readonly property int count: list.count
    signal markAllReadRequested()
    signal notificationTapped(int index)

    title: "Notificacoes"
    maximumWidth: 640

    EmptyState {
        objectName: "notificationsEmpty"
        width: parent.width
        visible: list.count === 0
        iconName: "notifications_none"
        title: "Nenhuma notificacao"
    }

    ListView {
        id: list
        objectName: "notificationList"
        width: parent.width
        height: contentHeight
        visible: list.count > 0
        interactive: false
        model: sheet.notifications

        delegate: ItemDelegate {
            id: row
            required property string title
            required property string message
            required property bool read
            required property int index
            width: ListView.view.width
            leftPadding: 0
            rightPadding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.title
            onClicked: sheet.notificationTapped(row.index)

            contentItem: RowLayout {
                spacing: 14
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: row.read ? Theme.surfaceContainerHighest : Theme.primaryContainer
                    Icon {
                        anchors.centerIn: parent
                        name: row.read ? "notifications" : "notifications_active"
                        size: 20
                        color: row.read ? Theme.muted : Theme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.title
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: row.read ? Font.Normal : Font.DemiBold
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.message
                        font: Theme.bodyMedium
                        color: Theme.muted
                        wrapMode: Text.WordWrap
                    }
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.line
                visible: row.index < list.count - 1
            }
        }
    }

    footer: [
        AppButton {
            objectName: "markAllRead"
            kind: "tonal"
            iconName: "done_all"
            text: "Marcar lidas"
            Accessible.name: "Marcar lidas"
            onClicked: sheet.markAllReadRequested()
        }
    ]
}
