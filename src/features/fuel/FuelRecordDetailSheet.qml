pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fuel

// One fuel record for review: its figures, the two photos, the notice of its status and, while it
// is pending, the two actions. A bottom sheet on narrow windows, a centred dialog from 600 wide.
Popup {
    id: sheet
    objectName: "fuelRecordDetail"
    required property FuelRecordsPageState controller
    // Server base for the photos' relative addresses.
    property string photoBaseUrl
    readonly property var detail: sheet.controller.detail
    readonly property color statusColor: sheet.detail.statusColor ?? Theme.muted

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool centred: sheet.windowWidth >= 600
    // How far the sheet has slid in (0 below the window, 1 in place); a dialog does not slide.
    property real shown: 1

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: sheet.centred ? Math.min(sheet.windowWidth - 48, 560) : sheet.windowWidth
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
        objectName: "detailScroller"
        anchors.fill: parent
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 0
            Accessible.role: Accessible.Dialog
            Accessible.name: "Abastecimento"

            Rectangle { // drag handle
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: Theme.outline
                visible: !sheet.centred
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                Layout.bottomMargin: 16
                spacing: 12
                Text {
                    objectName: "detailTitle"
                    Layout.fillWidth: true
                    text: "Abastecimento"
                    font: Theme.titleLarge
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                }
                StatusChip {
                    objectName: "detailStatus"
                    text: sheet.detail.status ?? ""
                    tint: sheet.statusColor
                }
            }

            Flow {
                objectName: "detailMetrics"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 16
                Repeater {
                    model: sheet.detail.metrics ?? []
                    DetailMetric {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            StatusBadge {
                objectName: "detailWarning"
                Layout.leftMargin: 24
                Layout.topMargin: 16
                visible: (sheet.detail.warning ?? "") !== ""
                text: sheet.detail.warning ?? ""
                level: BadgeLevel.Warning
            }

            ColumnLayout {
                objectName: "nfceKey"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 16
                spacing: 2
                visible: (sheet.detail.nfceKey ?? "") !== ""
                Text {
                    text: "Chave NFC-e"
                    font: Theme.bodySmall
                    color: Theme.muted
                }
                TextEdit {
                    objectName: "nfceKeyValue"
                    Layout.fillWidth: true
                    text: sheet.detail.nfceKey ?? ""
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    font.letterSpacing: 0.4
                    color: Theme.ink
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 24
                Layout.bottomMargin: 8
                text: "Imagens enviadas"
                font: Theme.titleSmall
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }

            ImageLink {
                objectName: "invoiceLink"
                link: sheet.detail.invoice ?? ({})
            }
            ImageLink {
                objectName: "odometerLink"
                Layout.topMargin: 8
                link: sheet.detail.odometer ?? ({})
            }

            Rectangle {
                objectName: "notice"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                implicitHeight: noticeText.implicitHeight + 24
                radius: 12
                color: Qt.rgba(sheet.statusColor.r, sheet.statusColor.g, sheet.statusColor.b, 0.18)
                border.width: 1
                border.color: Qt.rgba(sheet.statusColor.r, sheet.statusColor.g, sheet.statusColor.b, 0.35)
                Text {
                    id: noticeText
                    objectName: "noticeText"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    text: sheet.detail.notice ?? ""
                    font: Theme.bodyMedium
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                }
            }

            AppButton {
                objectName: "markRegistered"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                visible: sheet.detail.pending === true
                iconName: "check"
                text: "Marcar como cadastrado"
                busy: sheet.controller.marking
                enabled: sheet.detail.actionable === true && !sheet.controller.detailBusy
                onClicked: sheet.controller.markRegistered()
            }
            AppButton {
                objectName: "rejectRecord"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 10
                visible: sheet.detail.pending === true
                kind: "outlined"
                iconName: "close"
                text: "Rejeitar abastecimento"
                labelColor: sheet.controller.rejectedColor
                outlineColor: sheet.controller.rejectedColor
                busy: sheet.controller.rejecting
                enabled: sheet.detail.actionable === true && !sheet.controller.detailBusy
                onClicked: sheet.controller.rejectRecord()
            }

            Item { implicitHeight: 24 }
        }
    }

    FullScreenPhoto {
        id: photo
        baseUrl: sheet.photoBaseUrl
    }

    // A photo of the record: "Ver {label}" when it was sent, the empty text otherwise.
    component ImageLink: Item {
        id: imageLink
        property var link: ({})
        readonly property bool hasPhoto: (imageLink.link.reference ?? "") !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        implicitHeight: imageLink.hasPhoto ? button.implicitHeight : emptyBox.implicitHeight

        AppButton {
            id: button
            objectName: "photoButton"
            visible: imageLink.hasPhoto
            width: parent.width
            kind: "outlined"
            iconName: "image"
            text: imageLink.link.buttonText ?? ""
            onClicked: photo.show(imageLink.link.reference, imageLink.link.label)
        }
        Rectangle {
            id: emptyBox
            objectName: "photoMissing"
            visible: !imageLink.hasPhoto
            width: parent.width
            implicitHeight: emptyText.implicitHeight + 24
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.outline
            Text {
                id: emptyText
                objectName: "photoMissingText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                text: imageLink.link.emptyText ?? ""
                font: Theme.bodyMedium
                color: Theme.muted
                wrapMode: Text.WordWrap
            }
        }
    }
}
