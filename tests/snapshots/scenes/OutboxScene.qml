// snapshot: outbox-banner widths=400,1280 height=800 settle=1500 params={}
// snapshot: outbox widths=400,1280 height=800 settle=2500 params={"sheet":true}
// snapshot: outbox-discard widths=400,1280 height=800 settle=3000 params={"sheet":true,"confirm":true}
import QtQuick
import Veloma.Layout
import Veloma.Testing

// A driver's shell with queued records, two of them refused by the server: the banner, the
// "Pendencias de envio" sheet it opens, and the discard confirmation.
Item {
    id: scene
    property var fixtures
    property var params

    function fuel(clientId, plate, liters, savedAt, failure) {
        const item = { plate: plate, driverId: 5, driverName: "Carlos Mendes", liters: liters, total: liters * 6.2,
                       odometerKm: 45210, fuelType: "GASOLINA", savedAt: savedAt,
                       invoiceFileUrl: null, odometerPhotoUrl: null, localInvoicePath: null,
                       localOdometerPath: null, clientId: clientId }
        if (failure) {
            item.failedAt = "2026-12-15T11:02:00"
            item.failure = failure
        }
        return item
    }
    function trip(clientId, localId, origin, destination, startedAt, failure) {
        const item = { localId: localId, plate: "QWE4R56", driverId: 5, driverName: "Carlos Mendes",
                       origin: origin, destination: destination, purpose: "Transporte escolar",
                       startKm: 88120, estimatedKm: 14, startedAt: startedAt, clientId: clientId }
        if (failure) {
            item.failedAt = "2026-12-15T11:02:00"
            item.failure = failure
        }
        return item
    }

    FixtureStore {
        id: fixture
        fixture: "shell_store.json"
        role: "driver"
        preferences: ({
            "veloma_offline_fuel": [
                scene.fuel("f1", "ABC1D23", 35.5, "2026-12-15T10:20:00", ""),
                scene.fuel("f2", "ABC1D23", 42, "2026-12-15T08:47:00", "Esta nota fiscal ja foi registrada")
            ],
            "veloma_offline_trips": [
                scene.trip("t1", "1765792800000", "Garagem", "Escola", "2026-12-14T07:30:00",
                           "Veiculo nao encontrado"),
                scene.trip("t2", "1765796400000", "Secretaria de Saude, Centro", "Escola Rural Sitio Grande, Sitio Grande",
                           "2026-12-15T09:05:00", "")
            ]
        })
    }

    HomeShell {
        anchors.fill: parent
        store: fixture.store
        user: fixture.user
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
    // params.sheet: the sheet opened by a tap on the banner; params.confirm: then "Descartar" on the
    // refused refuelling.
    Timer {
        interval: 50
        running: scene.params.sheet === true && fixture.ready && scene.Window.window !== null && scene.width > 0
        onTriggered: {
            scene.find(scene, "statusBanner").outboxRequested()
            if (scene.params.confirm === true)
                confirmTimer.start()
        }
    }
    Timer {
        id: confirmTimer
        interval: 900
        onTriggered: {
            const overlay = scene.Window.window.contentItem
            const list = scene.find(overlay, "outboxList")
            scene.find(list.itemAtIndex(1), "outboxDiscard").clicked()
        }
    }
}
