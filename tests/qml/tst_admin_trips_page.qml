import QtQuick
import QtTest
import Veloma.Trips
import Veloma.Layout.Groups
import Veloma.Testing

TestCase {
    id: testCase
    name: "AdminTripsPage"
    width: 400
    height: 800
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    Component { id: fixtureComponent; FixtureStore { fixture: "admin_trips.json" } }
    Component {
        id: pageComponent
        AdminTripsPage { width: testCase.width; height: testCase.height }
    }
    Component {
        id: operationsComponent
        OperationsPage {
            property int clearedCount: 0
            width: testCase.width
            height: testCase.height
            onPendingTripCleared: clearedCount++
        }
    }

    function fixture(routes) {
        const fx = createTemporaryObject(fixtureComponent, testCase, { routes: routes || {} })
        tryCompare(fx, "ready", true)
        return fx
    }

    function openPage(routes) {
        const fx = fixture(routes)
        const page = createTemporaryObject(pageComponent, host, { store: fx.store, device: fx.device })
        verify(page)
        return page
    }

    function cardOf(page, key) {
        tryVerify(() => findChild(page, "adminTripCard_" + key) !== null, 3000, "card " + key)
        return findChild(page, "adminTripCard_" + key)
    }

    function openSheet(page, key) {
        const card = cardOf(page, key)
        mouseClick(card, 30, 20)
        const sheet = findChild(page, "adminTripDetail")
        tryVerify(() => sheet.opened)
        return sheet
    }

    function metric(sheet, label) {
        const metrics = findChild(sheet.contentItem, "detailMetrics")
        for (let i = 0; i < metrics.children.length; ++i) {
            if (metrics.children[i].label === label)
                return metrics.children[i].value
        }
        return "<none>"
    }

    function test_listTexts() {
        const page = openPage()
        tryCompare(findChild(findChild(page, "openPill"), "pillValue"), "text", "1")
        compare(findChild(findChild(page, "finishedPill"), "pillValue").text, "2")
        tryCompare(findChild(page, "tripList"), "count", 3)
        compare(findChild(page, "countText").text, "3 viagens")

        const finished = cardOf(page, "12")
        compare(findChild(finished, "cardTitle").text, "QWE4R56 - Marina Alves")
        compare(findChild(finished, "cardRoute").text, "Prefeitura -> Escola Municipal Monteiro Lobato")
        compare(findChild(finished, "cardTimes").text, "05/03/2025 08:07 ate 05/03/2025 09:15")
        compare(findChild(finished, "cardStatus").text, "Finalizada")
        verify(!findChild(finished, "cardWarning").visible)

        const flagged = cardOf(page, "9")
        compare(findChild(flagged, "cardStatus").text, "Finalizada")
        verify(findChild(flagged, "cardWarning").visible)
        compare(findChild(cardOf(page, "15"), "cardStatus").text, "Aberta")
    }

    function test_emptyList() {
        const page = openPage({ "GET /api/trips": { content: [], totalElements: 0, last: true } })
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhuma viagem registrada.")
    }

    function test_sheetOfAFinishedTrip() {
        const page = openPage()
        const sheet = openSheet(page, "12")
        compare(metric(sheet, "Km real"), "50")
        compare(metric(sheet, "Km por GPS"), "47.2")
        compare(metric(sheet, "Diferenca"), "2.8 km")
        compare(findChild(sheet.contentItem, "observations").text, "Transito intenso na volta.")
        const end = findChild(sheet.contentItem, "endMapButton")
        compare(end.text, "Abrir chegada no mapa")
        verify(end.enabled)
        verify(findChild(sheet.contentItem, "photoButton").visible)
        verify(!findChild(sheet.contentItem, "photoMissing").visible)
        // No route page yet: the action is not offered.
        verify(!findChild(sheet.contentItem, "routeButton").visible)
    }

    function test_sheetOfAnOpenTrip() {
        const page = openPage()
        const sheet = openSheet(page, "15")
        compare(metric(sheet, "Km final"), "Em andamento")
        compare(metric(sheet, "Diferenca"), "-")
        const end = findChild(sheet.contentItem, "endMapButton")
        compare(end.text, "Abrir chegada no mapa indisponivel")
        verify(!end.enabled)
        verify(findChild(sheet.contentItem, "photoMissing").visible)
    }

    function test_pendingTripOpensFromTheGroupPage() {
        const fx = fixture()
        const page = createTemporaryObject(operationsComponent, host,
                                           { store: fx.store, device: fx.device, pendingTripId: 12 })
        tryVerify(() => findChild(page, "adminTripsPage") !== null)
        const sheet = findChild(findChild(page, "adminTripsPage"), "adminTripDetail")
        tryVerify(() => sheet.opened, 3000)
        compare(page.clearedCount, 1)
        compare(page.pendingTripId, null)
    }
}
