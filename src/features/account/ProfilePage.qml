import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Account

// "Meu Perfil": who is signed in, the change of their own password, and signing out.
Rectangle {
    id: page
    objectName: "profilePage"
    required property AppStore store
    property var user               // AppUser, or a map with its fields
    signal logoutRequested()
    readonly property alias controller: pageState

    color: Theme.page

    ProfilePageState {
        id: pageState
        store: page.store
        user: page.user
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

            Text {
                Layout.topMargin: 8
                text: "Alterar Senha"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleLarge.pixelSize
                font.weight: Font.Bold
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }

            Rectangle {
                objectName: "passwordCard"
                Layout.fillWidth: true
                implicitHeight: passwordColumn.implicitHeight + 40
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.line

                ColumnLayout {
                    id: passwordColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 20
                    spacing: 12

                    AppTextField {
                        id: currentField
                        objectName: "currentPasswordField"
                        Layout.fillWidth: true
                        label: "Senha atual"
                        iconName: "password"
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        text: pageState.currentPassword
                        onTextChanged: pageState.currentPassword = currentField.text
                        onAccepted: newField.forceActiveFocus()
                    }
                    AppTextField {
                        id: newField
                        objectName: "newPasswordField"
                        Layout.fillWidth: true
                        label: "Nova senha"
                        iconName: "lock"
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        text: pageState.newPassword
                        onTextChanged: pageState.newPassword = newField.text
                        onAccepted: confirmField.forceActiveFocus()
                    }
                    AppTextField {
                        id: confirmField
                        objectName: "confirmPasswordField"
                        Layout.fillWidth: true
                        label: "Confirmar nova senha"
                        iconName: "lock_open"
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        text: pageState.confirmation
                        onTextChanged: pageState.confirmation = confirmField.text
                        onAccepted: pageState.changePassword()
                    }

                    Rectangle {
                        objectName: "messageBox"
                        Layout.fillWidth: true
                        visible: pageState.message !== ""
                        implicitHeight: messageRow.implicitHeight + 24
                        radius: 10
                        color: pageState.success ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.14) : Theme.errorContainer
                        RowLayout {
                            id: messageRow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.margins: 12
                            spacing: 10
                            Icon {
                                Layout.alignment: Qt.AlignTop
                                name: pageState.success ? "check_circle" : "error"
                                size: 20
                                color: pageState.success ? Theme.green : Theme.red
                            }
                            Text {
                                objectName: "messageText"
                                Layout.fillWidth: true
                                text: pageState.message
                                font: Theme.bodyMedium
                                color: pageState.success ? Theme.darkGreen : Theme.onErrorContainer
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: pageState.message
                            }
                        }
                    }

                    AppButton {
                        objectName: "changePasswordButton"
                        Layout.fillWidth: true
                        text: "Alterar Senha"
                        iconName: "check"
                        busy: pageState.busy
                        onClicked: pageState.changePassword()
                    }
                }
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
        }
    }
}
