import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloma.Theme
import Veloma.Widgets

// The start-up page shown while the saved session is restored: the logo grows and fades in over
// two soft green circles, with a spinner and the product line at the bottom.
Rectangle {
    id: splash
    // Runs once when the page's animation starts (the root starts the update check).
    signal started()

    color: Theme.white

    RadialGlow {
        width: 480
        height: 480
        x: splash.width - 480 * 0.62
        y: -480 * 0.38
        color: Qt.rgba(Theme.brandGreen.r, Theme.brandGreen.g, Theme.brandGreen.b, 0.08)
    }
    RadialGlow {
        width: 420
        height: 420
        x: -420 * 0.38
        y: splash.height - 420 * 0.62
        color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.05)
    }

    AppLogo {
        id: logo
        objectName: "splashLogo"
        anchors.centerIn: parent
        // 120 high, smaller when the window is too narrow for the whole word-mark.
        size: Math.min(120, (splash.width - 48) / logo.aspect)
        opacity: 0
        scale: 0.88
    }

    Column {
        id: footer
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        spacing: 14
        opacity: 0

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26
            padding: 0
            running: true
            Material.accent: Theme.brandGreen
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Gestao Municipal de Frotas"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Qt.rgba(0x1E / 255, 0x29 / 255, 0x3B / 255, 0.5)
        }
    }

    // One 1400 ms run: fade over its first 60 %, scale (with a slight overshoot) over its first 50 %.
    ParallelAnimation {
        id: entrance
        NumberAnimation { targets: [logo, footer]; property: "opacity"; from: 0; to: 1; duration: 840; easing.type: Easing.OutCubic }
        NumberAnimation { target: logo; property: "scale"; from: 0.88; to: 1; duration: 700; easing.type: Easing.OutBack }
    }

    Component.onCompleted: {
        entrance.start()
        splash.started()
    }
}
