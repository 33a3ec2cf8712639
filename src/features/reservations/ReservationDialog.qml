import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Reservations

// "Solicitar reserva": the reason, the vehicle and the period (a day and a time for each end).
FormDialog {
    id: dialog
    objectName: "reservationDialog"
    required property ReservationForm reservationForm
    form: dialog.reservationForm
    maximumWidth: 520
    confirmIcon: "send"
    canConfirm: dialog.reservationForm.canSave

    ColumnLayout {
        width: parent.width
        spacing: 12

        AppTextField {
            objectName: "reasonField"
            Layout.fillWidth: true
            label: "Motivo / Destino"
            iconName: "place"
            text: dialog.reservationForm.reason
            onTextChanged: dialog.reservationForm.reason = text
        }
        ChoiceField {
            objectName: "vehicleField"
            Layout.fillWidth: true
            label: "Veiculo"
            iconName: "directions_car"
            placeholder: dialog.reservationForm.vehicleLabels.length > 0 ? "Selecionar veiculo" : "Nenhum veiculo ativo"
            labels: dialog.reservationForm.vehicleLabels
            currentIndex: dialog.reservationForm.vehicleIndex
            onChosen: (index) => dialog.reservationForm.vehicleIndex = index
        }
        GridLayout {
            Layout.fillWidth: true
            columns: dialog.width >= 440 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 12
            DateField {
                objectName: "startDateField"
                Layout.fillWidth: true
                label: "Inicio"
                entry: dialog.reservationForm.startDate
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppTextField {
                    objectName: "startTimeField"
                    Layout.fillWidth: true
                    label: "Hora de inicio"
                    placeholderText: "08:00"
                    iconName: "schedule"
                    inputMethodHints: Qt.ImhPreferNumbers
                    hasError: dialog.reservationForm.startTimeError !== ""
                    text: dialog.reservationForm.startTime
                    onTextChanged: dialog.reservationForm.startTime = text
                }
                Text {
                    objectName: "startTimeError"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.fieldPadding
                    visible: text !== ""
                    text: dialog.reservationForm.startTimeError
                    font: Theme.bodySmall
                    color: Theme.red
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
            DateField {
                objectName: "endDateField"
                Layout.fillWidth: true
                label: "Fim"
                entry: dialog.reservationForm.endDate
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppTextField {
                    objectName: "endTimeField"
                    Layout.fillWidth: true
                    label: "Hora de fim"
                    placeholderText: "18:00"
                    iconName: "schedule"
                    inputMethodHints: Qt.ImhPreferNumbers
                    hasError: dialog.reservationForm.endTimeError !== ""
                    text: dialog.reservationForm.endTime
                    onTextChanged: dialog.reservationForm.endTime = text
                }
                Text {
                    objectName: "endTimeError"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.fieldPadding
                    visible: text !== ""
                    text: dialog.reservationForm.endTimeError
                    font: Theme.bodySmall
                    color: Theme.red
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
        Text {
            objectName: "periodError"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.fieldPadding
            visible: text !== ""
            text: dialog.reservationForm.periodError
            font: Theme.bodySmall
            color: Theme.red
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
