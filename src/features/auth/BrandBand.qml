pragma ComponentBehavior: Bound

import QtQuick
import Veloma.Theme
import Veloma.Widgets

// The left pane of the wide sign-in page: its background, and its words (BrandBandContent).
Item {
    id: band
    // True once the page's first frame is on screen: the words are built then.
    property bool showDeferred: true
    clip: true

    DiagonalGradient {
        anchors.fill: parent
        from: "#EAF2FD"
        to: "#F7FAFF"
    }
    RadialGlow {
        readonly property real radius: Math.max(band.width, band.height) * 0.45
        x: band.width * 0.95 - radius
        y: band.height * 0.05 - radius
        width: 2 * radius
        height: 2 * radius
        color: Qt.rgba(31 / 255, 111 / 255, 235 / 255, 0.16)
    }
    RadialGlow {
        readonly property real radius: Math.max(band.width, band.height) * 0.4
        x: band.width * 0.05 - radius
        y: band.height * 0.98 - radius
        width: 2 * radius
        height: 2 * radius
        color: Qt.rgba(91 / 255, 164 / 255, 58 / 255, 0.14)
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.line
    }

    // The words are built after the page's first frame (and not at all while the band is hidden, on
    // narrow screens); the background is drawn at once.
    Loader {
        anchors.fill: parent
        active: band.visible && band.showDeferred
        asynchronous: true
        source: "BrandBandContent.qml"
    }
}
