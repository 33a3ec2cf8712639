// snapshot: accidents widths=400,1280 height=800 settle=1200
// snapshot: accidents-empty widths=400,1280 height=800 settle=900 params={"empty":true}
// snapshot: accidents-failed widths=400,1280 height=800 settle=900 params={"failed":true}
// snapshot: accidents-dialog widths=400,1280 height=1000 settle=1200 params={"dialog":true}
// snapshot: accidents-save-error widths=400,1280 height=1000 settle=1500 params={"failedSave":true}
import QtQuick
import Veloma.Accidents
import Veloma.Testing

// The accidents page over tests/fixtures/accidents.json (now is 15/12/2026 10:00).
// params.empty / params.failed: no accident / the list refused. params.dialog: the dialog with a
// moment in the future. params.failedSave: the dialog after the server refused the accident.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "accidents.json"
        routes: scene.params.empty === true
                ? { "GET /api/accidents": { content: [], totalElements: 0, totalPages: 0, number: 0, size: 20, last: true } }
                : {}
    }

    readonly property bool prepared: fixture.ready
    onPreparedChanged: {
        if (!scene.prepared)
            return
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/accidents", 500, { message: "Servidor indisponivel" })
        if (scene.params.failedSave === true)
            fixture.answer("POST", "/api/accidents", 422, { message: "Veiculo QRT4E56 esta inativo" })
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: AccidentsPage {
            store: fixture.store
        }
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && !scene.page.status.loading
                                   && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded && (scene.params.dialog === true || scene.params.failedSave === true)
        onTriggered: {
            const controller = scene.page.controller
            controller.openNew()
            const form = controller.form
            form.vehicleIndex = 1
            form.location = "Rua Sao Jose x Av. Brasil"
            form.description = "Colisao traseira no semaforo"
            form.hasVictims = true
            if (scene.params.dialog === true) {
                form.time = "18:45"
            } else {
                form.day.pick(new Date(2026, 11, 14))
                form.time = "17:40"
                controller.save()
            }
        }
    }
}
