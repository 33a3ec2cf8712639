import QtQuick
import QtTest
import Veloma.Layout.Groups
import Veloma.Testing

TestCase {
    id: testCase
    name: "GroupPages"
    width: 1000
    height: 700
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    FixtureStore { id: fixture; fixture: "shell_store.json" }

    Component { id: fleet; FleetPage { width: 400; height: 600; store: fixture.store } }
    Component { id: operations; OperationsPage { width: 400; height: 600; store: fixture.store } }
    Component { id: maintenance; MaintenanceGroupPage { width: 400; height: 600; store: fixture.store } }
    Component { id: people; PeoplePage { width: 400; height: 600; store: fixture.store } }
    Component { id: more; MorePage { width: 400; height: 600; store: fixture.store } }

    function test_tabs_data() {
        return [
            { tag: "Frota", page: fleet, labels: ["Veiculos", "Documentos", "Vistorias", "Reservas"], second: "documentsPage" },
            { tag: "Operacao", page: operations, labels: ["Abastecimentos", "Viagens", "Mapa ao Vivo", "Acidentes", "Postos"],
              second: "adminTripsPage" },
            { tag: "Manutencao", page: maintenance, labels: ["Revisoes", "Multas", "Oficinas", "Pecas", "Templates"], second: "finesPage" },
            { tag: "Pessoas", page: people, labels: ["Usuarios", "Motoristas", "Scoring"], second: "driversPage" },
            { tag: "Mais", page: more, labels: ["Relatorios", "Orcamento", "Auditoria", "Configuracoes"], second: "budgetPage" }
        ]
    }
    function test_tabs(data) {
        const page = createTemporaryObject(data.page, host)
        compare(page.tabs.map(t => t.label), data.labels)
        compare(page.currentIndex, 0)
        tryVerify(() => findChild(page, "tab_" + data.labels[1]) !== null) // delegates come with the first layout
        mouseClick(findChild(page, "tab_" + data.labels[1]))
        compare(page.currentIndex, 1)
        const second = data.second ?? "comingSoon_" + data.labels[1]
        tryVerify(() => findChild(page, second) !== null)
    }

    function test_narrowTabRowsScroll_data() {
        return [ { tag: "Operacao", page: operations }, { tag: "Manutencao", page: maintenance } ]
    }
    function test_narrowTabRowsScroll(data) {
        const page = createTemporaryObject(data.page, host, { width: 360 })
        const list = findChild(page, "tabList")
        tryVerify(() => list.count === page.tabs.length && list.contentWidth > 0)
        verify(list.contentWidth > list.width)
        compare(list.contentX, 0)
    }

    function test_operationsInitialTab_data() {
        return [
            { tag: "nothing pending", fuel: null, trip: null, tab: 0 },
            { tag: "trip", fuel: null, trip: 12, tab: 1 },
            { tag: "both", fuel: 3, trip: 12, tab: 0 }
        ]
    }
    function test_operationsInitialTab(data) {
        const page = createTemporaryObject(operations, host,
                                           { pendingFuelRecordId: data.fuel, pendingTripId: data.trip })
        compare(page.currentIndex, data.tab)
    }
}
