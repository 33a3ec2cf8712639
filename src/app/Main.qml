import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloma.Theme
import Veloma.Widgets
import Veloma.App

// The window: one root component and the messages floating above it. The same light theme serves
// every theme mode.
ApplicationWindow {
    id: window
    required property VelomaAppState app

    // 1280 × 800, or the whole available screen when it is smaller.
    width: Math.min(1280, Screen.desktopAvailableWidth > 0 ? Screen.desktopAvailableWidth : 1280)
    height: Math.min(800, Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 800)
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Veloma"
    color: Theme.white
    font.family: Theme.fontFamily

    Material.theme: Material.Light
    Material.primary: Theme.brandBlue
    Material.accent: Theme.brightBlue
    Material.background: Theme.white
    Material.foreground: Theme.ink

    VelomaApp {
        anchors.fill: parent
        app: window.app
    }

    SnackBarHost {}
}
