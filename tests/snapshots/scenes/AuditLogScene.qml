// snapshot: audit widths=400,1280 height=800 settle=1500
// snapshot: audit-empty widths=400,1280 height=800 settle=1200 params={"empty":true}
// snapshot: audit-error widths=400,1280 height=800 settle=1200 params={"failed":true}
import QtQuick
import Veloma.Admin
import Veloma.Testing

// The audit log over tests/fixtures/reports.json with a page of entries. params.empty: no entry yet.
// params.failed: the server refuses the log.
Item {
    id: scene
    property var fixtures
    property var params
    property bool prepared: false

    readonly property var entries: [
        { "id": 9, "action": "LOGIN", "actor": "Ana Paula Ribeiro", "createdAt": "2026-12-15T09:58:00" },
        { "id": 8, "action": "UPDATE", "actor": "Ana Paula Ribeiro", "entityType": "CONFIG", "description": "maintenance.warning_km = 800", "createdAt": "2026-12-15T09:40:12" },
        { "id": 7, "action": "CREATE", "actor": "Joao Carlos Souza", "entityType": "FUEL_RECORD", "entityId": 31, "description": "Abastecimento de ABC1D23: 40 L, R$ 250.00", "createdAt": "2026-12-15T08:15:00-03:00" },
        { "id": 6, "action": "DELETE", "actor": "Ana Paula Ribeiro", "entityType": "FINE", "entityId": 4, "description": "Multa cancelada", "createdAt": "2026-12-14T17:02:00" },
        { "id": 5, "action": "EXPORT", "actor": "Ana Paula Ribeiro", "entityType": "REPORT", "createdAt": "2026-12-14T16:00:00" },
        { "id": 4, "action": "LOGOUT", "createdAt": "2026-12-14T12:00:00" },
        { "id": 3, "entityType": "TRIP", "entityId": 40, "createdAt": "ontem" }
    ]

    FixtureStore {
        id: fixture
        fixture: "reports.json"
        routes: ({ "GET /api/audit": { "content": scene.params.empty === true ? [] : scene.entries,
                                       "totalElements": scene.params.empty === true ? 0 : scene.entries.length } })
    }

    Component.onCompleted: {
        if (scene.params.failed === true)
            fixture.answer("GET", "/api/audit", 503, { message: "Servidor em manutencao" })
        scene.prepared = true
    }

    Loader {
        anchors.fill: parent
        active: scene.prepared && fixture.ready
        sourceComponent: AuditLogPage { store: fixture.store }
    }
}
