import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One trip of the administrators' list: the state square, "{plate} - {driver}", the route, the
// times, the state chip and, when the odometer and the recorded route disagree, the warning chip.
// The model's role `card` is the page state's cardOf.
ItemDelegate {
    id: tripCard
    required property string key
    required property var card
    readonly property int level: tripCard.card.level ?? BadgeLevel.Neutral

    objectName: "adminTripCard_" + tripCard.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tripCard.card.title ?? ""

    background: Rectangle {
        radius: Theme.cardRadius
        color: tripCard.down ? Theme.selection : (tripCard.hovered ? Theme.fieldFill : Theme.surface)
        border.width: tripCard.visualFocus ? 2 : 1
        border.color: tripCard.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            objectName: "stateSquare"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 44
            implicitHeight: 44
            radius: 12
            color: Theme.badgeBackground(tripCard.level)
            Icon {
                anchors.centerIn: parent
                name: tripCard.card.icon ?? ""
                size: 24
                color: Theme.badgeText(tripCard.level)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "cardTitle"
                Layout.fillWidth: true
                text: tripCard.card.title ?? ""
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.ink
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardRoute"
                Layout.fillWidth: true
                text: tripCard.card.route ?? ""
                font: Theme.bodyMedium
                color: Theme.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardTimes"
                Layout.fillWidth: true
                text: tripCard.card.times ?? ""
                font: Theme.bodySmall
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 6
                StatusBadge {
                    objectName: "cardStatus"
                    text: tripCard.card.status ?? ""
                    level: tripCard.level
                }
                StatusBadge {
                    objectName: "cardWarning"
                    visible: (tripCard.card.warning ?? "") !== ""
                    text: tripCard.card.warning ?? ""
                    level: BadgeLevel.Danger
                }
            }
        }
    }
}
