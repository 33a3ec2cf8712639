// snapshot: profile widths=400,1280 height=800 settle=1200 params={"page":"profile"}
// snapshot: profile-error widths=400,1280 height=800 settle=3000 params={"page":"profile","message":"error"}
// snapshot: profile-dialog widths=400,1280 height=800 settle=3000 params={"page":"profile","message":"typed"}
// snapshot: history-trips widths=400,1280 height=800 settle=4000 params={"page":"history"}
// snapshot: history-fuel widths=400,1280 height=800 settle=4000 params={"page":"history","tab":1}
// snapshot: history-empty widths=400,1280 height=800 settle=4000 params={"page":"history","empty":true}
import QtQuick
import Veloma.Account
import Veloma.Testing

// The driver's own pages over tests/fixtures/driver_history.json.
// params.page: "profile" or "history". params.message: the password dialog, "typed" (filled in) or
// "error" (after one attempt the server refused: wrong current password). params.tab: the history's tab. params.empty: no record.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "driver_history.json"
        role: "driver"
        routes: scene.params.empty === true ? { "GET /api/trips": [], "GET /api/fuel-records": [] } : {}
        onReadyChanged: scene.act()
    }

    function act() {
        const page = loader.item
        if (!fixture.ready || !page || scene.params.page !== "profile" || scene.params.message === undefined)
            return
        const refused = scene.params.message === "error"
        fixture.answer("POST", "/api/users/2/password", refused ? 422 : 204,
                       refused ? { message: "Senha atual incorreta." } : null)
        const form = page.controller.passwordForm
        form.openNew()
        form.currentPassword = refused ? "errada" : "Demo@2026"
        form.newPassword = "Nova@2027"
        form.confirmation = "Nova@2027"
        if (refused)
            page.controller.changePassword()
    }

    Component {
        id: profile
        ProfilePage { store: fixture.store; user: fixture.user }
    }
    Component {
        id: history
        DriverHistoryPage {
            store: fixture.store
            user: fixture.user
            Component.onCompleted: controller.currentTab = scene.params.tab ?? 0
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: scene.Window.window !== null && scene.width > 0
        sourceComponent: scene.params.page === "history" ? history : profile
        onLoaded: scene.act()
    }
}
