// snapshot: reservations-admin widths=400,1280 height=800 settle=1200
// snapshot: reservations-driver widths=400,1280 height=800 settle=1200 params={"driver":true}
// snapshot: reservations-driver-empty widths=400,1280 height=800 settle=900 params={"driver":true,"empty":true}
// snapshot: reservations-dialog widths=400,1280 height=900 settle=1400 params={"driver":true,"dialog":true}
// snapshot: reservations-refused widths=400,1280 height=900 settle=1600 params={"driver":true,"refused":true}
import QtQuick
import Veloma.Reservations
import Veloma.Testing

// The reservations page over tests/fixtures/reservations.json: the administrators' tab, or the
// driver's page (params.driver). params.empty: no reservation. params.dialog: the request dialog with
// an end before its start. params.refused: the dialog after the server refused an overlap.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "reservations.json"
        role: scene.params.driver === true ? "driver" : "admin"
        routes: scene.params.empty === true
                ? { "GET /api/v1/reservations": { content: [], totalElements: 0, totalPages: 0, number: 0, size: 20, last: true } }
                : {}
    }

    readonly property bool prepared: fixture.ready
    onPreparedChanged: {
        if (!scene.prepared)
            return
        if (scene.params.refused === true)
            fixture.answer("POST", "/api/v1/reservations", 409, { message: "Veiculo ja reservado neste periodo" })
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ReservationsPage {
            store: fixture.store
            driverMode: scene.params.driver === true
            driverId: scene.params.driver === true ? 5 : null
        }
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && !scene.page.status.loading
                                   && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded && (scene.params.dialog === true || scene.params.refused === true)
        onTriggered: {
            const controller = scene.page.controller
            controller.openNew()
            const form = controller.form
            form.reason = "Visita tecnica a Escola Rural"
            form.vehicleIndex = 0
            form.startDate.pick(new Date(2026, 11, 18))
            form.startTime = "14:00"
            form.endDate.pick(new Date(2026, 11, 18))
            if (scene.params.dialog === true) {
                form.endTime = "9:30"
            } else {
                form.endTime = "17:30"
                controller.save()
            }
        }
    }
}
