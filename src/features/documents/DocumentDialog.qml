import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Documents

// "Novo documento": the vehicle, the type, an optional note and the expiry date.
FormDialog {
    id: dialog
    objectName: "documentDialog"
    required property DocumentForm documentForm
    form: dialog.documentForm
    maximumWidth: 520
    confirmIcon: "save"
    canConfirm: dialog.documentForm.canSave

    ColumnLayout {
        width: parent.width
        spacing: 12

        ChoiceField {
            objectName: "vehicleField"
            Layout.fillWidth: true
            label: "Veiculo"
            iconName: "directions_car"
            placeholder: "Nenhum veiculo cadastrado"
            labels: dialog.documentForm.vehicleLabels
            currentIndex: dialog.documentForm.vehicleIndex
            onChosen: (index) => dialog.documentForm.vehicleIndex = index
        }
        ChoiceField {
            objectName: "typeField"
            Layout.fillWidth: true
            label: "Tipo de documento"
            iconName: "description"
            labels: dialog.documentForm.typeLabels
            currentIndex: dialog.documentForm.typeIndex
            onChosen: (index) => dialog.documentForm.typeIndex = index
        }
        AppTextField {
            objectName: "observationField"
            Layout.fillWidth: true
            label: "Observacao (opcional)"
            iconName: "notes"
            text: dialog.documentForm.observation
            onTextChanged: dialog.documentForm.observation = text
        }
        DateField {
            objectName: "expiryDateField"
            Layout.fillWidth: true
            label: "Data de vencimento"
            clearable: false
            entry: dialog.documentForm.expiryDate
        }
    }
}
