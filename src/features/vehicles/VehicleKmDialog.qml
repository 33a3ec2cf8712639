import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Vehicles

// "Corrigir km": the correct, lower reading of a vehicle and the reason for the correction. The
// confirm button asks the page for the save with `confirmed`.
FormDialog {
    id: dialog
    objectName: "vehicleKmDialog"
    required property VehicleKmForm kmForm
    form: dialog.kmForm
    maximumWidth: 460
    confirmIcon: "edit"
    canConfirm: dialog.kmForm.acceptable
    onOpened: kmField.input.forceActiveFocus()

    Text {
        width: parent.width
        text: dialog.kmForm.prompt
        wrapMode: Text.WordWrap
        font: Theme.bodyMedium
        color: Theme.ink
    }
    AppTextField {
        id: kmField
        objectName: "correctKmField"
        width: parent.width
        label: "Km correto"
        iconName: "speed"
        inputMethodHints: Qt.ImhDigitsOnly
        text: dialog.kmForm.kmText
        onTextChanged: dialog.kmForm.kmText = text
    }
    AppTextField {
        objectName: "correctKmReasonField"
        width: parent.width
        label: "Motivo da correcao"
        iconName: "notes"
        text: dialog.kmForm.reason
        onTextChanged: dialog.kmForm.reason = text
    }
}
