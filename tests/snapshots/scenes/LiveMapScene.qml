// snapshot: live-map-loading widths=400,1280 height=800 settle=600 params={"loading":true}
// snapshot: live-map-empty widths=400,1280 height=800 settle=900 params={"empty":true}
// snapshot: live-map-waiting widths=400,1280 height=800 settle=900 params={"waiting":true}
// snapshot: live-map widths=400,1280 height=800 settle=1500
// snapshot: live-map-selected widths=400,1280 height=800 settle=1500 params={"select":11}
// snapshot: trip-route widths=400,1280 height=800 settle=1500 params={"route":21}
// snapshot: trip-route-empty widths=400,1280 height=800 settle=900 params={"route":99}
import QtQuick
import Veloma.Tracking
import Veloma.Testing

// The live map over tests/fixtures/live_map.json: three located vehicles with trails (one silent for
// nine minutes, one stopped) and one waiting for its first position.
// params.loading: no store yet (the first poll never ends). params.empty: no trip in progress.
// params.waiting: one trip without a position. params.select: that trip selected.
// params.route: the route page of that trip (99 has no points).
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "live_map.json"
        routes: scene.params.empty === true ? { "GET /api/trips/active-locations": [] }
              : scene.params.waiting === true
                ? { "GET /api/trips/active-locations": [{ tripId: 14, plate: "MNB2V34", hasLocation: false }] }
                : {}
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.params.route === undefined
        sourceComponent: LiveMapPage {
            store: scene.params.loading === true ? null : fixture.store
        }
    }
    Loader {
        anchors.fill: parent
        active: scene.params.route !== undefined
        sourceComponent: TripRoutePage {
            store: fixture.store
            tripId: scene.params.route
            plate: "RVA1E23"
            destination: "Hospital Regional"
        }
    }

    // The selection once the first poll has drawn the map.
    Timer {
        interval: 300
        repeat: true
        running: scene.params.select !== undefined
        onTriggered: {
            const page = loader.item
            if (page === null || scene.Window.window === null || page.controller.body !== LiveMapPageState.Map)
                return
            page.controller.select(scene.params.select)
            stop()
        }
    }
}
