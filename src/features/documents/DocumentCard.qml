import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One document: its icon, the type, "{plate} • {note}", and at the right the expiry badge above
// the expiry date. The model's role `card` is the page state's cardOf.
ItemDelegate {
    id: tile
    required property string key
    required property var card
    readonly property int level: tile.card.level ?? BadgeLevel.Neutral

    objectName: "documentCard_" + tile.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: (tile.card.title ?? "") + ", " + (tile.card.vehicleLine ?? "") + ", " + (tile.card.expiry ?? "")

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 12
            color: Theme.badgeBackground(tile.level)
            Icon {
                anchors.centerIn: parent
                name: tile.card.icon ?? "description"
                size: 22
                color: Theme.badgeText(tile.level)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "documentTitle"
                Layout.fillWidth: true
                text: tile.card.title ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: tile.card.vehicleLine ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            spacing: 4
            StatusBadge {
                objectName: "expiryBadge"
                Layout.alignment: Qt.AlignRight
                text: tile.card.badge ?? ""
                level: tile.level
            }
            Text {
                objectName: "expiryText"
                Layout.alignment: Qt.AlignRight
                text: tile.card.expiry ?? ""
                font: Theme.bodySmall
                color: Theme.muted
            }
        }
    }
}
