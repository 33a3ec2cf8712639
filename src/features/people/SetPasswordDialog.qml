import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.People

// "Definir senha": a new password for an account, given back exactly as typed; blanks only are
// not taken.
Dialog {
    id: dialog
    objectName: "setPasswordDialog"
    required property UsersPageState controller
    property string accountName
    property bool hidePassword: true
    signal submitted(string password)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min((parent ? parent.width : 420) - 32, 420)
    title: "Definir senha"
    onOpened: {
        field.text = ""
        dialog.hidePassword = true
        field.forceActiveFocus()
    }

    function submit() {
        if (!dialog.controller.passwordAccepted(field.text))
            return
        dialog.submitted(field.text)
        dialog.close()
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: "Informe a nova senha para " + dialog.accountName + "."
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.ink
        }
        AppTextField {
            id: field
            objectName: "newPasswordField"
            Layout.fillWidth: true
            label: "Nova senha"
            iconName: "lock"
            echoMode: dialog.hidePassword ? TextInput.Password : TextInput.Normal
            onAccepted: dialog.submit()
            ToolButton {
                width: 40
                height: 40
                Accessible.name: dialog.hidePassword ? "Mostrar senha" : "Ocultar senha"
                contentItem: Icon { name: dialog.hidePassword ? "visibility" : "visibility_off"; size: 20; color: Theme.muted }
                onClicked: dialog.hidePassword = !dialog.hidePassword
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            Layout.bottomMargin: 12
            kind: "text"
            text: "Cancelar"
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "savePasswordButton"
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            text: "Salvar senha"
            onClicked: dialog.submit()
        }
    }
}
