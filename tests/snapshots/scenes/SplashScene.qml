// snapshot: splash widths=400,1280 height=800 settle=1800
import QtQuick
import Veloma.App

Item {
    property var fixtures
    property var params
    SplashScreen { anchors.fill: parent }
}
