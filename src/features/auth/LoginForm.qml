pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Auth

// The sign-in form: title, e-mail and password, the error box, "Entrar" and the demonstration tiles.
ColumnLayout {
    id: form
    required property LoginPageState controller
    property bool showLogo: false
    // True once the page's first frame is on screen: the demonstration accounts are built then.
    property bool showDeferred: true
    property Gradient idleGradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: submit.down ? "#0A3A63" : Theme.brandBlue }
        GradientStop { position: 1; color: submit.down ? "#1858BD" : Theme.brightBlue }
    }

    spacing: 0

    AppLogo {
        visible: form.showLogo
        size: 52
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 28
    }

    Text {
        Layout.fillWidth: true
        text: "Acesse sua conta"
        font: Theme.headlineSmall
        color: Theme.ink
        Accessible.role: Accessible.Heading
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: "Entre com suas credenciais para continuar."
        font: Theme.bodyMedium
        color: Theme.muted
        wrapMode: Text.WordWrap
    }

    Text {
        Layout.topMargin: 28
        text: "Email"
        font: Theme.labelLarge
        color: Theme.ink
    }
    AppTextField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
        Layout.topMargin: 8
        iconName: "mail_outline"
        placeholderText: "seu.nome@exemplo.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: "Email"
        text: form.controller.email
        onTextChanged: form.controller.email = text
        onAccepted: passwordField.forceActiveFocus()
        // Ready for typing on desktops; on phones the keyboard waits for a tap.
        focus: Qt.platform.os !== "android" && Qt.platform.os !== "ios"
    }

    Text {
        Layout.topMargin: 18
        text: "Senha"
        font: Theme.labelLarge
        color: Theme.ink
    }
    AppTextField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        Layout.topMargin: 8
        iconName: "lock_outline"
        placeholderText: "••••••••"
        echoMode: form.controller.showPassword ? TextInput.Normal : TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: "Senha"
        text: form.controller.password
        onTextChanged: form.controller.password = text
        onAccepted: form.controller.login()

        ToolButton {
            id: eye
            readonly property string tip: form.controller.showPassword ? "Ocultar senha" : "Mostrar senha"
            width: 44
            height: 44
            focusPolicy: Qt.StrongFocus
            Accessible.name: eye.tip
            ToolTip.text: eye.tip
            ToolTip.visible: hovered
            contentItem: Icon {
                name: form.controller.showPassword ? "visibility_off" : "visibility"
                size: 20
                color: Theme.faint
            }
            onClicked: form.controller.toggleShowPassword()
        }
    }

    Rectangle {
        objectName: "errorBox"
        visible: form.controller.hasError
        Layout.fillWidth: true
        Layout.topMargin: 16
        implicitHeight: errorRow.implicitHeight + 24
        radius: 10
        color: "#FDECEC"
        border.color: Theme.red
        border.width: 1
        Accessible.role: Accessible.AlertMessage
        Accessible.name: form.controller.errorText
        RowLayout {
            id: errorRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            Icon {
                name: "error_outline"
                size: 20
                color: Theme.red
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                text: form.controller.errorText
                color: Theme.red
                font: Theme.bodyMedium
                wrapMode: Text.WordWrap
            }
        }
    }

    Button {
        id: submit
        objectName: "submitButton"
        Layout.fillWidth: true
        Layout.topMargin: 22
        implicitHeight: 52
        enabled: !form.controller.busy
        text: form.controller.buttonText
        focusPolicy: Qt.StrongFocus
        Accessible.name: submit.text
        onClicked: form.controller.login()
        Keys.onReturnPressed: form.controller.login()
        Keys.onEnterPressed: form.controller.login()

        background: Rectangle {
            radius: Theme.buttonRadius
            color: "#8FA3BF"
            gradient: form.controller.busy ? null : form.idleGradient
            border.width: submit.visualFocus ? 2 : 0
            border.color: Theme.ink
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    visible: form.controller.busy
                    running: form.controller.busy
                    width: 20
                    height: 20
                    padding: 0
                    Material.accent: Theme.white
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icon {
                    visible: !form.controller.busy
                    name: "login"
                    size: 20
                    color: Theme.white
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: submit.text
                    color: Theme.white
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // The demonstration caption and accounts are built after the page's first frame, so that the
    // form is drawn and usable sooner; the room they take is kept from the start, so nothing moves.
    Loader {
        id: demoSection
        readonly property int accounts: form.controller.demoAccounts.length
        // DemoAccountsSection's caption (16) and tiles (52 each, 14 above the first, 8 between).
        readonly property int expectedHeight: 16 + (accounts > 0 ? 14 + accounts * 52 + (accounts - 1) * 8 : 0)
        Layout.fillWidth: true
        Layout.topMargin: 30
        // The tiles may arrive a little after the caption.
        Layout.preferredHeight: Math.max(expectedHeight, implicitHeight)
        asynchronous: true
    }

    // Started once the page is on screen: loaded before, it would share the first frame's time.
    function loadDeferred() {
        if (form.showDeferred && demoSection.status === Loader.Null)
            demoSection.setSource("DemoAccountsSection.qml", { controller: form.controller })
    }
    onShowDeferredChanged: loadDeferred()
    Component.onCompleted: loadDeferred()
}
