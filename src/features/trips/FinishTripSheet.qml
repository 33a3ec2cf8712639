pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Trips

// The finishing sheet of a trip in progress, online (with the odometer photo hint and the registered
// km) or offline. It opens and closes with its form; a failure stays in it.
AdaptiveSheet {
    id: sheet
    objectName: "finishSheet"
    required property TripFinishForm form
    signal finishRequested()

    title: sheet.form.title
    closePolicy: sheet.form.saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onClosed: sheet.form.cancel()

    Connections {
        target: sheet.form
        function onOpenChanged() {
            if (sheet.form.isOpen)
                sheet.open()
            else
                sheet.close()
        }
    }

    Text {
        objectName: "finishRoute"
        width: parent.width
        text: sheet.form.routeText
        font: Theme.bodyLarge
        color: Theme.ink
        wrapMode: Text.WordWrap
    }
    Text {
        objectName: "finishStartKm"
        width: parent.width
        visible: text !== ""
        text: sheet.form.startKmLine
        font: Theme.bodyMedium
        color: Theme.muted
        wrapMode: Text.WordWrap
    }
    AppTextField {
        objectName: "endKmField"
        width: parent.width
        label: "Km final do odometro"
        iconName: "speed"
        inputMethodHints: Qt.ImhDigitsOnly
        text: sheet.form.endKmText
        onTextChanged: sheet.form.endKmText = text
    }
    Text {
        objectName: "photoHint"
        width: parent.width
        visible: !sheet.form.offline
        text: "Tire a foto do odometro antes de finalizar."
        font: Theme.bodySmall
        color: Theme.muted
        wrapMode: Text.WordWrap
    }
    AppTextField {
        objectName: "observationsField"
        width: parent.width
        label: "Observacoes (opcional)"
        iconName: "notes"
        text: sheet.form.observationsText
        onTextChanged: sheet.form.observationsText = text
    }
    Text {
        objectName: "pendingPoints"
        width: parent.width
        visible: text !== ""
        text: sheet.form.pendingPointsText
        font: Theme.bodySmall
        color: Theme.muted
        wrapMode: Text.WordWrap
    }
    ErrorBanner {
        objectName: "formError"
        width: parent.width
        text: sheet.form.errorText
    }
    AppButton {
        objectName: "finishButton"
        width: parent.width
        iconName: "flag"
        text: sheet.form.confirmLabel
        busy: sheet.form.saving
        enabled: !sheet.form.saving
        onClicked: sheet.finishRequested()
    }
}
