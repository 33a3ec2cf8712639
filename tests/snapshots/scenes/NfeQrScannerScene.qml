// snapshot: nfe-scanner widths=400,1280 height=800 settle=600
// snapshot: nfe-scanner-no-code widths=400,1280 height=800 settle=2000 params={"pick":true}
// snapshot: nfe-scanner-camera widths=400,1280 height=800 settle=600 params={"camera":true}
import QtQuick
import Veloma.Fuel
import Veloma.Testing

// The receipt QR scanner. Default: no camera (the picture button). params.pick: a picture without
// a code was chosen. params.camera: a camera is there (the fake one shows no picture).
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        cameraAvailable: scene.params.camera === true
    }

    // Built once the fixture's camera switch is set.
    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.cameraAvailable === (scene.params.camera === true)
        sourceComponent: NfeQrScanner {
            device: fixture.device
        }
    }

    Timer {
        interval: 50
        running: scene.params.pick === true && loader.item !== null && scene.Window.window !== null
                 && scene.width > 0
        onTriggered: loader.item.controller.readImage()
    }
}
