import QtQuick
import Veloma.Layout

// The signed-in shell for params.role over the fixture store of tests/fixtures/shell_store.json.
Item {
    id: scene
    property var fixtures
    property var params
    readonly property var fixture: fixtures.json("shell_store.json")

    QtObject {
        id: store
        property var trips: scene.fixture.trips
        property var vehicles: scene.fixture.vehicles
        property var notifications: scene.fixture.notifications
        property var fuelRecords: []
        property var drivers: []
        property var users: []
        property var fines: []
        property var schedules: []
        property var documents: []
        property int unreadCount: 2
        property int pendingSyncCount: 0
        property bool isLoading: false
    }

    HomeShell {
        id: shell
        anchors.fill: parent
        store: store
        user: scene.fixture.users[scene.params.role]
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
        running: scene.params.sheet === true && scene.Window.window !== null && scene.width > 0
        onTriggered: scene.find(shell, "notificationButton").clicked()
    }
}
