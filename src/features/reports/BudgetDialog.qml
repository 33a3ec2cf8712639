import QtQuick
import Veloma.Theme
import Veloma.Widgets
import Veloma.Reports

// "Definir Orcamento": a department and its monthly fuel budget.
FormDialog {
    id: dialog
    objectName: "budgetDialog"
    required property BudgetForm budgetForm
    form: dialog.budgetForm

    Column {
        width: parent.width
        spacing: 12
        AppTextField {
            objectName: "departmentField"
            width: parent.width
            label: "Secretaria"
            iconName: "business"
            readOnly: !dialog.budgetForm.isNew
            text: dialog.budgetForm.department
            onTextChanged: dialog.budgetForm.department = text
        }
        Text {
            width: parent.width
            visible: dialog.budgetForm.departmentError !== ""
            text: dialog.budgetForm.departmentError
            color: Theme.error
            font: Theme.bodySmall
            wrapMode: Text.WordWrap
        }
        AppTextField {
            objectName: "amountField"
            width: parent.width
            label: "Orcamento mensal R$"
            iconName: "payments"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: dialog.budgetForm.amount
            onTextChanged: dialog.budgetForm.amount = text
        }
        Text {
            objectName: "amountError"
            width: parent.width
            visible: dialog.budgetForm.amountError !== ""
            text: dialog.budgetForm.amountError
            color: Theme.error
            font: Theme.bodySmall
            wrapMode: Text.WordWrap
        }
    }
}
