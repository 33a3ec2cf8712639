import QtQuick
import Veloma.Widgets

// The logo as the image asset carries it: no shadow (the asset is shown on any background) and a
// little room on the right for the last letter's overhang.
Item {
    property real size: 240
    width: logo.implicitWidth + size * 0.04
    height: size
    LogoFallback {
        id: logo
        objectName: "logo"
        size: parent.size
        shadowed: false
    }
}
