pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.People

// The dialog of a driver form: the register's new/edit dialog (with the switch giving access to the
// app) or the accounts page's "new driver with access". It opens and closes as its form does.
Popup {
    id: dialog
    required property DriverForm form

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool withAccess: dialog.form.isNew && dialog.form.createAccess

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: dialog.form.saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: Math.min(dialog.windowWidth - 32, 680)
    height: Math.min(layout.implicitHeight, dialog.windowHeight - 48)
    x: (dialog.windowWidth - dialog.width) / 2
    y: (dialog.windowHeight - dialog.height) / 2
    padding: 0
    onClosed: dialog.form.cancel()

    Connections {
        target: dialog.form
        function onOpenChanged() {
            if (dialog.form.isOpen)
                dialog.open()
            else
                dialog.close()
        }
    }

    background: Rectangle {
        radius: Theme.dialogRadius
        color: Theme.surface
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.form.title

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 12
            text: dialog.form.title
            font: Theme.headlineSmall
            color: Theme.ink
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: entries.implicitHeight
            contentHeight: entries.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: entries
                x: 24
                width: scroller.width - 48
                spacing: 12

                ResponsiveFields {
                    Layout.fillWidth: true
                    Field { objectName: "nameField"; label: "Nome"; iconName: "person"; key: "name" }
                    Field { objectName: "documentField"; label: "CPF"; iconName: "badge"; key: "document" }
                    Field { objectName: "phoneField"; label: "Telefone"; iconName: "phone"; key: "phone"; inputMethodHints: Qt.ImhDialableCharactersOnly }
                    Field { objectName: "departmentField"; label: "Secretaria"; iconName: "apartment"; key: "department" }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

                Text {
                    visible: dialog.form.accessRequired
                    text: "Acesso ao app"
                    font: Theme.titleSmall
                    color: Theme.ink
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: dialog.form.isNew && !dialog.form.accessRequired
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
                        checked: dialog.form.createAccess
                        Accessible.name: "Criar acesso ao app"
                        onToggled: {
                            dialog.form.createAccess = accessSwitch.checked
                            // A tap replaces the binding; the form stays the one source (a new dialog starts off).
                            accessSwitch.checked = Qt.binding(() => dialog.form.createAccess)
                        }
                    }
                }

                ResponsiveFields {
                    Layout.fillWidth: true
                    visible: dialog.withAccess
                    Field {
                        objectName: "emailField"
                        label: dialog.form.accessRequired ? "Email" : "Email de acesso"
                        iconName: "mail"
                        key: "email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    }
                    Field {
                        id: passwordField
                        objectName: "passwordField"
                        label: "Senha"
                        iconName: "lock"
                        key: "password"
                        echoMode: dialog.form.hidePassword ? TextInput.Password : TextInput.Normal
                        ToolButton {
                            width: 40
                            height: 40
                            Accessible.name: dialog.form.hidePassword ? "Mostrar senha" : "Ocultar senha"
                            contentItem: Icon {
                                name: dialog.form.hidePassword ? "visibility" : "visibility_off"
                                size: 20
                                color: Theme.muted
                            }
                            onClicked: dialog.form.hidePassword = !dialog.form.hidePassword
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: !dialog.form.isNew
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
        }

        // Outside the scrolling form, so a failure is seen wherever the form was scrolled to.
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            visible: dialog.form.errorText !== ""
            text: dialog.form.errorText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: dialog.form.errorText
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelButton"
                kind: "text"
                text: "Cancelar"
                Accessible.name: "Cancelar"
                enabled: !dialog.form.saving
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "saveButton"
                text: dialog.form.confirmLabel
                Accessible.name: dialog.form.confirmLabel
                busy: dialog.form.saving
                onClicked: dialog.form.save()
            }
        }
    }

    component Field: AppTextField {
        id: field
        required property string key
        text: dialog.form[field.key]
        onTextChanged: dialog.form[field.key] = field.text
    }
}
