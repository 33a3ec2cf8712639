// snapshot: dashboard widths=400,1280 height=800 settle=2000
// snapshot: dashboard-charts widths=400,1280 height=800 settle=2000 params={"scroll":700}
// snapshot: dashboard-lower widths=400,1280 height=800 settle=2000 params={"scroll":1500}
// snapshot: dashboard-bottom widths=400,1280 height=800 settle=2000 params={"scroll":2400}
// snapshot: dashboard-loading widths=400,1280 height=800 settle=900 params={"loading":true}
// snapshot: dashboard-error widths=400,1280 height=800 settle=1200 params={"failed":true}
// snapshot: dashboard-empty widths=400,1280 height=800 settle=1500 params={"empty":true,"scroll":500}
// snapshot: dashboard-executive widths=400,1280 height=800 settle=1500 params={"executive":true}
import QtQuick
import Veloma.Dashboard
import Veloma.Testing

// The administrators' dashboard over tests/fixtures/dashboard.json.
// params.scroll: the operational view scrolled that far. params.loading: the figures still on their
// way. params.failed: the summary refused. params.empty: a summary and lists without rows.
// params.executive: the executive view.
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    FixtureStore {
        id: fixture
        fixture: "dashboard.json"
        routes: scene.params.empty === true ? {
            "GET /api/dashboard": { "activeVehicles": 0 },
            "GET /api/dashboard/cost-per-km": [],
            "GET /api/dashboard/consumption": [],
            "GET /api/dashboard/utilization": []
        } : {}
    }

    Component.onCompleted: {
        if (scene.params.loading === true)
            fixture.delay("GET", "/api/dashboard", 60000)
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/dashboard", 503, { message: "Servidor indisponivel" })
        scene.prepared = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.prepared
        sourceComponent: DashboardPage {
            store: fixture.store
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Timer {
        interval: 600
        running: loader.item !== null
        onTriggered: {
            const page = loader.item as DashboardPage
            if (scene.params.executive === true)
                page.controller.view = DashboardPageState.Executive
            if (scene.params.scroll !== undefined) {
                const view = scene.find(page, "operationalView") as Flickable
                view.contentY = scene.params.scroll
            }
        }
    }
}
