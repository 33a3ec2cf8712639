import QtQuick
import QtTest
import Veloma.Widgets

TestCase {
    id: testCase
    name: "SharedWidgets"
    width: 800
    height: 600
    when: windowShown

    Component { id: logoComponent; AppLogo {} }
    Component { id: emptyComponent; EmptyState { width: 400; height: 400 } }
    Component { id: photoComponent; FullScreenPhoto {} }

    function test_logoFallback_data() {
        return [
            { tag: "bundled image", source: "qrc:/veloma/images/logo_full.png", fallback: false },
            { tag: "missing image", source: "qrc:/veloma/images/missing.png", fallback: true }
        ]
    }
    function test_logoFallback(data) {
        const logo = createTemporaryObject(logoComponent, testCase.parent, { size: 52, source: data.source })
        tryCompare(logo, "usingFallback", data.fallback)
        compare(logo.height, 52)
        verify(logo.width > 52)
    }

    function test_emptyStateAction_data() {
        return [
            { tag: "label and callback", label: "Adicionar", callback: true, shown: true },
            { tag: "label without callback", label: "Adicionar", callback: false, shown: false },
            { tag: "callback without label", label: "", callback: true, shown: false }
        ]
    }
    function test_emptyStateAction(data) {
        let ran = 0
        const props = { title: "Nada aqui", message: "Ainda sem registros", actionLabel: data.label }
        if (data.callback)
            props.action = function() { ran += 1 }
        const empty = createTemporaryObject(emptyComponent, testCase.parent, props)
        const button = findChild(empty, "emptyStateAction")
        compare(button.visible, data.shown)
        if (data.shown) {
            mouseClick(button)
            compare(ran, 1)
        }
    }

    function test_photoViewerRefusesOtherFiles() {
        const viewer = createTemporaryObject(photoComponent, testCase.parent)
        viewer.show("file:///etc/passwd", "Foto")
        tryCompare(viewer, "opened", true)
        verify(viewer.failed)
        verify(findChild(viewer.contentItem, "photoFailure").visible)
        keyClick(Qt.Key_Escape)
        tryCompare(viewer, "visible", false)
    }
}
