import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One reservation: the calendar square, the title, the vehicle (and, for administrators, the
// driver), the period, the status badge and the actions the page's side may take on it.
// The model's roles: `card` (the page state's cardOf) and `busy` (an action under way).
ItemDelegate {
    id: tile
    required property string key
    required property var card
    required property bool busy
    readonly property bool wide: tile.width >= 560
    readonly property bool hasActions: tile.card.canApprove === true || tile.card.canCancel === true
    signal approveClicked()
    signal cancelClicked()

    objectName: "reservationCard_" + tile.key
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 14
    bottomPadding: 14
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ListItem
    Accessible.name: (tile.card.title ?? "") + ", " + (tile.card.statusText ?? "")

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
    }

    contentItem: ColumnLayout {
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 42
                implicitHeight: 42
                radius: 12
                color: Theme.primaryContainer
                Icon {
                    anchors.centerIn: parent
                    name: "calendar_month"
                    size: 22
                    color: Theme.brandBlue
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    objectName: "reservationTitle"
                    Layout.fillWidth: true
                    text: tile.card.title ?? ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: tile.card.vehicleLine ?? ""
                    font: Theme.bodyMedium
                    color: Theme.muted
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: tile.card.driver ?? ""
                    font: Theme.bodyMedium
                    color: Theme.muted
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Icon {
                        name: "schedule"
                        size: 14
                        color: Theme.muted
                    }
                    Text {
                        objectName: "reservationPeriod"
                        Layout.fillWidth: true
                        text: tile.card.period ?? ""
                        font: Theme.bodySmall
                        color: Theme.muted
                        elide: Text.ElideRight
                    }
                }
            }

            StatusBadge {
                objectName: "reservationStatus"
                Layout.alignment: Qt.AlignTop
                text: tile.card.statusText ?? ""
                level: tile.card.level ?? BadgeLevel.Warning
            }
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 56
            visible: tile.hasActions
            spacing: 8
            AppButton {
                objectName: "approveButton"
                visible: tile.card.canApprove === true
                kind: "tonal"
                iconName: "check"
                text: "Aprovar"
                implicitHeight: 38
                enabled: !tile.busy
                busy: tile.busy
                Accessible.name: "Aprovar " + (tile.card.title ?? "")
                onClicked: tile.approveClicked()
            }
            AppButton {
                objectName: "cancelReservationButton"
                visible: tile.card.canCancel === true
                kind: "outlined"
                iconName: "close"
                text: "Cancelar reserva"
                implicitHeight: 38
                enabled: !tile.busy
                Accessible.name: "Cancelar reserva " + (tile.card.title ?? "")
                onClicked: tile.cancelClicked()
            }
        }
    }
}
