import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Maintenance

// "Agendar revisao — {plate}": the day, workshop, service, description, estimated cost and the
// recurring switch with its interval.
FormDialog {
    id: dialog
    objectName: "scheduleDialog"
    required property ScheduleForm scheduleForm
    form: dialog.scheduleForm
    maximumWidth: 480
    confirmIcon: "event"

    ColumnLayout {
        width: parent.width
        spacing: 12

        DateField {
            objectName: "scheduledDateField"
            Layout.fillWidth: true
            label: "Data agendada"
            clearable: false
            entry: dialog.scheduleForm.scheduledDate
        }
        AppTextField {
            objectName: "workshopField"
            Layout.fillWidth: true
            label: "Oficina"
            iconName: "home_repair_service"
            text: dialog.scheduleForm.workshopName
            onTextChanged: dialog.scheduleForm.workshopName = text
        }
        AppTextField {
            objectName: "serviceTypeField"
            Layout.fillWidth: true
            label: "Tipo de servico"
            iconName: "build"
            text: dialog.scheduleForm.serviceType
            onTextChanged: dialog.scheduleForm.serviceType = text
        }
        AppTextField {
            objectName: "descriptionField"
            Layout.fillWidth: true
            label: "Descricao dos servicos"
            iconName: "notes"
            text: dialog.scheduleForm.description
            onTextChanged: dialog.scheduleForm.description = text
        }
        EntryField {
            objectName: "estimatedCostField"
            Layout.fillWidth: true
            label: "Custo estimado (R$)"
            iconName: "attach_money"
            text: dialog.scheduleForm.estimatedCost
            errorText: dialog.scheduleForm.estimatedCostError
            onEdited: (value) => dialog.scheduleForm.estimatedCost = value
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: "Manutencao recorrente"; font: Theme.bodyLarge; color: Theme.ink }
                Text { Layout.fillWidth: true; text: "Cria proximo agendamento automaticamente"; wrapMode: Text.Wrap
                       font: Theme.bodySmall; color: Theme.muted }
            }
            Switch {
                objectName: "recurringSwitch"
                checked: dialog.scheduleForm.recurring
                onToggled: dialog.scheduleForm.recurring = checked
                Accessible.name: "Manutencao recorrente"
            }
        }
        EntryField {
            objectName: "intervalField"
            Layout.fillWidth: true
            visible: dialog.scheduleForm.recurring
            label: "Intervalo em km"
            iconName: "speed"
            text: dialog.scheduleForm.intervalKm
            errorText: dialog.scheduleForm.intervalKmError
            onEdited: (value) => dialog.scheduleForm.intervalKm = value
        }
    }
}
