import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One vehicle in the grid: photo across the card, plate, name, department, maintenance bar, km and
// status. Status changes are offered in the list only.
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

    objectName: "vehicleGridCard_" + card.plate
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.plate

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.selection : (card.hovered ? Theme.fieldFill : Theme.surface)
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: ColumnLayout {
        spacing: 3
        VehicleThumbnail {
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            source: card.photoSource
            plate: card.plate
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 10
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
            Item { Layout.fillHeight: true }
            MaintenanceBar {
                Layout.fillWidth: true
                barHeight: 4
                figures: card.figures
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: card.figures.kmText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: card.figures.overdue ? Theme.error : Theme.ink
                    elide: Text.ElideRight
                }
                StatusBadge {
                    text: card.status
                    level: card.figures.badgeLevel
                }
            }
        }
    }
}
