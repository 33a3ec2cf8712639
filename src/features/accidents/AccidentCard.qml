import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One accident: a red warning with victims (on a light red card), an orange crash sign otherwise;
// the place, the vehicle, the driver, the moment and the police report chip.
// The model's role `card` is the page state's cardOf.
ItemDelegate {
    id: tile
    required property string key
    required property var card
    readonly property int level: tile.card.level ?? BadgeLevel.Warning

    objectName: "accidentCard_" + tile.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: (tile.card.title ?? "") + ", " + (tile.card.date ?? "")

    background: Rectangle {
        radius: Theme.cardRadius
        color: tile.card.victims === true ? Theme.badgeBackground(BadgeLevel.Danger) : Theme.surface
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            color: tile.card.victims === true ? Theme.surface : Theme.badgeBackground(tile.level)
            Icon {
                anchors.centerIn: parent
                name: tile.card.icon ?? "car_crash"
                size: 22
                color: Theme.badgeText(tile.level)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "accidentTitle"
                Layout.fillWidth: true
                text: tile.card.title ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.card.vehicleLine ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "accidentDriver"
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.card.driverLine ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: tile.card.date ?? ""
                font: Theme.bodySmall
                color: Theme.muted
            }
        }

        StatusBadge {
            objectName: "reportChip"
            Layout.alignment: Qt.AlignTop
            visible: (tile.card.report ?? "") !== ""
            text: tile.card.report ?? ""
            level: BadgeLevel.Neutral
        }
    }
}
