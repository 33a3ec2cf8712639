// snapshot: fines widths=400,1280 height=800 settle=1200
// snapshot: fines-empty widths=400,1280 height=800 settle=900 params={"empty":true}
// snapshot: fines-failed widths=400,1280 height=800 settle=900 params={"failed":true}
// snapshot: fines-dialog widths=400,1280 height=800 settle=1200 params={"dialog":true}
// snapshot: fines-save-error widths=400,1280 height=800 settle=1500 params={"failedSave":true}
import QtQuick
import Veloma.Fines
import Veloma.Testing

// The fines page over tests/fixtures/fines.json.
// params.empty: the server lists no fine. params.failed: the list is refused. params.dialog: the
// dialog on a day with a trip of the first vehicle (its probable driver shown) and a refused amount.
// params.failedSave: the dialog after the server refused the fine.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "fines.json"
        routes: scene.params.empty === true
                ? { "GET /api/fines": { content: [], totalElements: 0, totalPages: 0, number: 0, size: 20, last: true } }
                : {}
    }

    readonly property bool prepared: fixture.ready
    onPreparedChanged: {
        if (!scene.prepared)
            return
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/fines", 500, { message: "Servidor indisponivel" })
        if (scene.params.failedSave === true)
            fixture.answer("POST", "/api/fines", 422, { message: "Data da multa no futuro" })
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: FinesPage {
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
            controller.form.fineDate.pick(new Date(2026, 11, 11))
            controller.form.infraction = "Avanco de sinal vermelho"
            controller.form.location = "Av. Brasil, 1200"
            if (scene.params.dialog === true) {
                controller.form.amount = "12O,50"
            } else {
                controller.form.amount = "195,23"
                controller.save()
            }
        }
    }
}
