// snapshot: people-drivers widths=400,1280 height=800 settle=1200
// snapshot: people-driver-new widths=400,1280 height=800 settle=2200 params={"page":"drivers","dialog":"new"}
// snapshot: people-driver-edit widths=400,1280 height=800 settle=2200 params={"page":"drivers","dialog":"edit"}
// snapshot: people-users widths=400,1280 height=800 settle=1200 params={"page":"users"}
// snapshot: people-users-link widths=400,1280 height=800 settle=2200 params={"page":"users","dialog":"link"}
// snapshot: people-users-create widths=400,1280 height=800 settle=2200 params={"page":"users","dialog":"create"}
import QtQuick
import QtQuick.Controls
import Veloma.People
import Veloma.Testing

// The drivers register and the accounts page over tests/fixtures/people.json.
// params.page: "drivers" (the default) or "users". params.dialog: on the drivers page "new" (with
// access switched on and typed in) or "edit" (Marcos Almeida); on the accounts page "link" (Marcos's
// account) or "create".
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "people.json"
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: scene.params.page === "users" ? usersPage : driversPage
    }
    Component { id: driversPage; DriversPage { store: fixture.store } }
    Component { id: usersPage; UsersPage { store: fixture.store } }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded
        onTriggered: {
            const c = scene.page.controller
            if (scene.params.dialog === "new") {
                c.openNew()
                c.form.name = "Lia Fernandes"
                c.form.document = "444.555.666-77"
                c.form.createAccess = true
                c.form.email = "lia@veloma.demo"
                c.form.password = "segredo"
            }
            if (scene.params.dialog === "edit")
                c.openEdit("10")
            if (scene.params.dialog === "link")
                c.act("2", "link")
            if (scene.params.dialog === "create")
                c.openCreate()
        }
    }
}
