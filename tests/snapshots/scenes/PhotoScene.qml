// snapshot: photo-refused widths=400,1280 height=700 settle=900 params={"reference":"file:///etc/hostname"}
import QtQuick
import Veloma.Widgets

Item {
    id: scene
    property var fixtures
    property var params
    FullScreenPhoto {
        id: viewer
    }
    // The viewer covers the window's overlay, which exists once the scene is in a shown window.
    Timer {
        interval: 50
        running: scene.Window.window !== null && scene.width > 0
        onTriggered: viewer.show(scene.params.reference, "Foto do odometro")
    }
}
