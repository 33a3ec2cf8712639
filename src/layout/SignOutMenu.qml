import QtQuick
import QtQuick.Controls
import Veloma.Theme

// The two ways out offered by the shell's "Sair" buttons: the plain sign-out, and the one for a
// shared device that also removes the user's data from it.
Menu {
    id: menu
    objectName: "signOutMenu"
    signal signOutChosen()
    signal eraseChosen()
    // Wide enough for the longer choice, which would otherwise be cut at the style's 200.
    width: Math.max(implicitWidth, plain.implicitWidth, erase.implicitWidth)

    MenuItem {
        id: plain
        objectName: "signOutPlain"
        text: "Sair"
        font: Theme.bodyMedium
        onTriggered: menu.signOutChosen()
    }
    MenuItem {
        id: erase
        objectName: "signOutErase"
        text: "Sair e apagar dados deste aparelho"
        font: Theme.bodyMedium
        onTriggered: menu.eraseChosen()
    }
}
