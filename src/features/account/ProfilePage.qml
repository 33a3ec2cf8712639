import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Account

// "Meu Perfil": who is signed in, the change of their own password (in its dialog), and signing out.
Rectangle {
    id: page
    objectName: "profilePage"
    required property AppStore store
    property var user               // AppUser, or a map with its fields
    signal logoutRequested()
    // "Sair e apagar dados deste aparelho": the shell asks about queued items before it goes on.
    signal eraseLogoutRequested()
    readonly property alias controller: pageState

    color: Theme.page

    ProfilePageState {
        id: pageState
        store: page.store
        user: page.user
        onMessage: (text) => page.SnackBar.show(text)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 32, 640)
            x: (flick.width - width) / 2
            y: 16
            spacing: 16

            PageTitle {
                Layout.fillWidth: true
                title: "Meu Perfil"
            }

            // Identity card.
            Rectangle {
                objectName: "identityCard"
                Layout.fillWidth: true
                implicitHeight: identity.implicitHeight + 40
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.line

                ColumnLayout {
                    id: identity
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 20
                    spacing: 8

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 80
                        implicitHeight: 80
                        radius: 40
                        color: Theme.primaryContainer
                        Text {
                            objectName: "avatarInitial"
                            anchors.centerIn: parent
                            text: pageState.initial
                            font.family: Theme.fontFamily
                            font.pixelSize: 32
                            font.weight: Font.Bold
                            color: Theme.onPrimaryContainer
                        }
                    }
                    Text {
                        objectName: "profileName"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: pageState.name
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.headlineSmall.pixelSize
                        font.weight: Font.ExtraBold
                        color: Theme.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "profileEmail"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: pageState.email
                        font: Theme.bodyMedium
                        color: Theme.muted
                        elide: Text.ElideMiddle
                    }
                    StatusChip {
                        objectName: "roleChip"
                        Layout.alignment: Qt.AlignHCenter
                        text: pageState.roleLabel
                        tint: Theme.primary
                    }
                }
            }

            AppButton {
                objectName: "changePasswordButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                kind: "tonal"
                text: "Alterar Senha"
                iconName: "lock"
                onClicked: pageState.passwordForm.openNew()
            }

            AppButton {
                objectName: "profileLogout"
                Layout.fillWidth: true
                Layout.topMargin: 8
                kind: "outlined"
                text: "Sair da conta"
                iconName: "logout"
                labelColor: Theme.red
                outlineColor: Theme.red
                onClicked: page.logoutRequested()
            }

            AppButton {
                objectName: "profileEraseLogout"
                Layout.fillWidth: true
                kind: "text"
                text: "Sair e apagar dados deste aparelho"
                iconName: "phonelink_erase"
                labelColor: Theme.red
                onClicked: page.eraseLogoutRequested()
            }
        }
    }

    FormDialog {
        id: passwordDialog
        objectName: "passwordDialog"
        form: pageState.passwordForm
        maximumWidth: 480
        confirmIcon: "check"
        onConfirmed: pageState.changePassword()

        AppTextField {
            id: currentField
            objectName: "currentPasswordField"
            width: parent.width
            label: "Senha atual"
            iconName: "password"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: pageState.passwordForm.currentPassword
            onTextChanged: pageState.passwordForm.currentPassword = currentField.text
            onAccepted: newField.forceActiveFocus()
        }
        AppTextField {
            id: newField
            objectName: "newPasswordField"
            width: parent.width
            label: "Nova senha"
            iconName: "lock"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: pageState.passwordForm.newPassword
            onTextChanged: pageState.passwordForm.newPassword = newField.text
            onAccepted: confirmField.forceActiveFocus()
        }
        AppTextField {
            id: confirmField
            objectName: "confirmPasswordField"
            width: parent.width
            label: "Confirmar nova senha"
            iconName: "lock_open"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: pageState.passwordForm.confirmation
            onTextChanged: pageState.passwordForm.confirmation = confirmField.text
            onAccepted: pageState.changePassword()
        }
    }
}
