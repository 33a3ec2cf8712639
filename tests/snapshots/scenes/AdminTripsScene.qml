// snapshot: admin-trips widths=400,1280 height=800 settle=2000
// snapshot: admin-trips-empty widths=400,1280 height=800 settle=1500 params={"empty":true}
// snapshot: admin-trips-failed widths=400,1280 height=800 settle=1500 params={"failed":true}
// snapshot: admin-trips-sheet widths=400,1280 height=900 settle=2000 params={"details":12}
// snapshot: admin-trips-sheet-open widths=400,1280 height=800 settle=2000 params={"details":15,"route":true}
import QtQuick
import Veloma.Trips
import Veloma.Testing

// The administrators' trip list over tests/fixtures/admin_trips.json.
// params.empty: the server answers no trip. params.failed: the list cannot be read.
// params.details: the detail sheet of the trip with that id, opened as after a notification.
// params.route: a route page is available ("Ver rota completa no mapa" shows).
Item {
    id: scene
    property var fixtures
    property var params
    property bool armed: false

    FixtureStore {
        id: fixture
        fixture: "admin_trips.json"
        routes: scene.params.empty === true
                ? { "GET /api/trips": { content: [], totalElements: 0, last: true },
                    "GET /api/trips/summary": { open: 0, finished: 0 } }
                : {}
        onReadyChanged: {
            if (!ready)
                return
            if (scene.params.failed === true)
                fixture.answer("GET", "/api/trips", 503, { message: "Servidor indisponivel no momento" })
            scene.armed = true
        }
    }

    Loader {
        anchors.fill: parent
        active: scene.Window.window !== null && scene.width > 0 && scene.armed
        sourceComponent: AdminTripsPage {
            store: fixture.store
            device: fixture.device
            routePageAvailable: scene.params.route === true
            pendingTripId: scene.params.details !== undefined ? Number(scene.params.details) : null
        }
    }
}
