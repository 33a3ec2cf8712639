import QtQuick
import Veloma.Vehicles
import Veloma.Testing

// The vehicles page over a register of `count` generated vehicles, as a list or a grid.
Item {
    id: scene
    property int count: 5000
    property bool grid: false
    readonly property bool ready: fixture.ready
    readonly property var page: loader.item

    function vehicles() {
        const brands = [["Fiat", "Strada"], ["VW", "Gol"], ["Chevrolet", "Onix"], ["Toyota", "Hilux"], ["Renault", "Master"]]
        const departments = ["Saude", "Educacao", "Obras", "Administracao", "Assistencia Social"]
        const statuses = ["ACTIVE", "ACTIVE", "ACTIVE", "MAINTENANCE", "INACTIVE"]
        const list = []
        for (let i = 0; i < scene.count; ++i) {
            const b = brands[i % brands.length]
            list.push({
                id: i + 1, plate: "BNC" + (1000 + i % 9000) + String.fromCharCode(65 + i % 26),
                brand: b[0], model: b[1], department: departments[i % departments.length],
                currentKm: 10000 + (i * 7919) % 150000, lastMaintenanceKm: 5000 + (i * 7919) % 140000,
                maintenanceIntervalKm: 10000, status: statuses[i % statuses.length], year: 2010 + i % 15,
                category: i % 7 === 0 ? "MOTO" : "CARRO", fuel: "FLEX"
            })
        }
        return list
    }

    FixtureStore {
        id: fixture
        fixture: "vehicles.json"
        routes: { "GET /api/vehicles": scene.vehicles() }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: VehiclesPage {
            store: fixture.store
            Component.onCompleted: controller.gridView = scene.grid
        }
    }
}
