// snapshot: budget widths=400,1280 height=800 settle=1500
// snapshot: budget-empty widths=400,1280 height=800 settle=1200 params={"empty":true}
// snapshot: budget-error widths=400,1280 height=800 settle=1200 params={"failed":true}
// snapshot: budget-dialog widths=400,1280 height=800 settle=1500 params={"dialog":true}
import QtQuick
import Veloma.Reports
import Veloma.Testing

// The budget page over tests/fixtures/reports.json. params.empty: no budget this year. params.failed:
// the server refuses the budgets. params.dialog: a refused amount typed into a new budget.
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    FixtureStore {
        id: fixture
        fixture: "reports.json"
        routes: scene.params.empty === true ? { "GET /api/budgets": [] }
                                            : { "GET /api/budgets": [
                                                    { "id": 1, "department": "Saude", "year": 2026, "monthlyBudget": 300 },
                                                    { "id": 2, "department": "", "year": 2026, "monthlyBudget": 280 },
                                                    { "id": 3, "department": "Educacao", "year": 2026, "monthlyBudget": 5000 },
                                                    { "id": 4, "department": "Obras", "year": 2026, "monthlyBudget": 0 } ] }
    }

    Component.onCompleted: {
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/budgets", 503, { message: "Servidor em manutencao" })
        scene.prepared = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.prepared && fixture.ready
        sourceComponent: BudgetPage { store: fixture.store }
    }

    readonly property var page: loader.item
    Timer {
        interval: 400
        running: scene.params.dialog === true && scene.page !== null && scene.Window.window !== null
        onTriggered: {
            scene.page.controller.openNew()
            scene.page.controller.form.department = "Assistencia Social"
            scene.page.controller.form.amount = "doze mil"
            scene.page.controller.save()
        }
    }
}
