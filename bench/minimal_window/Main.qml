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
        Label { text: "\ue531"; font.family: "Material Icons"; font.pixelSize: 32 }
        Label { text: "Janela minima"; font.weight: Font.ExtraBold; font.pixelSize: 28 }
        TextField { placeholderText: "Email" }
        Button { text: "Entrar" }
    }
}
