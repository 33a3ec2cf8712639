import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "Minimal"
    Material.theme: Material.Light

    Column {
        anchors.centerIn: parent
        spacing: 12
        Label { text: "Janela minima" }
        TextField { placeholderText: "Email" }
        Button { text: "Entrar" }
    }
}
