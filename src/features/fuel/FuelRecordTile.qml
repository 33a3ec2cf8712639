import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One fuel record of the review list: the status square, "{plate} - {driver}", the figures, the
// status chip (and the tank warning when flagged) and, for a pending record, "Cadastrar".
// The model's roles: `card` (the page state's tileOf: title, figures, status, level, icon,
// actionable, warning) and `busy` (an action on this record is under way).
ItemDelegate {
    id: tile
    required property string key
    required property var card
    required property bool busy
    readonly property bool wide: tile.width >= 560
    readonly property int level: tile.card.level ?? BadgeLevel.Neutral
    signal registerClicked()

    objectName: "fuelRecordTile_" + tile.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tile.card.title ?? ""

    background: Rectangle {
        radius: Theme.cardRadius
        color: tile.down ? Theme.selection : (tile.hovered ? Theme.fieldFill : Theme.surface)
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
            spacing: 4
            Text {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.card.title ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                objectName: "tileFigures"
                Layout.fillWidth: true
                text: tile.card.figures ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 6
                StatusBadge {
                    objectName: "tileStatus"
                    text: tile.card.status ?? ""
                    level: tile.level
                }
                StatusBadge {
                    objectName: "tileWarning"
                    visible: (tile.card.warning ?? "") !== ""
                    text: tile.card.warning ?? ""
                    level: BadgeLevel.Warning
                }
            }
        }

        AppButton {
            objectName: "registerButton"
            Layout.row: tile.wide ? 0 : 1
            Layout.column: tile.wide ? 2 : 1
            Layout.alignment: tile.wide ? Qt.AlignVCenter : Qt.AlignLeft
            visible: tile.card.actionable === true
            kind: "tonal"
            iconName: "check"
            text: "Cadastrar"
            implicitHeight: 40
            busy: tile.busy
            onClicked: tile.registerClicked()
        }
    }
}
