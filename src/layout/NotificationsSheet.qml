pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// Bottom sheet with the notifications as they were when it was opened.
Drawer {
    id: sheet
    objectName: "notificationsSheet"

    property var notifications: []
    signal markAllReadRequested()
    signal notificationTapped(int index)

    edge: Qt.BottomEdge
    dragMargin: 0 // opened by the bell only, never by a swipe from the screen's edge
    width: parent ? parent.width : 400
    height: Math.min(parent ? parent.height * 0.75 : 600, content.implicitHeight + 24)
    modal: true

    background: Rectangle {
        color: Theme.white
        radius: Theme.sheetRadius
        Rectangle { // square off the bottom corners
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Theme.sheetRadius
            color: Theme.white
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: "Notificacoes"

        Rectangle { // drag handle
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: Theme.outline
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                Layout.fillWidth: true
                text: "Notificacoes"
                font: Theme.titleLarge
                color: Theme.ink
            }
            AppButton {
                objectName: "markAllRead"
                kind: "tonal"
                iconName: "done_all"
                text: "Marcar lidas"
                Accessible.name: "Marcar lidas"
                onClicked: sheet.markAllReadRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 32
            Layout.bottomMargin: 40
            visible: sheet.notifications.length === 0
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "notifications_none"
                size: 56
                color: Theme.faint
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Nenhuma notificacao"
                font: Theme.bodyLarge
                color: Theme.muted
            }
        }

        ListView {
            id: list
            objectName: "notificationList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            visible: sheet.notifications.length > 0
            clip: true
            model: sheet.notifications
            boundsBehavior: Flickable.StopAtBounds

            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                width: ListView.view.width
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.title
                onClicked: sheet.notificationTapped(index)

                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: row.modelData.read ? Theme.surfaceContainerHighest : Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            name: row.modelData.read ? "notifications" : "notifications_active"
                            size: 20
                            color: row.modelData.read ? Theme.muted : Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            font.weight: row.modelData.read ? Font.Normal : Font.DemiBold
                            color: Theme.ink
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.message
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
                    visible: row.index < sheet.notifications.length - 1
                }
            }
        }
    }
}
