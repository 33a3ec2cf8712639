pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Admin

// "Registro de Atividades": who did what in the system, newest first, read a page at a time as the
// list scrolls; pulling the list down reads it again from the top.
ListPageFrame {
    id: page
    objectName: "auditLogPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Registro de Atividades"
    status: pageState.status
    emptyIcon: "security"

    AuditLogPageState {
        id: pageState
        store: page.store
    }

    ListView {
        id: list
        objectName: "auditList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 16
        spacing: 8
        clip: true
        model: pageState.entries
        onDragEnded: if (list.contentY < list.originY - 72) pageState.refresh()

        header: Item {
            width: list.width - list.leftMargin - list.rightMargin
            height: list.contentY < list.originY - 8 ? 32 : 0
            Text {
                anchors.centerIn: parent
                visible: parent.height > 0
                text: list.contentY < list.originY - 72 ? "Solte para atualizar" : "Puxe para atualizar"
                font: Theme.bodySmall
                color: Theme.muted
            }
        }
        footer: Item {
            width: list.width - list.leftMargin - list.rightMargin
            height: pageState.hasMore ? 48 : 8
            BusyIndicator {
                objectName: "loadingMore"
                anchors.centerIn: parent
                width: 28
                height: 28
                running: pageState.loading && list.count > 0
                visible: running
            }
            AppButton {
                objectName: "retryMore"
                anchors.centerIn: parent
                kind: "text"
                text: "Tentar novamente"
                visible: pageState.failed && list.count > 0 && !pageState.loading
                onClicked: pageState.retry()
            }
        }

        delegate: Rectangle {
            id: card
            required property string title
            required property string detail
            required property string dateText
            required property string iconName
            required property int level
            required property string entityChip
            width: ListView.view.width - list.leftMargin - list.rightMargin
            implicitHeight: row.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line

            RowLayout {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.badgeBackground(card.level)
                    Icon {
                        anchors.centerIn: parent
                        name: card.iconName
                        size: 20
                        color: Theme.badgeText(card.level)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: card.title
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: card.detail !== ""
                        text: card.detail
                        font: Theme.bodyMedium
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.dateText
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }
                StatusChip {
                    visible: card.entityChip !== ""
                    text: card.entityChip
                }
            }
        }
    }
}
