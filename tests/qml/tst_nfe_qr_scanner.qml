import QtQuick
import QtTest
import Veloma.Fuel
import Veloma.Testing

TestCase {
    id: testCase
    name: "NfeQrScanner"
    width: 400
    height: 760
    when: windowShown

    readonly property Item host: testCase.parent

    // No camera, as on this machine; the picture taker answers a photo without a QR code.
    FixtureStore { id: fx; fixture: "fuel_stations.json" }
    FixtureStore { id: withCamera; fixture: "fuel_stations.json"; cameraAvailable: true }

    Component {
        id: pageComponent
        NfeQrScanner { width: testCase.width; height: testCase.height }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function openPage(store) {
        const page = createTemporaryObject(pageComponent, host, { device: (store || fx).device })
        verify(page)
        return page
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function test_withoutCamera() {
        const page = openPage()
        compare(findChild(page, "title").text, "Escanear NFC-e")
        const hint = findChild(page, "hintText")
        verify(hint.visible)
        compare(hint.text, "Aponte para o QR Code da nota fiscal")
        verify(!findChild(page, "cameraView").visible)
        const aim = findChild(page, "aimingSquare")
        compare(aim.width, 260)
        compare(aim.height, 260)
        const button = findChild(page, "readImageButton")
        verify(button.visible)
        compare(button.text, "Ler QR de uma imagem")
    }

    function test_withCamera() {
        const page = openPage(withCamera)
        verify(findChild(page, "cameraView").visible)
        verify(!findChild(page, "imageChoice").visible)
        verify(findChild(page, "aimingSquare").visible)
        verify(findChild(page, "hintText").visible)
    }

    function test_pictureWithoutCodeKeepsPageOpen() {
        const page = openPage()
        const scanned = spy(page, "scanned")
        const closed = spy(page, "closed")
        mouseClick(findChild(page, "readImageButton"))
        const message = findChild(page, "message")
        tryVerify(() => message.visible)
        compare(message.text, "Nenhum QR Code de NFC-e encontrado na imagem.")
        verify(findChild(page, "readImageButton").enabled)
        compare(scanned.count, 0)
        compare(closed.count, 0)
    }

    function test_closeButtonEmitsClosed() {
        const page = openPage()
        const closed = spy(page, "closed")
        const scanned = spy(page, "scanned")
        mouseClick(findChild(page, "closeButton"))
        compare(closed.count, 1)
        compare(scanned.count, 0)
    }
}
