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
        anchors.fill: parent
        store: store
        user: scene.fixture.users[scene.params.role]
    }
}
