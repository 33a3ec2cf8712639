pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// A trip under way on the server: route and plate, its figures, the tracking line and "Finalizar viagem".
Rectangle {
    id: root
    objectName: "onlineTripCard"
    property string route
    property string subtitle
    property string badge
    property string startKmText
    property string estimateText
    property string elapsedText
    property string healthText
    property string healthDetail
    property int healthLevel: BadgeLevel.Neutral
    signal finishClicked()

    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Theme.secondaryContainer
                Layout.alignment: Qt.AlignTop
                Icon {
                    anchors.centerIn: parent
                    name: "route"
                    size: 22
                    color: Theme.brandBlue
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "routeText"
                    Layout.fillWidth: true
                    text: root.route
                    font: Theme.titleMedium
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                }
                Text {
                    Layout.fillWidth: true
                    text: root.subtitle
                    font: Theme.bodyMedium
                    color: Theme.muted
                    elide: Text.ElideRight
                }
            }
            StatusBadge {
                Layout.alignment: Qt.AlignTop
                text: root.badge
                level: BadgeLevel.Info
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            InfoChip {
                iconName: "speed"
                text: root.startKmText
            }
            InfoChip {
                iconName: "straighten"
                text: root.estimateText
            }
            InfoChip {
                visible: root.elapsedText !== ""
                iconName: "schedule"
                text: root.elapsedText
            }
        }

        Rectangle {
            objectName: "trackingLine"
            Layout.fillWidth: true
            implicitHeight: health.implicitHeight + 16
            radius: 8
            color: Theme.badgeBackground(root.healthLevel)
            RowLayout {
                id: health
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                Icon {
                    Layout.alignment: Qt.AlignTop
                    name: root.healthLevel === BadgeLevel.Ok ? "gps_fixed" : "gps_not_fixed"
                    size: 18
                    color: Theme.badgeText(root.healthLevel)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        objectName: "healthText"
                        Layout.fillWidth: true
                        text: root.healthText
                        font: Theme.labelLarge
                        color: Theme.badgeText(root.healthLevel)
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "healthDetail"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.healthDetail
                        font: Theme.bodySmall
                        color: Theme.badgeText(root.healthLevel)
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        AppButton {
            objectName: "finishTrip"
            Layout.fillWidth: true
            iconName: "flag"
            text: "Finalizar viagem"
            onClicked: root.finishClicked()
        }
    }
}
