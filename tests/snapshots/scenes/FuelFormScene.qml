// snapshot: fuel-form widths=400,1280 height=900 settle=900
// snapshot: fuel-form-filled widths=400,1280 height=1200 settle=1600 params={"filled":true}
// snapshot: fuel-form-error widths=400,1280 height=1200 settle=1600 params={"filled":true,"lowKm":true,"submit":true}
// snapshot: fuel-form-offline widths=400,1280 height=900 settle=1200 params={"offline":true}
// snapshot: fuel-form-success widths=400,1280 height=800 settle=1800 params={"filled":true,"submit":true,"offline":true}
import QtQuick
import Veloma.Fuel
import Veloma.Testing

// The driver's refuelling form over tests/fixtures/fuel_form.json.
// params.filled: both photos taken, litres and total typed. params.lowKm: a km far below the current one.
// params.offline: no connection. params.submit: "Registrar Abastecimento" pressed.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "fuel_form.json"
        role: "driver"
        photoAvailable: true
        online: scene.params.offline !== true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: FuelFormPage {
            store: fixture.store
            device: fixture.device
            userName: fixture.user.name
            userDriverId: fixture.user.driverId
        }
        onLoaded: {
            const form = loader.item.controller
            if (scene.params.filled === true) {
                form.odometerPhoto.pick()
                form.litersText = "35,5"
                form.totalText = "210,90"
                form.vehicles.kmText = scene.params.lowKm === true ? "8200" : "10120"
                pickInvoice.start()
            }
        }
    }

    // One photo at a time, as a driver takes them.
    Timer {
        id: pickInvoice
        interval: 300
        onTriggered: {
            loader.item.controller.pickInvoicePhoto()
            if (scene.params.submit === true)
                submit.start()
        }
    }
    Timer {
        id: submit
        interval: 500
        onTriggered: loader.item.controller.submit()
    }
}
