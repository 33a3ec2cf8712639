import QtQuick
import QtTest
import Veloma.Dashboard
import Veloma.Testing

TestCase {
    id: testCase
    name: "DashboardPage"
    width: 400
    height: 760
    when: windowShown

    readonly property Item host: testCase.parent

    FixtureStore { id: figures; fixture: "dashboard.json" }
    FixtureStore { id: refused; fixture: "dashboard.json" }

    Component {
        id: pageComponent
        DashboardPage { width: testCase.width; height: testCase.height }
    }

    function openPage(store) {
        const page = createTemporaryObject(pageComponent, host, { store: store })
        verify(page)
        tryVerify(() => !page.controller.loading)
        return page
    }

    function visibleTexts(item, out) {
        if (item.visible === false)
            return out
        if (item.text !== undefined && typeof item.text === "string" && item.text !== "")
            out.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            visibleTexts(item.children[i], out)
        return out
    }

    function test_operationalFigures() {
        const page = openPage(figures.store)
        const texts = visibleTexts(page, [])
        for (const expected of ["Indicadores", "Operacional", "Executivo", "Este ano", "Alertas Criticos",
                                "3 Revisoes vencidas", "Veiculos ativos", "38", "R$ 115k", "Gastos Mensais",
                                "Comparativo por Secretaria", "Saude", "Ranking de Veiculos Mais Caros",
                                "RTA-1A23 - Hilux SW4", "R$ 14211"])
            verify(texts.indexOf(expected) >= 0, expected)
        verify(findChild(page, "alertsBlock").visible)
        verify(!findChild(page, "emptyState").visible)
    }

    function test_failedLoadOffersRetry() {
        refused.answer("GET", "/api/dashboard", 503, { message: "Servidor indisponivel" })
        const page = openPage(refused.store)
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nao foi possivel carregar o painel")
        compare(empty.message, "Servidor indisponivel")
        refused.answer("GET", "/api/dashboard", 200, { activeVehicles: 7 })
        mouseClick(findChild(page, "emptyStateAction"))
        tryVerify(() => findChild(page, "metricGrid").visible)
        verify(!empty.visible)
        verify(!findChild(page, "alertsBlock").visible)
    }

    function test_executiveView() {
        const page = openPage(figures.store)
        mouseClick(findChild(page, "executiveSegment"))
        tryVerify(() => visibleTexts(page, []).indexOf("72.5%") >= 0)
        const texts = visibleTexts(page, [])
        verify(texts.indexOf("Conformidade") >= 0)
        verify(texts.indexOf("R$ 136676.8") >= 0)
        verify(!findChild(page, "rangeChips").visible)
    }
}
