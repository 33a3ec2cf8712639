// snapshot: reports widths=400,1280 height=800 settle=1500
// snapshot: reports-fuel widths=400,1280 height=800 settle=1500 params={"tab":1}
// snapshot: reports-trips widths=400,1280 height=800 settle=1500 params={"tab":2}
// snapshot: reports-print widths=400,1280 height=800 settle=4000 params={"tab":3}
// snapshot: reports-empty widths=400,1280 height=800 settle=1200 params={"empty":true}
// snapshot: reports-error widths=400,1280 height=800 settle=1200 params={"failed":true}
// snapshot: reports-loading widths=400,1280 height=800 settle=600 params={"slow":true}
import QtQuick
import Veloma.Reports
import Veloma.Testing

// The reports page over tests/fixtures/reports.json. params.tab: the tab shown first. params.empty:
// a period without records. params.failed: the server refuses the period. params.slow: the answer
// is still on its way.
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    readonly property var emptyPage: ({ "content": [], "totalElements": 0 })

    FixtureStore {
        id: fixture
        fixture: "reports.json"
        routes: scene.params.empty === true ? { "GET /api/fuel-records": scene.emptyPage, "GET /api/trips": scene.emptyPage } : {}
    }

    Component.onCompleted: {
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/fuel-records", 503, { message: "Servidor em manutencao" })
        if (scene.params.slow === true)
            fixture.delay("GET", "/api/fuel-records", 60000)
        scene.prepared = true
    }

    Loader {
        anchors.fill: parent
        active: scene.prepared && fixture.ready
        sourceComponent: ReportsPage {
            store: fixture.store
            initialTab: scene.params.tab !== undefined ? scene.params.tab : 0
        }
    }
}
