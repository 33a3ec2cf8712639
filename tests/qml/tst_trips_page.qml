import QtQuick
import QtTest
import Veloma.Trips
import Veloma.Testing

TestCase {
    id: testCase
    name: "TripsPage"
    width: 400
    height: 760
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    Component {
        id: fixtureComponent
        FixtureStore { fixture: "trips.json"; role: "driver" }
    }
    Component {
        id: pageComponent
        TripsPage { width: testCase.width; height: testCase.height }
    }

    function openPage(routes) {
        const fx = createTemporaryObject(fixtureComponent, testCase, { routes: routes || {} })
        tryCompare(fx, "ready", true)
        const page = createTemporaryObject(pageComponent, host, {
            store: fx.store, device: fx.device, tracking: fx.tracking, userName: fx.user.name, userDriverId: fx.user.driverId
        })
        verify(page)
        return page
    }

    function showTab(page, label) {
        const button = findChild(page, "tab_" + label)
        verify(button, label)
        mouseClick(button)
    }

    function test_tabs() {
        const page = openPage()
        compare(findChild(page, "tab_Nova Viagem").text, "Nova Viagem")
        compare(findChild(page, "tab_Em Andamento").text, "Em Andamento")
        verify(findChild(page, "newTripForm").visible)
        showTab(page, "Em Andamento")
        compare(page.controller.currentTab, 1)
        tryVerify(() => findChild(page, "tripCards").visible)
    }

    function test_newTripForm() {
        const page = openPage({ "GET /api/vehicles": [
            { id: 1, plate: "ABC1D23", brand: "Fiat", model: "Strada", currentKm: 48210, status: "ACTIVE" },
            { id: 3, plate: "DEF4G56", brand: "Volkswagen", model: "Gol", currentKm: 30500, status: "ACTIVE" }] })
        const vehicles = findChild(page, "vehicleChoice")
        compare(vehicles.labels.length, 2)
        compare(vehicles.value, "ABC1D23 - Fiat Strada")
        compare(findChild(page, "kmField").text, "48210")
        compare(findChild(page, "kmHint").text, "Km cadastrado do veiculo: 48210. Confirme o km real na foto abaixo.")
        compare(findChild(page, "purposeChoice").value, "Reuniao")
        compare(findChild(page, "useLocation").text, "Local atual")
        compare(findChild(page, "openMaps").text, "Abrir Maps")
        verify(!findChild(page, "estimateText").visible)

        const start = findChild(page, "startTrip")
        compare(start.text, "Iniciar viagem")
        verify(!start.enabled)
        mouseClick(findChild(page, "inspectionBox"))
        verify(page.controller.newTrip.inspectionConfirmed)
        verify(start.enabled)

        // Choosing a vehicle fills its km.
        vehicles.chosen(1)
        compare(vehicles.value, "DEF4G56 - Volkswagen Gol")
        compare(findChild(page, "kmField").text, "30500")
        compare(findChild(page, "kmHint").text, "Km cadastrado do veiculo: 30500. Confirme o km real na foto abaixo.")
        findChild(page, "purposeChoice").chosen(2)
        compare(findChild(page, "purposeChoice").value, "Vistoria")
    }

    function test_noActiveVehicle() {
        const page = openPage({ "GET /api/vehicles": [{ id: 2, plate: "GHI7J89", currentKm: 1, status: "INACTIVE" }] })
        const empty = findChild(page, "noVehicles")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhum veiculo ativo")
        compare(empty.message, "Cadastre ou ative um veiculo antes de iniciar uma viagem.")
        verify(!findChild(page, "newTripForm").visible)
    }

    function test_messagesGoToTheSnackBar() {
        const page = openPage()
        const said = []
        page.controller.message.connect(text => said.push(text))
        mouseClick(findChild(page, "openMaps"))
        compare(said, ["Informe saida e destino primeiro."])
        verify(!findChild(page, "messageLine"))
        verify(!findChild(page, "syncBanner"))
    }

    function test_tripCards() {
        const page = openPage()
        showTab(page, "Em Andamento")
        const card = findChild(page, "onlineTripCard")
        tryVerify(() => card && card.visible)
        compare(findChild(card, "routeText").text, "Prefeitura → Hospital Municipal")
        compare(findChild(card, "healthText").text, "Rota nao registrada neste aparelho")
        compare(findChild(card, "finishTrip").text, "Finalizar viagem")
        verify(!findChild(page, "noTripsInProgress").visible)
    }

    function test_noTripInProgress() {
        const page = openPage({ "GET /api/trips": [] })
        showTab(page, "Em Andamento")
        const empty = findChild(page, "noTripsInProgress")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhuma viagem em andamento")
        compare(empty.message, "As viagens ativas aparecerao aqui.")
    }

    function test_finishSheetOpens() {
        const page = openPage()
        showTab(page, "Em Andamento")
        const card = findChild(page, "onlineTripCard")
        tryVerify(() => card && card.visible)
        mouseClick(findChild(card, "finishTrip"))
        const sheet = findChild(page, "finishSheet")
        tryVerify(() => sheet.opened)
        const content = sheet.contentItem
        compare(findChild(content, "sheetTitle").text, "Finalizar viagem")
        compare(findChild(content, "finishRoute").text, "Prefeitura → Hospital Municipal")
        compare(findChild(content, "finishStartKm").text, "Km inicial: 48100 | Km atual cadastrado: 48210")
        compare(findChild(content, "endKmField").text, "48210")
        verify(findChild(content, "photoHint").visible)
        compare(findChild(content, "finishButton").text, "Finalizar viagem")

        // A refused end km keeps the sheet open and says why.
        findChild(content, "endKmField").text = "48100"
        mouseClick(findChild(content, "finishButton"))
        compare(findChild(content, "formError").text, "Informe um km final maior que 48100.")
        verify(sheet.opened)
        verify(!findChild(content, "pendingPoints").visible)
    }
}
