pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// A trip started offline and still queued on the device: route, plate and driver, its figures and
// "Finalizar".
Rectangle {
    id: root
    objectName: "offlineTripCard"
    property string route
    property string subtitle
    property string badge
    property string startKmText
    property string estimateText
    property string elapsedText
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
                color: Theme.badgeBackground(BadgeLevel.Warning)
                Layout.alignment: Qt.AlignTop
                Icon {
                    anchors.centerIn: parent
                    name: "wifi_off"
                    size: 22
                    color: Theme.badgeText(BadgeLevel.Warning)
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
                level: BadgeLevel.Warning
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
                iconName: "schedule"
                text: root.elapsedText
            }
        }

        AppButton {
            objectName: "finishOffline"
            Layout.fillWidth: true
            kind: "tonal"
            iconName: "flag"
            text: "Finalizar"
            onClicked: root.finishClicked()
        }
    }
}
