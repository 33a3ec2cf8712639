// snapshot: fuel-records widths=400,1280 height=800 settle=2000
// snapshot: fuel-records-empty widths=400,1280 height=800 settle=1500 params={"empty":true}
// snapshot: fuel-records-sheet widths=400,1280 height=800 settle=2000 params={"details":"7"}
// snapshot: fuel-records-sheet-flagged widths=400,1280 height=800 settle=2000 params={"details":"12"}
// snapshot: fuel-records-sheet-rejected widths=400,1280 height=800 settle=2000 params={"details":"9"}
import QtQuick
import Veloma.Fuel
import Veloma.Testing

// The fuel records review page over tests/fixtures/fuel_records.json.
// params.empty: the server answers no record. params.details: the detail sheet of the record with
// that id, opened as the shell does after a notification.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "fuel_records.json"
        routes: scene.params.empty === true ? { "GET /api/fuel-records": [] } : {}
    }

    Loader {
        anchors.fill: parent
        active: scene.Window.window !== null && scene.width > 0
        sourceComponent: FuelRecordsPage {
            store: fixture.store
            pendingFuelRecordId: scene.params.details !== undefined ? Number(scene.params.details) : null
        }
    }
}
