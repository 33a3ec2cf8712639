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

    width: 1280
    height: 800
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
