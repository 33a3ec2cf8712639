import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One station of the list: pump icon (green when active), name, "{brand}  |  CNPJ: {cnpj}", and an
// edit button for an active station or the "Inativo" chip for an inactive one.
ItemDelegate {
    id: card
    required property string key
    required property string name
    required property string infoLine
    required property bool active
    // Whether the edit button is offered (an active station the server can update).
    property bool editable: card.active
    signal editClicked()

    objectName: "stationCard_" + card.key
    implicitHeight: Math.max(76, implicitContentHeight + topPadding + bottomPadding)
    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 8
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.name

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.selection : (card.hovered ? Theme.fieldFill : Theme.surface)
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            objectName: "pumpIcon"
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: card.active ? Theme.tertiaryContainer : Theme.surfaceContainerHigh
            Icon {
                anchors.centerIn: parent
                name: "local_gas_station"
                size: 22
                color: card.active ? Theme.green : Theme.faint
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: card.name
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: card.active ? Theme.ink : Theme.muted
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: card.infoLine
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
        }

        ToolButton {
            objectName: "editButton"
            visible: card.editable
            implicitWidth: 44
            implicitHeight: 44
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Editar " + card.name
            ToolTip.text: "Editar"
            ToolTip.visible: hovered
            contentItem: Icon {
                name: "edit"
                size: 20
                color: Theme.brightBlue
            }
            onClicked: card.editClicked()
        }

        StatusBadge {
            objectName: "inactiveChip"
            visible: !card.active
            Layout.rightMargin: 8
            text: "Inativo"
            level: BadgeLevel.Neutral
        }
    }
}
