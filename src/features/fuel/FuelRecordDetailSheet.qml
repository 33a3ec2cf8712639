pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fuel

// One fuel record for review in the shared sheet: its figures, the two photos, the notice of its
// status and, while it is pending, the two actions.
AdaptiveSheet {
    id: sheet
    objectName: "fuelRecordDetail"
    required property FuelRecordsPageState controller
    readonly property var detail: sheet.controller.detail
    readonly property int level: sheet.detail.level ?? BadgeLevel.Neutral

    maximumWidth: 560
    accessibleName: "Abastecimento"

    RowLayout {
        width: parent.width
        spacing: 12
        Text {
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: "Abastecimento"
            font: Theme.titleLarge
            color: Theme.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        StatusBadge {
            objectName: "detailStatus"
            text: sheet.detail.status ?? ""
            level: sheet.level
        }
    }

    Flow {
        objectName: "detailMetrics"
        width: parent.width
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
        visible: (sheet.detail.warning ?? "") !== ""
        text: sheet.detail.warning ?? ""
        level: BadgeLevel.Warning
    }

    Column {
        objectName: "nfceKey"
        width: parent.width
        spacing: 2
        visible: (sheet.detail.nfceKey ?? "") !== ""
        Text {
            text: "Chave NFC-e"
            font: Theme.bodySmall
            color: Theme.muted
        }
        TextEdit {
            objectName: "nfceKeyValue"
            width: parent.width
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
        width: parent.width
        topPadding: 12
        text: "Imagens enviadas"
        font: Theme.titleSmall
        color: Theme.ink
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ImageLink {
        objectName: "invoiceLink"
        link: sheet.detail.invoice ?? ({})
    }
    ImageLink {
        objectName: "odometerLink"
        link: sheet.detail.odometer ?? ({})
    }

    Rectangle {
        objectName: "notice"
        width: parent.width
        implicitHeight: noticeText.implicitHeight + 24
        radius: 12
        color: Theme.badgeBackground(sheet.level)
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
        width: parent.width
        visible: sheet.detail.pending === true
        iconName: "check"
        text: "Marcar como cadastrado"
        busy: sheet.controller.marking
        enabled: sheet.detail.actionable === true && !sheet.controller.detailBusy
        onClicked: sheet.controller.markRegistered()
    }
    AppButton {
        objectName: "rejectRecord"
        width: parent.width
        visible: sheet.detail.pending === true
        kind: "outlined"
        iconName: "close"
        text: "Rejeitar abastecimento"
        labelColor: Theme.badgeText(sheet.controller.rejectedLevel)
        outlineColor: Theme.badgeText(sheet.controller.rejectedLevel)
        busy: sheet.controller.rejecting
        enabled: sheet.detail.actionable === true && !sheet.controller.detailBusy
        onClicked: sheet.controller.rejectRecord()
    }

    FullScreenPhoto {
        id: photo
    }

    // A photo of the record: "Ver {label}" when it was sent, the empty text otherwise.
    component ImageLink: Item {
        id: imageLink
        property var link: ({})
        readonly property bool hasPhoto: (imageLink.link.reference ?? "") !== ""
        width: parent ? parent.width : 0
        implicitHeight: imageLink.hasPhoto ? button.implicitHeight : emptyBox.implicitHeight

        AppButton {
            id: button
            objectName: "photoButton"
            visible: imageLink.hasPhoto
            width: parent.width
            kind: "outlined"
            iconName: "image"
            text: imageLink.link.buttonText ?? ""
            onClicked: photo.show(imageLink.link.address ?? "", imageLink.link.label)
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
