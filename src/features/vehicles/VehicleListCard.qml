import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One vehicle in the list: photo, plate, name, department, maintenance bar and km line, status badge
// and, for administrators, the menu with "Editar", "Corrigir km" and "Desativar"/"Reativar".
ItemDelegate {
    id: card
    required property string key
    required property string plate
    required property string fullName
    required property string department
    required property string status
    // The state's figures of this vehicle (VehiclesPageState.cardOf) and its photo's address.
    required property var figures
    required property string photoSource
    property bool readOnly: false
    signal editClicked()
    signal statusChangeClicked()
    signal kmCorrectionClicked()

    objectName: "vehicleCard_" + card.plate
    padding: 10
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.plate

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.selection : (card.hovered ? Theme.fieldFill : Theme.surface)
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.brightBlue : Theme.line
    }

    Menu {
        id: menu
        MenuItem {
            text: "Editar"
            onTriggered: card.editClicked()
        }
        MenuItem {
            objectName: "correctKmItem"
            text: "Corrigir km"
            onTriggered: card.kmCorrectionClicked()
        }
        MenuItem {
            text: card.figures.statusAction
            onTriggered: card.statusChangeClicked()
        }
    }

    contentItem: RowLayout {
        spacing: 12

        VehicleThumbnail {
            Layout.preferredWidth: 72
            Layout.preferredHeight: 54
            Layout.alignment: Qt.AlignTop
            source: card.photoSource
            plate: card.plate
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: card.plate
                font: Theme.titleSmall
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: card.fullName
                font: Theme.bodyMedium
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: card.department
                font: Theme.bodySmall
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MaintenanceBar {
                Layout.fillWidth: true
                Layout.topMargin: 4
                barHeight: 5
                figures: card.figures
            }
            Text {
                objectName: "kmLine"
                Layout.fillWidth: true
                text: card.figures.kmLine
                font: Theme.bodySmall
                color: card.figures.overdue ? Theme.error : Theme.muted
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4
            StatusBadge {
                Layout.alignment: Qt.AlignRight
                text: card.status
                level: card.figures.badgeLevel
            }
            ToolButton {
                objectName: "cardMenu"
                Layout.alignment: Qt.AlignRight
                visible: !card.readOnly
                Accessible.name: "Acoes de " + card.plate
                contentItem: Icon { name: "more_vert"; size: 20; color: Theme.muted }
                onClicked: menu.popup()
            }
        }
    }
}
