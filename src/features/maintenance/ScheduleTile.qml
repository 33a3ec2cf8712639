import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One pending schedule: service, "Recorrente", "{plate} • {date} • R$ {cost}", its date reminder, and
// the buttons completing or cancelling it.
Rectangle {
    id: tile
    required property var tile
    signal completeClicked()
    signal cancelClicked()

    objectName: "scheduleTile_" + tile.tile.key
    implicitHeight: content.implicitHeight + 24
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: Theme.line

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: tile.tile.recurring ? "loop" : "event"
                size: 20
                color: Theme.onPrimaryContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    text: tile.tile.title
                    font: Theme.titleSmall
                    color: Theme.ink
                }
                StatusBadge {
                    visible: tile.tile.recurring
                    text: "Recorrente"
                    level: BadgeLevel.Info
                }
                StatusBadge {
                    objectName: "reminderBadge"
                    visible: tile.tile.reminderText !== ""
                    text: tile.tile.reminderText
                    level: tile.tile.reminderLevel
                }
            }
            Text {
                Layout.fillWidth: true
                text: tile.tile.infoLine
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.muted
            }
            Text {
                Layout.fillWidth: true
                visible: tile.tile.workshop !== ""
                text: tile.tile.workshop
                elide: Text.ElideRight
                font: Theme.bodySmall
                color: Theme.muted
            }
        }

        RoundButton {
            objectName: "completeButton"
            flat: true
            Accessible.name: "Concluir revisao"
            ToolTip.visible: hovered
            ToolTip.text: "Concluir revisao"
            contentItem: Icon { name: "check_circle"; size: 24; color: Theme.green }
            onClicked: tile.completeClicked()
        }
        RoundButton {
            objectName: "cancelScheduleButton"
            flat: true
            Accessible.name: "Cancelar"
            ToolTip.visible: hovered
            ToolTip.text: "Cancelar revisao"
            contentItem: Icon { name: "cancel"; size: 24; color: Theme.red }
            onClicked: tile.cancelClicked()
        }
    }
}
