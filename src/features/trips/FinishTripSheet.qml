pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Trips

// The finishing sheet of a trip in progress, online (with the odometer photo hint and the registered
// km) or offline: a bottom sheet on narrow windows, a centred dialog from 600 wide.
Popup {
    id: sheet
    objectName: "finishSheet"
    required property TripFinishForm form
    signal finishRequested()

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool centred: sheet.windowWidth >= 600
    // How far the sheet has slid in (0 below the window, 1 in place); a dialog does not slide.
    property real shown: 1

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: sheet.form.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: sheet.centred ? Math.min(sheet.windowWidth - 48, 520) : sheet.windowWidth
    // On phones the window itself shrinks above the on-screen keyboard, and the sheet with it.
    height: Math.min(content.implicitHeight, sheet.windowHeight * 0.9)
    x: (sheet.windowWidth - sheet.width) / 2
    y: sheet.centred ? (sheet.windowHeight - sheet.height) / 2
                     : sheet.windowHeight - sheet.shown * sheet.height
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
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 12
            Accessible.role: Accessible.Dialog
            Accessible.name: sheet.form.title

            Rectangle { // drag handle
                visible: !sheet.centred
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: Theme.outline
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                Layout.topMargin: sheet.centred ? 24 : 8
                spacing: 12

                Text {
                    objectName: "finishTitle"
                    Layout.fillWidth: true
                    text: sheet.form.title
                    font: Theme.titleLarge
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "finishRoute"
                    Layout.fillWidth: true
                    text: sheet.form.routeText
                    font: Theme.bodyLarge
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "finishStartKm"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: sheet.form.startKmLine
                    font: Theme.bodyMedium
                    color: Theme.muted
                    wrapMode: Text.WordWrap
                }
                AppTextField {
                    objectName: "endKmField"
                    Layout.fillWidth: true
                    label: "Km final do odometro"
                    iconName: "speed"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: sheet.form.endKmText
                    onTextChanged: sheet.form.endKmText = text
                }
                Text {
                    objectName: "photoHint"
                    Layout.fillWidth: true
                    visible: !sheet.form.offline
                    text: "Tire a foto do odometro antes de finalizar."
                    font: Theme.bodySmall
                    color: Theme.muted
                    wrapMode: Text.WordWrap
                }
                AppTextField {
                    objectName: "observationsField"
                    Layout.fillWidth: true
                    label: "Observacoes (opcional)"
                    iconName: "notes"
                    text: sheet.form.observationsText
                    onTextChanged: sheet.form.observationsText = text
                }

                Rectangle {
                    objectName: "finishError"
                    visible: sheet.form.errorText !== ""
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 10
                    color: Theme.errorContainer
                    border.color: Theme.red
                    border.width: 1
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: sheet.form.errorText
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        Icon {
                            name: "error_outline"
                            size: 20
                            color: Theme.red
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            objectName: "finishErrorText"
                            Layout.fillWidth: true
                            text: sheet.form.errorText
                            color: Theme.onErrorContainer
                            font: Theme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                AppButton {
                    objectName: "finishButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    iconName: "flag"
                    text: sheet.form.buttonText
                    busy: sheet.form.busy
                    onClicked: sheet.finishRequested()
                }
            }
        }
    }
}
