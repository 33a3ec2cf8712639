pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// Every field of one station: a bottom sheet on narrow windows, a centred dialog from 600 wide.
// details: the page state's map (name, statusText, active, editable, fields, prices).
Popup {
    id: sheet
    objectName: "stationDetails"
    property var details: ({})
    signal editRequested(string key)

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool centred: sheet.windowWidth >= 600
    // How far the sheet has slid in (0 below the window, 1 in place); a dialog does not slide.
    property real shown: 1

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: sheet.centred ? Math.min(sheet.windowWidth - 48, 520) : sheet.windowWidth
    height: Math.min(content.implicitHeight, sheet.windowHeight * (sheet.centred ? 0.9 : 0.85))
    x: (sheet.windowWidth - sheet.width) / 2
    y: sheet.centred ? (sheet.windowHeight - sheet.height) / 2 : sheet.windowHeight - sheet.shown * sheet.height
    padding: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: sheet.centred ? 0 : 1; to: 1; duration: 150 }
        NumberAnimation { property: "shown"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: sheet.centred ? 0 : 1; duration: 120 }
        NumberAnimation { property: "shown"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: sheet.centred ? Theme.dialogRadius : Theme.sheetRadius
        color: Theme.surface
        Rectangle { // square off the bottom corners of the sheet
            visible: !sheet.centred
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Theme.sheetRadius
            color: Theme.surface
        }
    }

    Flickable {
        id: scroller
        objectName: "detailsScroller"
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 0
            Accessible.role: Accessible.Dialog
            Accessible.name: sheet.details.name ?? ""

            Rectangle { // drag handle
                visible: !sheet.centred
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: Theme.outline
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                Layout.bottomMargin: 16
                spacing: 14
                Rectangle {
                    implicitWidth: 48
                    implicitHeight: 48
                    radius: 24
                    color: sheet.details.active ? Theme.tertiaryContainer : Theme.surfaceContainerHigh
                    Icon {
                        anchors.centerIn: parent
                        name: "local_gas_station"
                        size: 24
                        color: sheet.details.active ? Theme.green : Theme.faint
                    }
                }
                Text {
                    objectName: "detailsName"
                    Layout.fillWidth: true
                    text: sheet.details.name ?? ""
                    font: Theme.titleLarge
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.Heading
                }
                StatusBadge {
                    text: sheet.details.statusText ?? ""
                    level: sheet.details.active ? BadgeLevel.Ok : BadgeLevel.Neutral
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

            Repeater {
                model: sheet.details.fields ?? []
                DetailRow {}
            }

            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.topMargin: 20
                Layout.bottomMargin: 4
                text: "Precos de referencia"
                font: Theme.titleSmall
                color: Theme.ink
            }
            Repeater {
                model: sheet.details.prices ?? []
                DetailRow {}
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "closeDetails"
                    kind: "text"
                    text: "Fechar"
                    onClicked: sheet.close()
                }
                AppButton {
                    objectName: "editDetails"
                    visible: sheet.details.editable === true
                    iconName: "edit"
                    text: "Editar"
                    onClicked: sheet.editRequested(sheet.details.key)
                }
            }
        }
    }

    component DetailRow: RowLayout {
        id: detailRow
        required property var modelData
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 10
        spacing: 16
        Text {
            Layout.preferredWidth: 96
            Layout.alignment: Qt.AlignTop
            text: detailRow.modelData.label
            font: Theme.bodyMedium
            color: Theme.muted
        }
        Text {
            Layout.fillWidth: true
            text: detailRow.modelData.value
            font: Theme.bodyLarge
            color: Theme.ink
            wrapMode: Text.WordWrap
        }
    }
}
