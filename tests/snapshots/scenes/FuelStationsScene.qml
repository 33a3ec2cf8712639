// snapshot: fuel-stations widths=400,1280 height=800 settle=1200
// snapshot: fuel-stations-empty widths=400,1280 height=800 settle=700 params={"empty":true}
// snapshot: fuel-stations-dialog widths=400,1280 height=800 settle=900 params={"dialog":true}
// snapshot: fuel-stations-details widths=400,1280 height=800 settle=900 params={"details":"1"}
// snapshot: fuel-stations-save-error widths=400,1280 height=800 settle=1400 params={"failedSave":true}
import QtQuick
import Veloma.Fuel
import Veloma.Testing

// The fuel stations page over tests/fixtures/fuel_stations.json.
// params.empty: the server answers no station. params.dialog: the new-station dialog opened.
// params.details: the detail sheet of the station with that id ("1"). params.failedSave: the edit
// dialog of station 2 after a refused save, with a refused price typed afterwards.
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    FixtureStore {
        id: fixture
        fixture: "fuel_stations.json"
        routes: scene.params.empty === true ? { "GET /api/fuel-stations": [] } : {}
    }

    Component.onCompleted: {
        if (scene.params.failedSave === true)
            fixture.answer("PUT", "/api/fuel-stations/2", 409, { message: "CNPJ ja cadastrado" })
        scene.prepared = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.prepared
        sourceComponent: FuelStationPage {
            store: fixture.store
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && !scene.page.controller.loading
                                   && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded && (scene.params.dialog === true || scene.params.details !== undefined
                                  || scene.params.failedSave === true)
        onTriggered: {
            const controller = scene.page.controller
            if (scene.params.dialog === true)
                controller.openNew()
            if (scene.params.details !== undefined)
                scene.find(scene.page, "stationCard_" + scene.params.details).clicked()
            if (scene.params.failedSave === true) {
                controller.openEdit("2")
                controller.form.gasolinePrice = "5,79"
                controller.save()
                refusedPrice.start()
            }
        }
    }
    Timer {
        id: refusedPrice
        interval: 300
        onTriggered: scene.page.controller.form.ethanolPrice = "4.0.5"
    }
}
