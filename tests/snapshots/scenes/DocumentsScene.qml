// snapshot: documents widths=400,1280 height=900 settle=1000
// snapshot: documents-empty widths=400,1280 height=800 settle=800 params={"empty":true}
// snapshot: documents-dialog widths=400,1280 height=800 settle=1200 params={"dialog":true}
// snapshot: documents-save-error widths=400,1280 height=800 settle=1500 params={"failedSave":true}
import QtQuick
import Veloma.Documents
import Veloma.Testing

// The documents page over tests/fixtures/documents.json (today is 15/12/2026).
// params.empty: no document. params.dialog: the new-document dialog. params.failedSave: the dialog
// after the server refused the document.
Item {
    id: scene
    property var fixtures
    property var params

    FixtureStore {
        id: fixture
        fixture: "documents.json"
        routes: scene.params.empty === true ? { "GET /api/documents": [] } : {}
    }

    readonly property bool prepared: fixture.ready
    onPreparedChanged: {
        if (!scene.prepared)
            return
        if (scene.params.failedSave === true)
            fixture.answer("POST", "/api/documents", 422, { message: "Veiculo nao encontrado" })
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: DocumentsPage {
            store: fixture.store
        }
    }

    readonly property var page: loader.item
    readonly property bool loaded: scene.page !== null && scene.Window.window !== null && scene.width > 0

    Timer {
        interval: 50
        running: scene.loaded && (scene.params.dialog === true || scene.params.failedSave === true)
        onTriggered: {
            const controller = scene.page.controller
            controller.openNew()
            controller.form.typeIndex = 1
            controller.form.observation = "Apolice 55.123 - Porto"
            if (scene.params.failedSave === true)
                controller.save()
        }
    }
}
