// snapshot: scoring widths=400,1280 height=800 settle=1000
// snapshot: scoring-empty widths=400,1280 height=800 settle=800 params={"empty":true}
// snapshot: scoring-failed widths=400,1280 height=800 settle=800 params={"failed":true}
import QtQuick
import Veloma.Scoring
import Veloma.Testing

// The drivers' ranking over tests/fixtures/scoring.json; params.empty: nobody scored yet;
// params.failed: the ranking refused.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "scoring.json"
        routes: scene.params.empty === true ? { "GET /api/v1/scoring/leaderboard": [] } : {}
    }

    readonly property bool prepared: fixture.ready
    onPreparedChanged: {
        if (!scene.prepared)
            return
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/v1/scoring/leaderboard", 500, { message: "Servidor indisponivel" })
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ScoringPage {
            store: fixture.store
        }
    }
}
