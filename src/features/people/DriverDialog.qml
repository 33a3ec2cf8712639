pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.People

// The dialog of a driver form: the register's new/edit dialog (with the switch giving access to the
// app) or the accounts page's "new driver with access". It opens and closes with its form; the
// confirm button asks the page for the save with `confirmed`.
FormDialog {
    id: dialog
    required property DriverForm driverForm
    form: dialog.driverForm
    maximumWidth: 680
    confirmIcon: "save"

    ResponsiveFields {
        width: parent.width
        windowWidth: dialog.windowWidth
        AppTextField {
            objectName: "nameField"
            label: "Nome"
            iconName: "person"
            text: dialog.driverForm.name
            onTextChanged: dialog.driverForm.name = text
        }
        AppTextField {
            objectName: "documentField"
            label: "CPF"
            iconName: "badge"
            text: dialog.driverForm.document
            onTextChanged: dialog.driverForm.document = text
        }
        AppTextField {
            objectName: "phoneField"
            label: "Telefone"
            iconName: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.driverForm.phone
            onTextChanged: dialog.driverForm.phone = text
        }
        AppTextField {
            objectName: "departmentField"
            label: "Secretaria"
            iconName: "apartment"
            text: dialog.driverForm.department
            onTextChanged: dialog.driverForm.department = text
        }
    }

    Rectangle { width: parent.width; height: 1; color: Theme.line }

    Text {
        visible: dialog.driverForm.accessRequired
        text: "Acesso ao app"
        font: Theme.titleSmall
        color: Theme.ink
    }

    RowLayout {
        width: parent.width
        visible: dialog.driverForm.isNew && !dialog.driverForm.accessRequired
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: "Criar acesso ao app"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodyLarge.pixelSize
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: "Define o email e senha para o motorista entrar no app."
                wrapMode: Text.WordWrap
                font: Theme.bodySmall
                color: Theme.muted
            }
        }
        Switch {
            id: accessSwitch
            objectName: "accessSwitch"
            Material.accent: Theme.brandBlue
            checked: dialog.driverForm.createAccess
            Accessible.name: "Criar acesso ao app"
            onToggled: {
                dialog.driverForm.createAccess = accessSwitch.checked
                // A tap replaces the binding; the form stays the one source (a new dialog starts off).
                accessSwitch.checked = Qt.binding(() => dialog.driverForm.createAccess)
            }
        }
    }

    ResponsiveFields {
        width: parent.width
        windowWidth: dialog.windowWidth
        visible: dialog.driverForm.withAccess
        AppTextField {
            objectName: "emailField"
            label: dialog.driverForm.accessRequired ? "Email" : "Email de acesso"
            iconName: "mail"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: dialog.driverForm.email
            onTextChanged: dialog.driverForm.email = text
        }
        AppTextField {
            objectName: "passwordField"
            label: "Senha"
            iconName: "lock"
            echoMode: dialog.driverForm.hidePassword ? TextInput.Password : TextInput.Normal
            text: dialog.driverForm.password
            onTextChanged: dialog.driverForm.password = text
            ToolButton {
                width: 40
                height: 40
                Accessible.name: dialog.driverForm.hidePassword ? "Mostrar senha" : "Ocultar senha"
                contentItem: Icon {
                    name: dialog.driverForm.hidePassword ? "visibility" : "visibility_off"
                    size: 20
                    color: Theme.muted
                }
                onClicked: dialog.driverForm.hidePassword = !dialog.driverForm.hidePassword
            }
        }
    }

    RowLayout {
        width: parent.width
        visible: !dialog.driverForm.isNew
        spacing: 8
        Icon { name: "info"; size: 20; color: Theme.primary }
        Text {
            Layout.fillWidth: true
            text: "Para alterar o acesso, use a API de usuarios."
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.muted
        }
    }
}
