import QtQuick
import Veloma.Widgets

Item {
    property real size: 240
    width: logo.implicitWidth
    height: size
    LogoFallback {
        id: logo
        objectName: "logo"
        size: parent.size
    }
}
