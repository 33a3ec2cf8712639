import QtQuick
import QtTest
import Veloma.Vehicles
import Veloma.Testing

TestCase {
    id: testCase
    name: "VehiclesPage"
    width: 400
    height: 760
    when: windowShown

    readonly property Item host: testCase.parent

    FixtureStore { id: fleet; fixture: "vehicles.json" }
    FixtureStore { id: maintenanceFleet; fixture: "vehicles.json"; role: "maintenance" }
    FixtureStore {
        id: noFleet
        fixture: "vehicles.json"
        routes: ({ "GET /api/vehicles": [] })
    }

    Component {
        id: pageComponent
        VehiclesPage { width: testCase.width; height: testCase.height }
    }

    function openPage(fixture, readOnly) {
        tryVerify(() => fixture.ready)
        const page = createTemporaryObject(pageComponent, host, { store: fixture.store, readOnly: readOnly === true })
        verify(page)
        page.controller.debounceMs = 0
        return page
    }

    function test_listAndCount() {
        const page = openPage(fleet)
        const list = findChild(page, "vehicleList")
        tryCompare(list, "count", 6)
        compare(findChild(page, "countText").text, "6 veiculos")
        const card = findChild(page, "vehicleCard_ABC1D23")
        verify(card)
        compare(findChild(card, "kmLine").text, "48210 km / 50000 km  (+1790)")
    }

    function test_readOnlyHasNoActions_data() {
        return [{ tag: "admin", readOnly: false }, { tag: "maintenance", readOnly: true }]
    }
    function test_readOnlyHasNoActions(data) {
        const page = openPage(data.readOnly ? maintenanceFleet : fleet, data.readOnly)
        tryCompare(findChild(page, "vehicleList"), "count", 6)
        compare(findChild(page, "addButton").visible, !data.readOnly)
        compare(findChild(findChild(page, "vehicleCard_ABC1D23"), "cardMenu").visible, !data.readOnly)
    }

    function test_filterToNothingShowsNoMatch() {
        const page = openPage(fleet)
        page.controller.setStatusFilter("Revisao")
        page.controller.setCategoryFilter("MOTO")
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhum veiculo encontrado")
        verify(!empty.hasAction)
        verify(findChild(page, "clearFilters").visible)
        waitForRendering(page)
        mouseClick(findChild(page, "clearFilters"))
        tryCompare(findChild(page, "vehicleList"), "count", 6)
    }

    function test_emptyFleetOffersNewVehicle() {
        const page = openPage(noFleet)
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhum veiculo cadastrado")
        verify(findChild(page, "addButton").visible)
        verify(!findChild(page, "categoryFilter").visible)
    }

    function test_gridView() {
        const page = openPage(fleet)
        page.controller.gridView = true
        const grid = findChild(page, "vehicleGrid")
        tryCompare(grid, "count", 6)
        verify(grid.visible)
        compare(findChild(page, "vehicleList").count, 0)
    }

    function test_statusFilterChips() {
        const page = openPage(fleet)
        tryCompare(findChild(page, "vehicleList"), "count", 6)
        const chip = findChild(page, "filter_Revisao (1)")
        verify(chip)
        mouseClick(chip)
        tryCompare(findChild(page, "vehicleList"), "count", 1)
        compare(page.controller.statusFilter, 2)
        compare(findChild(page, "countText").text, "1 veiculo")
        waitForRendering(page)
        mouseClick(findChild(page, "filter_Todos"))
        tryCompare(findChild(page, "vehicleList"), "count", 6)
    }

    function test_dialogRefusesDottedKm() {
        const page = openPage(fleet)
        page.controller.openNew()
        const dialog = findChild(page, "vehicleDialog")
        tryVerify(() => dialog.opened)
        compare(findChild(dialog.contentItem, "dialogTitle").text, "Novo veiculo")
        dialog.vehicleForm.currentKm = "12.500"
        compare(dialog.vehicleForm.kmError, "Informe o km atual em numero inteiro, sem pontos")
        verify(!findChild(dialog.contentItem, "confirmButton").enabled)
        dialog.vehicleForm.currentKm = "12500"
        verify(findChild(dialog.contentItem, "confirmButton").enabled)
        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !page.controller.form.isOpen)
    }

    function test_correctKmFromTheCardMenu() {
        const page = openPage(fleet)
        tryCompare(findChild(page, "vehicleList"), "count", 6)
        const card = findChild(page, "vehicleCard_ABC1D23")
        mouseClick(findChild(card, "cardMenu"))
        const item = findChild(card, "correctKmItem")
        verify(item)
        compare(item.text, "Corrigir km")
        tryVerify(() => item.visible && item.width > 0)
        mouseClick(item)
        const dialog = findChild(page, "vehicleKmDialog")
        tryVerify(() => dialog.opened)
        compare(findChild(dialog.contentItem, "dialogTitle").text, "Corrigir km")
        compare(dialog.kmForm.prompt, "Km registrado de ABC1D23: 48.210 km. Informe o km correto e o motivo da correcao.")
        const confirmButton = findChild(dialog.contentItem, "confirmButton")
        verify(!confirmButton.enabled)
        findChild(dialog.contentItem, "correctKmField").text = "45300"
        verify(!confirmButton.enabled) // the reason is asked too
        findChild(dialog.contentItem, "correctKmReasonField").text = "Digitado a mais"
        verify(confirmButton.enabled)
        findChild(dialog.contentItem, "correctKmField").text = "48210"
        verify(!confirmButton.enabled)
        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !page.controller.kmForm.isOpen)
    }

    function test_dialogDatesFollowTheStoreClock() {
        const page = openPage(fleet)
        page.controller.openNew()
        const dialog = findChild(page, "vehicleDialog")
        tryVerify(() => dialog.opened)
        const entry = dialog.vehicleForm.purchaseDate
        // The fixture's clock says 15/12/2026.
        compare(entry.today.getFullYear(), 2026)
        compare(entry.monthTitle, "dezembro de 2026")
        verify(entry.pick(new Date(2026, 11, 1)))
        compare(findChild(dialog.contentItem, "purchaseDateField").value, "01/12/2026")
        compare(findChild(dialog.contentItem, "categoryChoice").labels.length, 6)
        dialog.vehicleForm.categoryIndex = 1
        compare(findChild(dialog.contentItem, "categoryChoice").value, "CAMINHAO")
        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !page.controller.form.isOpen)
    }

    function test_statusChangeAsksWithTheStatesTexts() {
        const page = openPage(fleet)
        const list = findChild(page, "vehicleList")
        tryCompare(list, "count", 6)
        list.positionViewAtEnd()
        tryVerify(() => findChild(page, "vehicleCard_XYZ9K87") !== null)
        findChild(page, "vehicleCard_XYZ9K87").statusChangeClicked()
        const confirm = findChild(page, "confirmDialog")
        tryVerify(() => confirm.opened)
        compare(findChild(confirm.contentItem, "confirmTitle").text, "Reativar veiculo?")
        compare(findChild(confirm.contentItem, "confirmMessage").text, "Tem certeza que deseja reativar XYZ9K87?")
        compare(findChild(confirm.contentItem, "confirmAccept").text, "Reativar")
        mouseClick(findChild(confirm.contentItem, "confirmCancel"))
        tryVerify(() => !confirm.visible)
    }

    function test_cardOpensProfile() {
        const page = openPage(fleet)
        tryCompare(findChild(page, "vehicleList"), "count", 6)
        mouseClick(findChild(page, "vehicleCard_ABC1D23"))
        const profile = findChild(page, "vehicleProfile")
        tryVerify(() => profile.visible)
        compare(profile.profileState.plate, "ABC1D23")
        mouseClick(findChild(profile, "backButton"))
        tryVerify(() => !profile.visible)
    }
}
