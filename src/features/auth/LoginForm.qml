pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloma.Theme
import Veloma.Widgets
import Veloma.Auth

// The sign-in form: title, e-mail and password, the error box, "Entrar" and the demonstration tiles.
// Positioned by a Column with spacer items rather than a layout: the sign-in page is the first thing
// drawn, and QtQuick.Layouts would be loaded for it alone before its first frame.
Column {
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
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Item { visible: form.showLogo; width: 1; height: 28 }

    Text {
        width: form.width
        text: "Acesse sua conta"
        font: Theme.headlineSmall
        color: Theme.ink
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 6 }
    Text {
        width: form.width
        text: "Entre com suas credenciais para continuar."
        font: Theme.bodyMedium
        color: Theme.muted
        wrapMode: Text.WordWrap
    }

    Item { width: 1; height: 28 }
    Text {
        text: "Email"
        font: Theme.labelLarge
        color: Theme.ink
    }
    Item { width: 1; height: 8 }
    AppTextField {
        id: emailField
        objectName: "emailField"
        width: form.width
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

    Item { width: 1; height: 18 }
    Text {
        text: "Senha"
        font: Theme.labelLarge
        color: Theme.ink
    }
    Item { width: 1; height: 8 }
    AppTextField {
        id: passwordField
        objectName: "passwordField"
        width: form.width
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

    Item { visible: errorBox.visible; width: 1; height: 16 }
    Rectangle {
        id: errorBox
        objectName: "errorBox"
        visible: form.controller.hasError
        width: form.width
        implicitHeight: errorRow.implicitHeight + 24
        radius: 10
        color: "#FDECEC"
        border.color: Theme.red
        border.width: 1
        Accessible.role: Accessible.AlertMessage
        Accessible.name: form.controller.errorText
        Row {
            id: errorRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            Icon {
                id: errorIcon
                name: "error_outline"
                size: 20
                color: Theme.red
            }
            Text {
                objectName: "errorText"
                width: errorRow.width - errorIcon.width - errorRow.spacing
                text: form.controller.errorText
                color: Theme.red
                font: Theme.bodyMedium
                wrapMode: Text.WordWrap
            }
        }
    }

    Item { width: 1; height: 22 }
    Button {
        id: submit
        objectName: "submitButton"
        width: form.width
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
    Item { width: 1; height: 30 }
    Loader {
        id: demoSection
        readonly property int accounts: form.controller.demoAccounts.length
        // DemoAccountsSection's caption (16) and tiles (52 each, 14 above the first, 8 between).
        readonly property int expectedHeight: 16 + (accounts > 0 ? 14 + accounts * 52 + (accounts - 1) * 8 : 0)
        width: form.width
        // The tiles may arrive a little after the caption.
        height: Math.max(expectedHeight, implicitHeight)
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
