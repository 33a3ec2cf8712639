import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Accidents

// "Registrar Acidente": the vehicle, the moment (day and time), where and what happened, the damage,
// whether there were victims and the police report number.
FormDialog {
    id: dialog
    objectName: "accidentDialog"
    required property AccidentForm accidentForm
    form: dialog.accidentForm
    maximumWidth: 560
    confirmIcon: "save"
    canConfirm: dialog.accidentForm.canSave

    ColumnLayout {
        width: parent.width
        spacing: 12

        ChoiceField {
            objectName: "vehicleField"
            Layout.fillWidth: true
            label: "Veiculo"
            iconName: "directions_car"
            placeholder: "Nenhum veiculo ativo"
            labels: dialog.accidentForm.vehicleLabels
            currentIndex: dialog.accidentForm.vehicleIndex
            onChosen: (index) => dialog.accidentForm.vehicleIndex = index
        }
        GridLayout {
            Layout.fillWidth: true
            columns: dialog.width >= 440 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 12
            DateField {
                objectName: "dayField"
                Layout.fillWidth: true
                label: "Data do acidente"
                clearable: false
                entry: dialog.accidentForm.day
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                AppTextField {
                    objectName: "timeField"
                    Layout.fillWidth: true
                    label: "Hora"
                    iconName: "schedule"
                    inputMethodHints: Qt.ImhPreferNumbers
                    hasError: dialog.accidentForm.timeError !== ""
                    text: dialog.accidentForm.time
                    onTextChanged: dialog.accidentForm.time = text
                }
                Text {
                    objectName: "timeError"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.fieldPadding
                    visible: text !== ""
                    text: dialog.accidentForm.timeError
                    font: Theme.bodySmall
                    color: Theme.red
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }
        AppTextField {
            objectName: "locationField"
            Layout.fillWidth: true
            label: "Local"
            iconName: "place"
            text: dialog.accidentForm.location
            onTextChanged: dialog.accidentForm.location = text
        }
        AppTextField {
            objectName: "descriptionField"
            Layout.fillWidth: true
            label: "Descricao"
            iconName: "notes"
            text: dialog.accidentForm.description
            onTextChanged: dialog.accidentForm.description = text
        }
        AppTextField {
            objectName: "damageField"
            Layout.fillWidth: true
            label: "Danos ao veiculo"
            iconName: "car_crash"
            text: dialog.accidentForm.damage
            onTextChanged: dialog.accidentForm.damage = text
        }
        AppTextField {
            objectName: "reportField"
            Layout.fillWidth: true
            label: "Numero do BO"
            iconName: "local_police"
            text: dialog.accidentForm.reportNumber
            onTextChanged: dialog.accidentForm.reportNumber = text
        }
        Switch {
            objectName: "victimsSwitch"
            text: "Houve vitimas?"
            font: Theme.bodyMedium
            checked: dialog.accidentForm.hasVictims
            onToggled: dialog.accidentForm.hasVictims = checked
            Accessible.name: "Houve vitimas?"
        }
    }
}
