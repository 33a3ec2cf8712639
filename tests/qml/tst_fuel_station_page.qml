import QtQuick
import QtTest
import Veloma.Fuel
import Veloma.Testing

TestCase {
    id: testCase
    name: "FuelStationPage"
    width: 400
    height: 760
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    FixtureStore { id: stations; fixture: "fuel_stations.json" }
    FixtureStore {
        id: noStations
        fixture: "fuel_stations.json"
        routes: ({ "GET /api/fuel-stations": [] })
    }
    FixtureStore {
        id: oneStation
        fixture: "fuel_stations.json"
        routes: ({ "GET /api/fuel-stations": [{ id: 9, name: "Posto Unico", cnpj: "1", active: false }] })
    }

    Component {
        id: pageComponent
        FuelStationPage { width: testCase.width; height: testCase.height }
    }

    function openPage(store) {
        const page = createTemporaryObject(pageComponent, host, { store: store })
        verify(page)
        tryVerify(() => !page.controller.loading)
        return page
    }

    function stationList(page) {
        return findChild(page, "stationList")
    }

    function test_emptyList() {
        const page = openPage(noStations.store)
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhum posto cadastrado")
        verify(!stationList(page).visible)
    }

    function test_oneCardPerStation() {
        const page = openPage(stations.store)
        const list = stationList(page)
        tryCompare(list, "count", 5)
        compare(findChild(page, "countText").text, "5 postos")
        verify(!findChild(page, "emptyState").visible)
        for (let key = 1; key <= 5; ++key)
            tryVerify(() => findChild(page, "stationCard_" + key) !== null, 1000, "card " + key)
    }

    function test_stationsOfTheAnswer() {
        const page = openPage(oneStation.store)
        tryCompare(stationList(page), "count", 1)
        compare(findChild(page, "countText").text, "1 posto")
        tryVerify(() => findChild(page, "stationCard_9") !== null)
        verify(findChild(findChild(page, "stationCard_9"), "inactiveChip").visible)
    }

    function test_inactiveCard_data() {
        return [
            { tag: "active", key: "1", editable: true },
            { tag: "inactive", key: "3", editable: false },
            { tag: "without active", key: "4", editable: true }
        ]
    }
    function test_inactiveCard(data) {
        const page = openPage(stations.store)
        tryVerify(() => findChild(page, "stationCard_" + data.key) !== null)
        const card = findChild(page, "stationCard_" + data.key)
        compare(findChild(card, "editButton").visible, data.editable)
        compare(findChild(card, "inactiveChip").visible, !data.editable)
        if (!data.editable)
            compare(findChild(card, "inactiveChip").text, "Inativo")

        // The detail sheet offers "Editar" only for a station that can be edited.
        mouseClick(card, 60, card.height / 2)
        const details = findChild(page, "stationDetails")
        tryVerify(() => details.opened)
        compare(findChild(details.contentItem, "editDetails").visible, data.editable)
        details.close()
        tryVerify(() => !details.visible)
    }

    function test_newStationDialog() {
        const page = openPage(stations.store)
        const add = findChild(page, "addButton")
        compare(add.Accessible.name, "Novo posto")
        mouseClick(add)
        const dialog = findChild(page, "stationDialog")
        tryVerify(() => dialog.opened)
        compare(findChild(dialog.contentItem, "dialogTitle").text, "Novo Posto")
        compare(findChild(dialog.contentItem, "confirmButton").text, "Criar")
        compare(findChild(dialog.contentItem, "cancelButton").text, "Cancelar")
        compare(findChild(dialog.contentItem, "nameField").text, "")

        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !dialog.visible)
        verify(!page.controller.form.isOpen)
    }

    function test_refusedPriceShownInField() {
        const page = openPage(stations.store)
        mouseClick(findChild(page, "addButton"))
        const dialog = findChild(page, "stationDialog")
        tryVerify(() => dialog.opened)
        const gasoline = findChild(dialog.contentItem, "gasolineField")
        const error = findChild(gasoline, "priceError")
        verify(!error.visible)
        mouseClick(gasoline.field)
        keyClick(Qt.Key_A)
        tryVerify(() => error.visible)
        compare(error.text, "Preco invalido")
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        verify(dialog.opened)
    }

    function test_searchNarrowsList() {
        const page = openPage(stations.store)
        const list = stationList(page)
        tryCompare(list, "count", 5)
        const search = findChild(page, "searchField")
        mouseClick(search)
        for (const c of "bela")
            keyClick(c)
        tryCompare(list, "count", 1)
        compare(findChild(page, "countText").text, "1 posto")
        tryVerify(() => findChild(page, "stationCard_4") !== null)

        for (const c of "zzz")
            keyClick(c)
        tryCompare(list, "count", 0)
        const empty = findChild(page, "emptyState")
        verify(empty.visible)
        compare(empty.title, "Nenhum posto encontrado")
    }
}
