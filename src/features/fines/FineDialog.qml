import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fines

// "Registrar multa": the vehicle, the infraction, the amount, the place and the day of the fine,
// and the driver of the vehicle's trip on that day when the store's trips have one.
FormDialog {
    id: dialog
    objectName: "fineDialog"
    required property FineForm fineForm
    form: dialog.fineForm
    maximumWidth: 520
    confirmIcon: "save"
    canConfirm: dialog.fineForm.canSave

    ColumnLayout {
        width: parent.width
        spacing: 12

        ChoiceField {
            objectName: "vehicleField"
            Layout.fillWidth: true
            label: "Veiculo"
            iconName: "directions_car"
            placeholder: "Nenhum veiculo cadastrado"
            labels: dialog.fineForm.plateLabels
            currentIndex: dialog.fineForm.plateIndex
            onChosen: (index) => dialog.fineForm.plateIndex = index
        }
        AppTextField {
            objectName: "infractionField"
            Layout.fillWidth: true
            label: "Infracao"
            iconName: "gavel"
            text: dialog.fineForm.infraction
            onTextChanged: dialog.fineForm.infraction = text
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppTextField {
                objectName: "amountField"
                Layout.fillWidth: true
                label: "Valor (R$)"
                iconName: "attach_money"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                hasError: dialog.fineForm.amountError !== ""
                text: dialog.fineForm.amount
                onTextChanged: dialog.fineForm.amount = text
            }
            Text {
                objectName: "amountError"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.fieldPadding
                visible: dialog.fineForm.amountError !== ""
                text: dialog.fineForm.amountError
                font: Theme.bodySmall
                color: Theme.red
                Accessible.role: Accessible.AlertMessage
                Accessible.name: dialog.fineForm.amountError
            }
        }
        AppTextField {
            objectName: "locationField"
            Layout.fillWidth: true
            label: "Local"
            iconName: "place"
            text: dialog.fineForm.location
            onTextChanged: dialog.fineForm.location = text
        }
        DateField {
            objectName: "fineDateField"
            Layout.fillWidth: true
            label: "Data da multa"
            clearable: false
            entry: dialog.fineForm.fineDate
        }
        Rectangle {
            objectName: "probableDriver"
            Layout.fillWidth: true
            visible: dialog.fineForm.probableDriverText !== ""
            implicitHeight: driverRow.implicitHeight + 20
            radius: 10
            color: Theme.badgeBackground(BadgeLevel.Info)
            Accessible.role: Accessible.StaticText
            Accessible.name: dialog.fineForm.probableDriverText
            RowLayout {
                id: driverRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                Icon {
                    name: "person_search"
                    size: 20
                    color: Theme.badgeText(BadgeLevel.Info)
                }
                Text {
                    Layout.fillWidth: true
                    text: dialog.fineForm.probableDriverText
                    font: Theme.bodyMedium
                    color: Theme.badgeText(BadgeLevel.Info)
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
