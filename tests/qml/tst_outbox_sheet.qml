import QtQuick
import QtTest
import Veloma.Layout
import Veloma.Testing

TestCase {
    id: testCase
    name: "OutboxSheet"
    width: 1280
    height: 800
    when: windowShown

    readonly property Item host: testCase.parent

    Component { id: fixtureComponent; FixtureStore {} }
    Component { id: sheetComponent; OutboxSheet {} }
    Component {
        id: shellComponent
        HomeShell { height: 700 }
    }
    Component { id: spyComponent; SignalSpy {} }

    function fuel(clientId, plate, failure) {
        const item = { plate: plate, driverId: 5, driverName: "Ana Souza", liters: 35.5, total: 180,
                       odometerKm: 1000, fuelType: "GASOLINA", savedAt: "2026-12-15T10:20:00",
                       invoiceFileUrl: null, odometerPhotoUrl: null, localInvoicePath: null,
                       localOdometerPath: null, clientId: clientId }
        if (failure) {
            item.failedAt = "2026-12-15T11:00:00"
            item.failure = failure
        }
        return item
    }
    function trip(clientId) {
        return { localId: "1765794000000", plate: "QWE4R56", driverId: 5, driverName: "Ana Souza",
                 origin: "Garagem", destination: "Escola", purpose: "Transporte", startKm: 100,
                 estimatedKm: 12, startedAt: "2026-12-15T09:05:00", clientId: clientId }
    }
    function queues() {
        return {
            "veloma_offline_fuel": [fuel("f1", "ABC1D23"), fuel("f2", "ABC1D23", "Esta nota fiscal ja foi registrada")],
            "veloma_offline_trips": [trip("t1")]
        }
    }
    function makeFixture(preferences) {
        const fixture = createTemporaryObject(fixtureComponent, testCase,
                                              { role: "driver", preferences: preferences })
        tryCompare(fixture, "ready", true)
        return fixture
    }
    function openSheet(width) {
        host.width = width
        const fixture = makeFixture(queues())
        const sheet = createTemporaryObject(sheetComponent, host, { store: fixture.store })
        sheet.open()
        tryCompare(sheet, "opened", true)
        return sheet
    }
    function rowTexts(sheet, name) {
        const list = findChild(sheet.contentItem, "outboxList")
        const texts = []
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const row = list.itemAtIndex(i)
            const item = findChild(row, name)
            texts.push(item.visible ? (item.text !== undefined ? item.text : true) : null)
        }
        return texts
    }

    function test_rows_data() {
        return [ { tag: "narrow", width: 400 }, { tag: "wide", width: 1280 } ]
    }
    function test_rows(data) {
        const sheet = openSheet(data.width)
        compare(findChild(sheet.contentItem, "sheetTitle").text, "Pendencias de envio")
        compare(rowTexts(sheet, "outboxDescription"),
                ["Abastecimento ABC1D23 - 35.5 L", "Abastecimento ABC1D23 - 35.5 L", "Viagem QWE4R56: Garagem -> Escola"])
        compare(rowTexts(sheet, "outboxState"), ["aguardando", "falhou", "aguardando"])
        compare(rowTexts(sheet, "outboxFailure"), [null, "Esta nota fiscal ja foi registrada", null])
        compare(rowTexts(sheet, "outboxRetry"), [null, "Tentar de novo", null])
        compare(rowTexts(sheet, "outboxDiscard"), ["Descartar", "Descartar", "Descartar"])
        // Nothing runs past the sheet's edge.
        const list = findChild(sheet.contentItem, "outboxList")
        for (let i = 0; i < list.count; ++i) {
            const retry = findChild(list.itemAtIndex(i), "outboxDiscard")
            verify(retry.mapToItem(list, retry.width, 0).x <= list.width + 0.5)
        }
    }

    function test_discardAsksFirst() {
        const sheet = openSheet(400)
        const list = findChild(sheet.contentItem, "outboxList")
        const dialog = findChild(sheet, "discardDialog")
        mouseClick(findChild(list.itemAtIndex(1), "outboxDiscard"))
        tryCompare(dialog, "opened", true)
        compare(findChild(dialog.contentItem, "confirmMessage").text, "Descartar este registro? Ele nao sera enviado.")

        mouseClick(findChild(dialog.contentItem, "confirmCancel"))
        tryCompare(dialog, "visible", false)
        compare(sheet.outbox.count, 3)

        mouseClick(findChild(list.itemAtIndex(1), "outboxDiscard"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.contentItem, "confirmAccept"))
        tryCompare(sheet.outbox, "count", 2)
        compare(rowTexts(sheet, "outboxState"), ["aguardando", "aguardando"])
    }

    function test_bannerOpensTheSheet() {
        host.width = 400
        const fixture = makeFixture(queues())
        const shell = createTemporaryObject(shellComponent, host, {
            width: 400, store: fixture.store,
            user: { id: 1, name: "Ana Souza", email: "ana@example.org", role: "driver", driverId: 5 }
        })
        waitForRendering(shell)
        const text = findChild(shell, "statusBannerText")
        compare(text.text, "1 registro(s) com falha no envio")
        verify(findChild(shell, "syncButton").visible) // two records still wait
        mouseClick(text)
        const sheet = findChild(shell, "outboxSheet")
        tryCompare(sheet, "opened", true)
        compare(sheet.outbox.count, 3)
    }
}
