import QtQuick
import QtTest
import Veloma.Maintenance
import Veloma.Testing

TestCase {
    id: testCase
    name: "MaintenancePage"
    width: 400
    height: 800
    when: windowShown

    readonly property Item host: testCase.parent

    FixtureStore { id: full; fixture: "maintenance.json"; role: "maintenance" }
    FixtureStore {
        id: empty
        fixture: "maintenance.json"
        role: "maintenance"
        routes: ({ "GET /api/vehicles": [], "GET /api/schedules": [] })
    }

    Component {
        id: pageComponent
        MaintenancePage { width: testCase.width; height: testCase.height }
    }

    function openPage(fixture) {
        tryVerify(() => fixture.ready)
        const page = createTemporaryObject(pageComponent, host, { store: fixture.store, device: fixture.device })
        verify(page)
        return page
    }

    function test_sectionsAndCards() {
        const page = openPage(full)
        tryVerify(() => findChild(page, "vehicleCard_1") !== null)
        for (let key = 1; key <= 6; ++key)
            verify(findChild(page, "vehicleCard_" + key) !== null, "card " + key)
        verify(findChild(page, "scheduleTile_100") !== null)
        verify(findChild(page, "historyTile_200") !== null)
        verify(findChild(page, "historyTile_207") !== null)
        compare(findChild(page, "historyTile_208"), null)
        verify(!findChild(page, "noVehicles").visible)
    }

    function test_emptyFleet() {
        const page = openPage(empty)
        tryVerify(() => findChild(page, "noVehicles").visible)
        compare(findChild(page, "noVehicles").text, "Nenhum veiculo cadastrado.")
        compare(findChild(page, "vehicleCard_1"), null)
    }

    function test_scheduleDialogOpensFromACard() {
        const page = openPage(full)
        tryVerify(() => findChild(page, "vehicleCard_3") !== null)
        const button = findChild(findChild(page, "vehicleCard_3"), "scheduleButton")
        button.clicked()
        tryVerify(() => page.controller.scheduleForm.isOpen)
        compare(page.controller.scheduleForm.title, "Agendar revisao — CCC2C22")
        page.controller.scheduleForm.cancel()
        tryVerify(() => !page.controller.scheduleForm.isOpen)
    }
}
