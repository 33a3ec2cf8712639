import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// One vehicle by the km left to its maintenance: icon on the status colour, "{plate} — {brand}
// {model}", department, current and next marks, the badge, the km left or late, and "Agendar".
Rectangle {
    id: card
    required property var card
    signal scheduleClicked()

    objectName: "vehicleCard_" + card.card.key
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
            Layout.alignment: Qt.AlignTop
            implicitWidth: 44
            implicitHeight: 44
            radius: 10
            color: Theme.badgeBackground(card.card.level)
            Icon {
                anchors.centerIn: parent
                name: card.card.overdue ? "error" : "build"
                size: 22
                color: Theme.badgeText(card.card.level)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: card.card.title
                elide: Text.ElideRight
                font: Theme.titleSmall
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: card.card.department
                elide: Text.ElideRight
                font: Theme.bodySmall
                color: Theme.muted
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: [card.card.currentKmText, card.card.nextKmText]
                    delegate: Rectangle {
                        id: pill
                        required property string modelData
                        width: pillText.implicitWidth + 16
                        height: pillText.implicitHeight + 6
                        radius: height / 2
                        color: Theme.chip
                        Text {
                            id: pillText
                            anchors.centerIn: parent
                            text: pill.modelData
                            font: Theme.labelSmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4
            StatusBadge {
                Layout.alignment: Qt.AlignRight
                text: card.card.badgeText
                level: card.card.level
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: card.card.remainingText
                font: Theme.labelMedium
                color: Theme.badgeText(card.card.level)
            }
            AppButton {
                objectName: "scheduleButton"
                Layout.alignment: Qt.AlignRight
                kind: "text"
                iconName: "event"
                text: "Agendar"
                Accessible.name: "Agendar revisao de " + card.card.plate
                onClicked: card.scheduleClicked()
            }
        }
    }
}
