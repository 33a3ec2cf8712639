// snapshot: trips-new widths=400,1280 height=800 settle=900
// snapshot: trips-new-filled widths=400,1280 height=900 settle=1400 params={"filled":true}
// snapshot: trips-no-vehicle widths=400,1280 height=800 settle=900 params={"noVehicles":true}
// snapshot: trips-in-progress widths=400,1280 height=800 settle=1200 params={"tab":1,"queued":true,"tracked":true}
// snapshot: trips-in-progress-empty widths=400,1280 height=800 settle=900 params={"tab":1,"noTrips":true}
// snapshot: trips-finish-sheet widths=400,1280 height=800 settle=1500 params={"tab":1,"sheet":true}
import QtQuick
import Veloma.Trips
import Veloma.Testing

// The driver's trips page over tests/fixtures/trips.json.
// params.filled: the new-trip form filled in (route with its estimate, inspection ticked).
// params.noVehicles: every vehicle inactive. params.tab: the tab shown (1: "Em Andamento").
// params.queued: a trip queued offline by the driver. params.tracked: trip 11 tracked on this device.
// params.noTrips: no trip in progress. params.sheet: the finishing sheet of trip 11, open.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "trips.json"
        role: "driver"
        routes: {
            const r = {}
            if (scene.params.noVehicles === true)
                r["GET /api/vehicles"] = [{ id: 2, plate: "GHI7J89", currentKm: 91000, status: "INACTIVE" }]
            if (scene.params.noTrips === true)
                r["GET /api/trips"] = []
            return r
        }
        preferences: {
            const p = {}
            if (scene.params.queued === true)
                p["veloma_offline_trips"] = [{
                    localId: "local-1", plate: "DEF4G56", driverId: 5, driverName: "Joao Carlos Souza",
                    origin: "Garagem Central", destination: "Posto de Saude do Bairro Alto", purpose: "Entrega",
                    startKm: 30500, estimatedKm: 7.25, startedAt: "2026-12-15T09:40:00-03:00",
                    startLatitude: null, startLongitude: null, localOdometerPath: "/tmp/km_ini.jpg",
                    finishQueued: false, endKm: null, localEndOdometerPath: null, observations: null,
                    endLatitude: null, endLongitude: null, gpsDistanceKm: null, finishedAt: null,
                    clientId: "client-1", serverTripId: null
                }]
            if (scene.params.tracked === true)
                p["veloma_active_tracking_trip"] = 11
            return p
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: TripsPage {
            store: fixture.store
            device: fixture.device
            tracking: fixture.tracking
            userName: fixture.user.name
            userDriverId: fixture.user.driverId
        }
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded
        onTriggered: {
            const controller = scene.page.controller
            if (scene.params.tab !== undefined)
                controller.currentTab = scene.params.tab
            if (scene.params.filled === true) {
                controller.newTrip.originText = "Prefeitura Municipal"
                controller.newTrip.destinationText = "Escola Estadual Dom Pedro II"
                controller.newTrip.purposeIndex = 2 // Vistoria
                controller.newTrip.inspectionConfirmed = true
            }
            if (scene.params.sheet === true)
                controller.openFinish("trip:11")
        }
    }
}
