import QtQuick
import QtTest
import Veloma.Fuel
import Veloma.Layout
import Veloma.Layout.Groups
import Veloma.Testing

TestCase {
    id: testCase
    name: "FuelRecordsPage"
    width: 400
    height: 800
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    Component { id: fixtureComponent; FixtureStore { fixture: "fuel_records.json" } }
    Component {
        id: pageComponent
        FuelRecordsPage { width: testCase.width; height: testCase.height }
    }
    Component {
        id: operationsComponent
        OperationsPage {
            property int clearedCount: 0
            width: testCase.width
            height: testCase.height
            onPendingFuelRecordCleared: clearedCount++
        }
    }

    Component { id: shellComponent; HomeShell { width: 1280; height: 800 } }
    Component { id: spyComponent; SignalSpy { signalName: "message" } }

    function fixture(routes) {
        const fx = createTemporaryObject(fixtureComponent, testCase, { routes: routes || {} })
        tryCompare(fx, "ready", true)
        return fx
    }

    function openPage(routes) {
        const page = createTemporaryObject(pageComponent, host, { store: fixture(routes).store })
        verify(page)
        return page
    }

    // What the server lists once record `id` has `status` (ordering the list is the server's job).
    function serverHolds(fx, id, status) {
        const list = fx.answerOf("GET", "/api/fuel-records")
        for (let i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                list[i].status = status
        }
        fx.answer("GET", "/api/fuel-records", 200, list)
    }

    function tileOf(page, key) {
        tryVerify(() => findChild(page, "fuelRecordTile_" + key) !== null, 2000, "tile " + key)
        return findChild(page, "fuelRecordTile_" + key)
    }

    function openSheet(page, key) {
        const tile = tileOf(page, key)
        findChild(page, "recordList").contentY = tile.y // on screen, to be clicked
        mouseClick(tile, 30, 30)
        const sheet = findChild(page, "fuelRecordDetail")
        tryVerify(() => sheet.opened)
        return sheet
    }

    function test_listTexts() {
        const page = openPage()
        compare(findChild(findChild(page, "pendingPill"), "pillValue").text, "3")
        tryCompare(findChild(findChild(page, "registeredPill"), "pillValue"), "text", "2")
        verify(!findChild(page, "emptyState").visible)
        tryCompare(findChild(page, "recordList"), "count", 6)
        compare(findChild(page, "countText").text, "6 abastecimentos")

        const flagged = tileOf(page, "12")
        compare(findChild(flagged, "tileTitle").text, "ABC1D23 - Joao Carlos Souza")
        compare(findChild(flagged, "tileFigures").text, "45480 km | 78.4 L | R$ 470.01")
        compare(findChild(flagged, "tileStatus").text, "Pendente")
        verify(findChild(flagged, "tileWarning").visible)
        compare(findChild(flagged, "tileWarning").text, "Acima da capacidade do tanque")
        verify(findChild(flagged, "registerButton").visible)

        const rejected = tileOf(page, "9")
        compare(findChild(rejected, "tileStatus").text, "Rejeitado")
        verify(!findChild(rejected, "tileWarning").visible)
        verify(!findChild(rejected, "registerButton").visible)
        verify(!findChild(tileOf(page, "15"), "registerButton").visible)
    }

    function test_emptyState() {
        const page = openPage({ "GET /api/fuel-records": [] })
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhum abastecimento registrado.")
        verify(!findChild(page, "recordList").visible)
        compare(findChild(findChild(page, "pendingPill"), "pillValue").text, "0")
    }

    function test_tileRegisters() {
        const fx = fixture()
        const page = createTemporaryObject(pageComponent, host, { store: fx.store })
        const tile = tileOf(page, "12")
        serverHolds(fx, 12, "APPROVED")
        mouseClick(findChild(tile, "registerButton"))
        tryCompare(findChild(findChild(page, "registeredPill"), "pillValue"), "text", "3")
        tryCompare(findChild(tileOf(page, "12"), "tileStatus"), "text", "Cadastrado")
        verify(!findChild(tileOf(page, "12"), "registerButton").visible)
        verify(!findChild(page, "fuelRecordDetail").visible)
    }

    function test_sheet_data() {
        return [
            { tag: "pending with key and photos", key: "7", status: "Pendente", actions: true, warning: false,
              nfce: "3125 0412 3456 7800 0190 6500 1000 0123 4510 0012 3456",
              invoice: "Ver Nota fiscal", odometer: "Ver Odometro",
              notice: "Ainda falta cadastrar este abastecimento no sistema da prefeitura." },
            { tag: "pending over the tank without receipt photo", key: "12", status: "Pendente", actions: true,
              warning: true, nfce: "", invoice: "Nenhuma foto da nota enviada.", odometer: "Ver Odometro",
              notice: "Ainda falta cadastrar este abastecimento no sistema da prefeitura." },
            { tag: "rejected", key: "9", status: "Rejeitado", actions: false, warning: false, nfce: "",
              invoice: "Nenhuma foto da nota enviada.", odometer: "Ver Odometro",
              notice: "Ainda falta cadastrar este abastecimento no sistema da prefeitura." },
            { tag: "registered without photos", key: "15", status: "Cadastrado", actions: false, warning: false,
              nfce: "", invoice: "Nenhuma foto da nota enviada.", odometer: "Ver Odometro",
              notice: "Este abastecimento ja foi cadastrado no sistema da prefeitura." }
        ]
    }
    function test_sheet(data) {
        const page = openPage()
        const sheet = openSheet(page, data.key)
        const content = sheet.contentItem
        compare(findChild(content, "detailTitle").text, "Abastecimento")
        compare(findChild(content, "detailStatus").text, data.status)
        compare(findChild(content, "noticeText").text, data.notice)
        compare(findChild(content, "markRegistered").visible, data.actions)
        compare(findChild(content, "rejectRecord").visible, data.actions)
        compare(findChild(content, "detailWarning").visible, data.warning)
        compare(findChild(content, "nfceKey").visible, data.nfce !== "")
        compare(findChild(content, "nfceKeyValue").text, data.nfce)

        const links = [[findChild(content, "invoiceLink"), data.invoice], [findChild(content, "odometerLink"), data.odometer]]
        for (const [link, expected] of links) {
            const button = findChild(link, "photoButton")
            const missing = findChild(link, "photoMissingText")
            if (expected.startsWith("Ver ")) {
                verify(button.visible, expected)
                compare(button.text, expected)
            } else {
                verify(!button.visible, expected)
                compare(missing.text, expected)
            }
        }
    }

    function test_markFromSheetUpdatesInPlace() {
        const fx = fixture()
        const page = createTemporaryObject(pageComponent, host, { store: fx.store })
        const sheet = openSheet(page, "7")
        serverHolds(fx, 7, "APPROVED")
        const content = sheet.contentItem
        mouseClick(findChild(content, "markRegistered"))
        tryCompare(findChild(content, "detailStatus"), "text", "Cadastrado")
        verify(sheet.opened)
        verify(!findChild(content, "markRegistered").visible)
        verify(!findChild(content, "rejectRecord").visible)
        compare(findChild(content, "noticeText").text, "Este abastecimento ja foi cadastrado no sistema da prefeitura.")
        tryCompare(page.controller, "registeredCount", 3)
    }

    function test_failedRejectKeepsButtons() {
        const fx = fixture()
        fx.answer("POST", "/api/fuel-records/12/reject", 500, { message: "Falha interna" })
        const page = createTemporaryObject(pageComponent, host, { store: fx.store })
        const sheet = openSheet(page, "12")
        const messages = createTemporaryObject(spyComponent, testCase, { target: page.controller })
        const reject = findChild(sheet.contentItem, "rejectRecord")
        mouseClick(reject)
        tryVerify(() => !page.controller.detailBusy)
        tryCompare(messages, "count", 1)
        compare(messages.signalArguments[0][0], "Erro ao rejeitar: Falha interna")
        verify(reject.visible && reject.enabled)
        verify(findChild(sheet.contentItem, "markRegistered").enabled)
        compare(findChild(sheet.contentItem, "detailStatus").text, "Pendente")
    }

    function test_pendingRecordOpensOnceFromOperations() {
        const fx = fixture()
        const operations = createTemporaryObject(operationsComponent, host,
                                                 { store: fx.store, pendingFuelRecordId: 12 })
        tryVerify(() => findChild(operations, "fuelRecordDetail") !== null && findChild(operations, "fuelRecordDetail").opened)
        let sheet = findChild(operations, "fuelRecordDetail")
        compare(findChild(sheet.contentItem, "detailWarning").visible, true)
        compare(operations.clearedCount, 1)
        sheet.close()
        tryVerify(() => !sheet.visible)

        // Away to another tab and back: the record is not opened again.
        operations.currentTab = GroupTab.Stations
        tryVerify(() => findChild(operations, "fuelRecordsPage") === null)
        operations.currentTab = GroupTab.FuelRecords
        tryVerify(() => findChild(operations, "fuelRecordsPage") !== null)
        // Opening happens as the page completes, so it would show by now.
        sheet = findChild(operations, "fuelRecordDetail")
        verify(!sheet.visible)
        compare(operations.clearedCount, 1)
    }

    // A notification tapped while the review page is already shown: the shell builds a new page,
    // which opens the record (the page it replaces must not take it).
    function test_notificationWhileShown() {
        const fx = fixture({ "GET /api/notifications/unread": [
            { id: 1, title: "Novo abastecimento", message: "ABC1D23", entityType: "FUEL_RECORD", entityId: 12, readAt: null }
        ] })
        const shell = createTemporaryObject(shellComponent, host, {
            store: fx.store,
            user: { id: 1, name: "Ana Souza", email: "ana@example.org", role: "admin", driverId: null }
        })
        const railItem = findChild(shell, "railItem_Operacao")
        tryVerify(() => railItem.visible && railItem.y > 0) // laid out once the store has loaded
        mouseClick(railItem)
        tryVerify(() => findChild(shell, "fuelRecordsPage") !== null)
        const before = findChild(shell, "fuelRecordsPage")
        shell.controller.openNotifications()
        tryVerify(() => shell.controller.sheetNotifications.count === 1)
        shell.controller.handleNotificationTap(0)
        tryVerify(() => {
            const page = findChild(shell, "fuelRecordsPage")
            return page !== null && page !== before && page.controller.detailOpen
        })
        const page = findChild(shell, "fuelRecordsPage")
        compare(page.controller.detail.key, "12")
        tryVerify(() => findChild(page, "fuelRecordDetail").opened)
    }
}
