import QtQuick
import Veloma.App

Item {
    property var fixtures
    property var params
    SplashScreen { anchors.fill: parent }
}
