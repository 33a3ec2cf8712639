import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.People

// "Definir senha": a new password for an account, sent exactly as typed; blanks only are not taken.
// The confirm button (or Enter) asks the page for the save with `confirmed`.
FormDialog {
    id: dialog
    objectName: "setPasswordDialog"
    required property AccountPasswordForm passwordForm
    form: dialog.passwordForm
    maximumWidth: 420
    confirmIcon: "key"
    canConfirm: dialog.passwordForm.acceptable
    onOpened: (dialog.passwordForm.ownAccount ? currentField : field).input.forceActiveFocus()

    // Enter saves, as the button does.
    Connections {
        target: field.input
        function onAccepted() {
            if (dialog.canConfirm && !dialog.passwordForm.saving)
                dialog.confirmed()
        }
    }

    Text {
        width: parent.width
        text: dialog.passwordForm.prompt
        wrapMode: Text.WordWrap
        font: Theme.bodyMedium
        color: Theme.ink
    }
    // One's own account: the current password first.
    AppTextField {
        id: currentField
        objectName: "currentPasswordField"
        visible: dialog.passwordForm.ownAccount
        width: parent.width
        label: "Senha atual"
        iconName: "lock_open"
        echoMode: dialog.passwordForm.hidePassword ? TextInput.Password : TextInput.Normal
        text: dialog.passwordForm.currentPassword
        onTextChanged: dialog.passwordForm.currentPassword = text
    }
    AppTextField {
        id: field
        objectName: "newPasswordField"
        width: parent.width
        label: "Nova senha"
        iconName: "lock"
        echoMode: dialog.passwordForm.hidePassword ? TextInput.Password : TextInput.Normal
        text: dialog.passwordForm.password
        onTextChanged: dialog.passwordForm.password = text
        ToolButton {
            width: 40
            height: 40
            Accessible.name: dialog.passwordForm.hidePassword ? "Mostrar senha" : "Ocultar senha"
            contentItem: Icon { name: dialog.passwordForm.hidePassword ? "visibility" : "visibility_off"; size: 20; color: Theme.muted }
            onClicked: dialog.passwordForm.hidePassword = !dialog.passwordForm.hidePassword
        }
    }
    Label {
        objectName: "passwordRequirement"
        width: parent.width
        text: dialog.passwordForm.requirement
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: Theme.muted
    }
}
