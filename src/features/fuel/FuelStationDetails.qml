pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// Every field of one station in the shared sheet (bottom sheet on narrow windows, dialog from the
// breakpoint). details: the page state's map (name, statusText, active, editable, fields, prices).
AdaptiveSheet {
    id: sheet
    objectName: "stationDetails"
    property var details: ({})
    signal editRequested(string key)

    accessibleName: sheet.details.name ?? ""

    RowLayout {
        width: parent.width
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
            Accessible.name: text
        }
        StatusBadge {
            text: sheet.details.statusText ?? ""
            level: sheet.details.active ? BadgeLevel.Ok : BadgeLevel.Neutral
        }
    }

    Rectangle { width: parent.width; height: 1; color: Theme.line }

    Repeater {
        model: sheet.details.fields ?? []
        DetailRow {}
    }

    Text {
        width: parent.width
        topPadding: 8
        text: "Precos de referencia"
        font: Theme.titleSmall
        color: Theme.ink
    }
    Repeater {
        model: sheet.details.prices ?? []
        DetailRow {}
    }

    footer: [
        AppButton {
            objectName: "closeDetails"
            kind: "text"
            text: "Fechar"
            onClicked: sheet.close()
        },
        AppButton {
            objectName: "editDetails"
            visible: sheet.details.editable === true
            iconName: "edit"
            text: "Editar"
            onClicked: sheet.editRequested(sheet.details.key)
        }
    ]

    component DetailRow: RowLayout {
        id: detailRow
        required property var modelData
        width: parent ? parent.width : 0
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
