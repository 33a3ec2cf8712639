import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Update

// Full-screen page that downloads, verifies and starts a published installer.
// The opener gives `info` (an UpdateInfo from UpdateService) and closes the page on laterRequested().
Rectangle {
    id: root

    property var info
    // The download starts after the first frame; fixtures and previews turn this off.
    property bool autoStart: true
    readonly property UpdateScreenState controller: UpdateScreenState {
        info: root.info
    }
    // "Atualizar depois": the opener closes the page and start-up goes on.
    signal laterRequested()

    color: "#0A1628"
    focus: true
    // The system back gesture does not close this page.
    Keys.onBackPressed: (event) => { event.accepted = true }

    readonly property int phase: root.controller.phase
    readonly property bool transferView: phase === UpdateScreenState.Checking || phase === UpdateScreenState.Downloading

    property bool started: false
    function startOnce() {
        if (started || !autoStart)
            return
        started = true
        root.controller.startUpdate()
    }
    Connections {
        target: root.Window.window
        enabled: root.autoStart && !root.started
        function onFrameSwapped() { root.startOnce() }
    }
    Component.onDestruction: root.controller.stop()

    component IconGlyph: Text {
        font.family: "Material Icons"
        font.pixelSize: 20
        color: "white"
        Accessible.ignored: true
    }

    component Caption: Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: Qt.rgba(1, 1, 1, 0.65)
        font.pixelSize: 14
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Item {
            width: scroller.width
            height: scroller.contentHeight

            ColumnLayout {
                id: body
                anchors.centerIn: parent
                width: Math.min(parent.width - 64, 440)
                spacing: 0

                // Logo tile with its soft shadow.
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 28
                    implicitWidth: 72
                    implicitHeight: 72
                    Repeater {
                        model: 6
                        Rectangle {
                            required property int index
                            readonly property real spread: (index + 1) * 2.5
                            x: -spread
                            y: 8 - spread
                            width: 72 + 2 * spread
                            height: 72 + 2 * spread
                            radius: 20 + spread
                            color: "#0F4C81"
                            opacity: 0.4 / 6 * (1 - index / 7)
                        }
                    }
                    UpdateLogoPainter {
                        anchors.fill: parent
                    }
                }

                // Downloading (and before the first attempt).
                ColumnLayout {
                    visible: root.transferView
                    Layout.fillWidth: true
                    spacing: 8

                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Atualizando Veloma"
                        color: "white"
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                    }
                    Caption {
                        text: root.controller.versionLine
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: root.controller.attemptText.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        text: root.controller.attemptText
                        color: Qt.rgba(1, 1, 1, 0.4)
                        font.pixelSize: 12
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 20
                        implicitHeight: progressContent.implicitHeight + 40
                        radius: 16
                        color: Qt.rgba(1, 1, 1, 0.06)
                        border.color: Qt.rgba(1, 1, 1, 0.08)

                        ColumnLayout {
                            id: progressContent
                            anchors.fill: parent
                            anchors.margins: 20
                            spacing: 10

                            // Size not known yet.
                            BusyIndicator {
                                visible: !root.controller.hasTotal
                                running: visible && root.visible
                                Layout.alignment: Qt.AlignHCenter
                                implicitWidth: 36
                                implicitHeight: 36
                                Material.accent: "#1F6FEB"
                            }
                            Label {
                                visible: !root.controller.hasTotal
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: "Conectando..."
                                color: "white"
                                font.pixelSize: 16
                                font.weight: Font.DemiBold
                            }
                            Caption {
                                visible: !root.controller.hasTotal
                                text: "Aguardando resposta do servidor"
                                font.pixelSize: 13
                            }

                            // Size known.
                            Label {
                                visible: root.controller.hasTotal
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: root.controller.percentText
                                color: "white"
                                font.pixelSize: 36
                                font.weight: Font.Bold
                            }
                            Rectangle {
                                visible: root.controller.hasTotal
                                Layout.fillWidth: true
                                implicitHeight: 8
                                radius: 4
                                color: Qt.rgba(1, 1, 1, 0.1)
                                Accessible.role: Accessible.ProgressBar
                                Accessible.name: root.controller.percentText
                                Rectangle {
                                    width: parent.width * root.controller.shownProgress
                                    height: parent.height
                                    radius: 4
                                    color: "#1F6FEB"
                                }
                            }
                            Caption {
                                visible: root.controller.hasTotal
                                text: root.controller.amountText
                                font.pixelSize: 13
                            }
                        }
                    }

                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 12
                        spacing: 6
                        IconGlyph {
                            text: "speed"
                            font.pixelSize: 18
                            color: Qt.rgba(1, 1, 1, 0.5)
                        }
                        Label {
                            text: root.controller.speedLine
                            color: Qt.rgba(1, 1, 1, 0.65)
                            font.family: "monospace"
                            font.pixelSize: 14
                        }
                    }
                }

                // Verifying.
                ColumnLayout {
                    visible: root.phase === UpdateScreenState.Verifying
                    Layout.fillWidth: true
                    spacing: 16
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Verificando integridade"
                        color: "white"
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        running: parent.visible && root.visible
                        Material.accent: "#1F6FEB"
                    }
                    Caption {
                        text: "Conferindo assinatura digital do arquivo..."
                    }
                }

                // Installing.
                ColumnLayout {
                    visible: root.phase === UpdateScreenState.Installing
                    Layout.fillWidth: true
                    spacing: 16
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Instalando atualizacao"
                        color: "white"
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                    }
                    Caption {
                        text: "O aplicativo sera reiniciado automaticamente."
                    }
                    Rectangle {
                        id: ring
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        implicitWidth: 72
                        implicitHeight: 72
                        radius: 36
                        color: Qt.rgba(0x22 / 255, 0xC5 / 255, 0x5E / 255, 0.12)
                        border.color: "#22C55E"
                        border.width: 2
                        // Pulse: 1200 ms each way, ease-in-out between 0.92 and 1.0.
                        opacity: 0.92
                        SequentialAnimation {
                            running: root.phase === UpdateScreenState.Installing && root.visible
                            loops: Animation.Infinite
                            NumberAnimation { target: ring; property: "opacity"; from: 0.92; to: 1.0; duration: 1200; easing.type: Easing.InOutQuad }
                            NumberAnimation { target: ring; property: "opacity"; from: 1.0; to: 0.92; duration: 1200; easing.type: Easing.InOutQuad }
                        }
                        IconGlyph {
                            anchors.centerIn: parent
                            text: "check"
                            color: "#22C55E"
                            font.pixelSize: 40
                        }
                    }
                }

                // Error.
                ColumnLayout {
                    visible: root.phase === UpdateScreenState.Error
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 64
                        radius: 32
                        color: Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 0.12)
                        IconGlyph {
                            anchors.centerIn: parent
                            text: "error_outline"
                            color: "#EF4444"
                            font.pixelSize: 36
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Falha na atualizacao"
                        color: "white"
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: errorLabel.implicitHeight + 32
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.06)
                        border.color: Qt.rgba(1, 1, 1, 0.08)
                        Label {
                            id: errorLabel
                            anchors.fill: parent
                            anchors.margins: 16
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            text: root.controller.errorText
                            color: Qt.rgba(1, 1, 1, 0.8)
                            font.pixelSize: 14
                        }
                    }
                    Button {
                        id: retryButton
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 52
                        text: "Tentar Novamente"
                        icon.source: ""
                        highlighted: true
                        Material.accent: "#1F6FEB"
                        Material.foreground: "white"
                        Accessible.name: text
                        onClicked: root.controller.startUpdate()
                        Keys.onReturnPressed: clicked()
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            IconGlyph { text: "refresh" }
                            Label { text: retryButton.text; color: "white"; font.pixelSize: 15; font.weight: Font.DemiBold }
                            Item { Layout.fillWidth: true }
                        }
                    }
                    Button {
                        id: siteButton
                        Layout.fillWidth: true
                        implicitHeight: 52
                        text: "Baixar do site"
                        visible: root.controller.siteAvailable
                        flat: true
                        Accessible.name: text
                        onClicked: root.controller.openSite()
                        Keys.onReturnPressed: clicked()
                        background: Rectangle {
                            radius: 4
                            color: siteButton.down ? Qt.rgba(1, 1, 1, 0.12) : (siteButton.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")
                            border.color: siteButton.visualFocus ? "#1F6FEB" : Qt.rgba(1, 1, 1, 0.3)
                            border.width: siteButton.visualFocus ? 2 : 1
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            IconGlyph { text: "open_in_browser" }
                            Label { text: siteButton.text; color: "white"; font.pixelSize: 15; font.weight: Font.DemiBold }
                            Item { Layout.fillWidth: true }
                        }
                    }
                    Button {
                        id: laterButton
                        Layout.fillWidth: true
                        text: "Atualizar depois"
                        flat: true
                        Material.foreground: Qt.rgba(1, 1, 1, 0.7)
                        font.capitalization: Font.MixedCase
                        Accessible.name: text
                        onClicked: root.laterRequested()
                        Keys.onReturnPressed: clicked()
                    }
                }
            }
        }
    }
}
