// snapshot: maintenance-parts widths=400,1280 height=800 settle=1200 params={"tab":"parts"}
// snapshot: maintenance-parts-dialog widths=400,1280 height=900 settle=1200 params={"tab":"parts","dialog":"edit"}
// snapshot: maintenance-parts-empty widths=400,1280 height=800 settle=900 params={"tab":"parts","empty":true}
// snapshot: maintenance-parts-error widths=400,1280 height=800 settle=900 params={"tab":"parts","failed":true}
// snapshot: maintenance-workshops widths=400,1280 height=800 settle=1200 params={"tab":"workshops"}
// snapshot: maintenance-workshops-dialog widths=400,1280 height=900 settle=1200 params={"tab":"workshops","dialog":"new"}
// snapshot: maintenance-templates widths=400,1280 height=800 settle=1200 params={"tab":"templates"}
// snapshot: maintenance-templates-dialog widths=400,1280 height=1000 settle=1200 params={"tab":"templates","dialog":"new"}
// snapshot: inspections widths=400,1280 height=800 settle=1200 params={"tab":"inspections"}
// snapshot: inspections-empty widths=400,1280 height=800 settle=900 params={"tab":"inspections","empty":true}
// snapshot: inspections-dialog widths=400,1280 height=800 settle=1400 params={"tab":"inspections","dialog":"new"}
import QtQuick
import Veloma.Maintenance
import Veloma.Inspections
import Veloma.Testing

// The parts, workshops and templates tabs and "Vistorias" over tests/fixtures/maintenance.json.
// params.tab: "parts", "workshops", "templates" or "inspections". params.empty: the server answers
// no record; params.failed: the list cannot be loaded. params.dialog: "new" or "edit" (part 1).
Item {
    id: scene
    property var fixtures
    property var params

    readonly property var paths: ({ parts: "/api/parts", workshops: "/api/workshops", templates: "/api/templates",
                                    inspections: "/api/v1/inspections" })

    FixtureStore {
        id: fixture
        fixture: "maintenance.json"
        routes: {
            if (scene.params.empty !== true)
                return {}
            const routes = {}
            routes["GET " + scene.paths[scene.params.tab]] = scene.params.tab === "inspections"
                    ? { content: [], totalElements: 0, totalPages: 0, number: 0, size: 20 } : []
            return routes
        }
    }

    Component.onCompleted: {
        if (scene.params.failed === true)
            fixture.answer("GET", scene.paths[scene.params.tab], 500, { message: "Servico indisponivel" })
    }

    Component { id: partsPage; PartsPage { store: fixture.store } }
    Component { id: workshopsPage; WorkshopsPage { store: fixture.store } }
    Component { id: templatesPage; TemplatesPage { store: fixture.store } }
    Component { id: inspectionsPage; InspectionsPage { store: fixture.store } }

    Loader {
        id: loader
        anchors.fill: parent
        active: fixture.ready
        sourceComponent: scene.params.tab === "workshops" ? workshopsPage
                       : scene.params.tab === "templates" ? templatesPage
                       : scene.params.tab === "inspections" ? inspectionsPage : partsPage
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 400
        running: scene.loaded && scene.params.dialog !== undefined
        onTriggered: {
            if (scene.params.dialog === "edit")
                scene.page.controller.openEdit("1")
            else
                scene.page.controller.openNew()
        }
    }
}
