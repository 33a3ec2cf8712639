// snapshot: vehicles widths=400,1280 height=800 settle=1200
// snapshot: vehicles-grid-filtered widths=400,1280 height=800 settle=1200 params={"grid":true,"department":"Saude","status":"Ativo"}
// snapshot: vehicles-empty widths=400,1280 height=800 settle=900 params={"empty":true}
// snapshot: vehicles-no-match widths=400,1280 height=800 settle=900 params={"status":"Revisao","category":"MOTO"}
// snapshot: vehicles-dialog-new widths=400,1280 height=800 settle=1200 params={"dialog":"new"}
// snapshot: vehicles-dialog-edit widths=400,1280 height=800 settle=1200 params={"dialog":"edit"}
// snapshot: vehicles-dialog-error widths=400,1280 height=800 settle=1600 params={"dialog":"error"}
// snapshot: vehicles-profile widths=400,1280 height=800 settle=1200 params={"profile":"ABC1D23"}
// snapshot: vehicles-profile-costs widths=400,1280 height=800 settle=1200 params={"profile":"ABC1D23","tab":3}
import QtQuick
import QtQuick.Controls
import Veloma.Vehicles
import Veloma.Testing

// The vehicles page over tests/fixtures/vehicles.json.
// params.grid, .department, .status, .category: view and filters set. params.empty: no vehicle.
// params.dialog: "new", "edit" (ABC1D23) or "error" (an edit the server refuses).
// params.profile: the sheet of the vehicle with that plate, on tab params.tab.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "vehicles.json"
        routes: scene.params.empty === true ? { "GET /api/vehicles": [] } : {}
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: VehiclesPage {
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

    function keyOf(plate) {
        const model = scene.page.controller.vehicles
        for (let row = 0; row < model.count; ++row) {
            if (model.get(row).plate === plate)
                return String(model.get(row).id)
        }
        return ""
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded
        onTriggered: {
            const c = scene.page.controller
            if (scene.params.grid === true)
                c.gridView = true
            if (scene.params.department !== undefined)
                c.setDepartmentFilter(scene.params.department)
            if (scene.params.status !== undefined)
                c.setStatusFilter(scene.params.status)
            if (scene.params.category !== undefined)
                c.setCategoryFilter(scene.params.category)
            if (scene.params.dialog === "new")
                c.openNew()
            if (scene.params.dialog === "edit" || scene.params.dialog === "error")
                c.openEdit(scene.keyOf("ABC1D23"))
            if (scene.params.dialog === "error") {
                fixture.answer("PUT", "/api/vehicles/1", 409, { message: "Ja existe um veiculo com a placa QWE4R56" })
                c.form.plate = "QWE4R56"
                c.save()
            }
            if (scene.params.profile !== undefined)
                c.profileKey = scene.keyOf(scene.params.profile)
            if (scene.params.tab !== undefined)
                tabTimer.start()
        }
    }
    Timer {
        id: tabTimer
        interval: 200
        onTriggered: scene.find(scene.page, "profileTabs").currentIndex = scene.params.tab
    }
}
