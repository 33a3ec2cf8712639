// snapshot: maintenance widths=400,1280 height=900 settle=1200
// snapshot: maintenance-empty widths=400,1280 height=800 settle=900 params={"empty":true}
// snapshot: maintenance-schedule widths=400,1280 height=900 settle=1200 params={"dialog":"schedule"}
// snapshot: maintenance-schedule-refused widths=400,1280 height=900 settle=1200 params={"dialog":"refused"}
// snapshot: maintenance-complete widths=400,1280 height=1000 settle=1400 params={"dialog":"complete"}
// snapshot: maintenance-complete-error widths=400,1280 height=1000 settle=1800 params={"dialog":"uploadFailed"}
// snapshot: maintenance-cancel widths=400,1280 height=800 settle=1200 params={"dialog":"cancel"}
import QtQuick
import Veloma.Maintenance
import Veloma.Testing

// "Revisoes" over tests/fixtures/maintenance.json (today 15/12/2026 on the fixture's clock).
// params.empty: no vehicle and no schedule. params.dialog: "schedule" (vehicle 3), "refused" (the
// same with entries that are not numbers), "complete" (schedule 100 with entries and an invoice),
// "uploadFailed" (the invoice upload refused), "cancel" (the question before cancelling).
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    FixtureStore {
        id: fixture
        fixture: "maintenance.json"
        role: "maintenance"
        routes: scene.params.empty === true ? { "GET /api/vehicles": [], "GET /api/schedules": [] } : {}
    }

    Component.onCompleted: {
        if (scene.params.dialog === "uploadFailed")
            fixture.answer("POST", "/api/upload", 500, { message: "Falha no armazenamento" })
        scene.prepared = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.prepared && fixture.ready
        sourceComponent: MaintenancePage {
            store: fixture.store
            device: fixture.device
        }
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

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

    Timer {
        interval: 100
        running: scene.loaded && scene.params.dialog !== undefined
        onTriggered: {
            const controller = scene.page.controller
            if (scene.params.dialog === "schedule" || scene.params.dialog === "refused") {
                controller.openSchedule("3")
                if (scene.params.dialog === "refused") {
                    controller.scheduleForm.estimatedCost = "mil reais"
                    controller.scheduleForm.recurring = true
                    controller.scheduleForm.intervalKm = "5 mil"
                }
            } else if (scene.params.dialog === "complete" || scene.params.dialog === "uploadFailed") {
                controller.openCompletion("100")
                controller.completionForm.actualCost = "1.250,40"
                controller.completionForm.completedKm = "50100"
                controller.completionForm.setChecked(0, true)
                controller.completionForm.setChecked(1, true)
                controller.completionForm.setRating(4)
                controller.pickInvoice()
            } else if (scene.params.dialog === "cancel") {
                scene.find(scene.page, "cancelScheduleButton").clicked()
            }
        }
    }
}
