import QtQuick
import Veloma.Theme

// A vehicle's photo cropped to its box, decoded at the box's size; without a photo, or when it
// cannot be loaded, the plate on a primary-coloured gradient.
Item {
    id: root
    property string source
    property string plate
    property real radius: 8

    clip: true

    Image {
        id: photo
        anchors.fill: parent
        source: root.source
        sourceSize.width: Math.ceil(root.width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        visible: status === Image.Ready
    }

    Rectangle {
        objectName: "placeholder"
        anchors.fill: parent
        visible: photo.status !== Image.Ready
        radius: root.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.7) }
        }
        Text {
            anchors.fill: parent
            anchors.margins: 4
            text: root.plate
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.bold: true
            color: Theme.onPrimary
        }
    }
}
