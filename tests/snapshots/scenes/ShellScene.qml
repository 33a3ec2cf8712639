// snapshot: shell-admin widths=400,1280 height=800 settle=1500 params={"role":"admin"}
// snapshot: shell-driver widths=400,1280 height=800 settle=1500 params={"role":"driver"}
// snapshot: shell-maintenance widths=400,1280 height=800 settle=1500 params={"role":"maintenance"}
// snapshot: shell-notifications widths=400,1280 height=800 settle=2500 params={"role":"admin","sheet":true}
// snapshot: shell-sign-out widths=400,1280 height=800 settle=2500 params={"role":"admin","signOut":true}
import QtQuick
import Veloma.Layout
import Veloma.Testing

// The signed-in shell for params.role over the fixture store of tests/fixtures/shell_store.json.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "shell_store.json"
        role: scene.params.role
    }

    // Built at once, as the application does: the shell shows its loading state until the store is ready.
    HomeShell {
        anchors.fill: parent
        store: fixture.store
        user: fixture.user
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
    // params.sheet: the notifications sheet opened by its bell, once the window exists.
    Timer {
        interval: 50
        running: scene.params.sheet === true && fixture.ready && scene.Window.window !== null && scene.width > 0
        onTriggered: scene.find(scene, "notificationButton").clicked()
    }
    // params.signOut: the menu of the "Sair" button shown at this width (rail or header).
    Timer {
        interval: 50
        running: scene.params.signOut === true && fixture.ready && scene.Window.window !== null && scene.width > 0
        onTriggered: scene.find(scene, scene.width >= 920 ? "railLogout" : "headerLogout").clicked()
    }
}
