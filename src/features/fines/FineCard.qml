import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One fine: the status square (a check when paid, a warning while open), the infraction, the
// vehicle and driver, the place, the amount and the date, and "Marcar paga" on an open fine.
// The model's roles: `card` (the page state's cardOf) and `busy` (being marked paid).
ItemDelegate {
    id: tile
    required property string key
    required property var card
    required property bool busy
    readonly property bool wide: tile.width >= 560
    readonly property int level: tile.card.level ?? BadgeLevel.Neutral
    signal markPaidClicked()

    objectName: "fineCard_" + tile.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: (tile.card.title ?? "") + ", " + (tile.card.amount ?? "") + ", " + (tile.card.statusText ?? "")

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: GridLayout {
        columns: tile.wide ? 3 : 2
        columnSpacing: 14
        rowSpacing: 10

        Rectangle {
            objectName: "statusSquare"
            Layout.row: 0
            Layout.column: 0
            Layout.alignment: Qt.AlignTop
            implicitWidth: 44
            implicitHeight: 44
            radius: 12
            color: Theme.badgeBackground(tile.level)
            Icon {
                anchors.centerIn: parent
                name: tile.card.icon ?? ""
                size: 24
                color: Theme.badgeText(tile.level)
            }
        }

        ColumnLayout {
            Layout.row: 0
            Layout.column: 1
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "fineTitle"
                Layout.fillWidth: true
                text: tile.card.title ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "fineVehicle"
                Layout.fillWidth: true
                text: tile.card.vehicleLine ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "fineLocation"
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.card.location ?? ""
                font: Theme.bodySmall
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 8
                visible: !tile.wide
                Text {
                    text: tile.card.amount ?? ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.ink
                }
                Text {
                    text: tile.card.date ?? ""
                    font: Theme.bodyMedium
                    color: Theme.muted
                }
                StatusBadge {
                    text: tile.card.statusText ?? ""
                    level: tile.level
                }
            }
        }

        ColumnLayout {
            Layout.row: 0
            Layout.column: 2
            visible: tile.wide
            spacing: 4
            Text {
                objectName: "fineAmount"
                Layout.alignment: Qt.AlignRight
                text: tile.card.amount ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Theme.ink
            }
            Text {
                objectName: "fineDate"
                Layout.alignment: Qt.AlignRight
                text: tile.card.date ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
            }
            StatusBadge {
                Layout.alignment: Qt.AlignRight
                visible: tile.card.canMarkPaid !== true
                text: tile.card.statusText ?? ""
                level: tile.level
            }
            AppButton {
                objectName: "markPaidButton"
                Layout.alignment: Qt.AlignRight
                visible: tile.card.canMarkPaid === true
                kind: "tonal"
                iconName: "check"
                text: "Marcar paga"
                implicitHeight: 36
                busy: tile.busy
                Accessible.name: "Marcar paga: " + (tile.card.title ?? "")
                onClicked: tile.markPaidClicked()
            }
        }

        AppButton {
            objectName: "markPaidButtonNarrow"
            Layout.row: 1
            Layout.column: 1
            Layout.alignment: Qt.AlignLeft
            visible: !tile.wide && tile.card.canMarkPaid === true
            kind: "tonal"
            iconName: "check"
            text: "Marcar paga"
            implicitHeight: 40
            busy: tile.busy
            Accessible.name: "Marcar paga: " + (tile.card.title ?? "")
            onClicked: tile.markPaidClicked()
        }
    }
}
