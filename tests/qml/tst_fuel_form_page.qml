import QtQuick
import QtTest
import Veloma.Fuel
import Veloma.Testing

TestCase {
    id: testCase
    name: "FuelFormPage"
    width: 400
    height: 900
    when: windowShown

    readonly property Item host: testCase.parent

    Component {
        id: fixtureComponent
        FixtureStore { fixture: "fuel_form.json"; role: "driver" }
    }
    Component {
        id: pageComponent
        FuelFormPage { width: testCase.width; height: testCase.height }
    }

    function openPage(properties) {
        const fx = createTemporaryObject(fixtureComponent, testCase, properties || {})
        tryCompare(fx, "ready", true)
        const page = createTemporaryObject(pageComponent, host, {
            store: fx.store, device: fx.device, userName: fx.user.name, userDriverId: fx.user.driverId
        })
        verify(page)
        return { fx: fx, page: page }
    }

    function type(field, text) {
        field.input.forceActiveFocus()
        for (const c of text)
            keyClick(c)
    }

    function test_form() {
        const page = openPage().page
        const vehicles = findChild(page, "vehicleChoice")
        compare(vehicles.labels.length, 2)
        compare(vehicles.value, "ABC1D23 - Fiat Strada")
        compare(findChild(page, "kmField").text, "10000")
        compare(findChild(page, "fuelTypeChoice").value, "Gasolina")
        compare(findChild(page, "odometerPhoto").label, "Foto do odometro")
        verify(findChild(page, "odometerPhoto").required)
        verify(!findChild(page, "invoicePhoto").required)
        compare(findChild(page, "scanButton").text, "Escanear QR Code da NFC-e")
        compare(findChild(page, "submitButton").text, "Registrar Abastecimento")
        verify(!findChild(page, "formError").visible)
        verify(!findChild(page, "noVehicles").visible)
    }

    function test_missingPhotoShowsError() {
        const page = openPage().page
        mouseClick(findChild(page, "submitButton"))
        tryVerify(() => findChild(page, "formError").visible)
        compare(findChild(page, "formError").text, "A foto do odometro e obrigatoria")
    }

    function test_noBannersOfItsOwn() {
        // The shell's banner speaks of the connection and the queue; the form does not repeat it.
        const opened = openPage()
        opened.fx.online = false
        verify(!findChild(opened.page, "offlineBanner"))
        verify(!findChild(opened.page, "syncBanner"))
    }

    function test_noActiveVehicle() {
        const page = openPage({ routes: { "GET /api/vehicles": [{ id: 2, plate: "GHI7J89", currentKm: 1, status: "INACTIVE" }] } }).page
        tryVerify(() => findChild(page, "noVehicles").visible)
        verify(!findChild(page, "vehicleChoice").visible)
        verify(!findChild(page, "kmField").visible)
    }

    function test_registerAndStartAgain() {
        const opened = openPage()
        const page = opened.page
        opened.fx.photoAvailable = true
        mouseClick(findChild(page, "odometerPhoto"))
        tryVerify(() => page.controller.odometerPhoto.hasPhoto)
        tryVerify(() => findChild(page, "odometerPreview").visible)
        type(findChild(page, "litersField"), "35,5")
        type(findChild(page, "totalField"), "210,90")
        compare(page.controller.litersText, "35,5")
        findChild(page, "submitButton").clicked() // below the fold at this height
        tryVerify(() => findChild(page, "fuelSuccess").visible, 5000, page.controller.errorText)
        verify(!findChild(page, "fuelForm").visible)
        compare(findChild(page, "successText").text, "Abastecimento enviado com sucesso")
        mouseClick(findChild(page, "newRefuelling"))
        tryVerify(() => findChild(page, "fuelForm").visible)
        compare(findChild(page, "litersField").text, "")
        compare(findChild(page, "vehicleChoice").value, "ABC1D23 - Fiat Strada")
    }

    function test_scannerOpensAndCloses() {
        const page = openPage().page
        mouseClick(findChild(page, "scanButton"))
        tryVerify(() => page.scanner !== null && page.scanner.visible)
        page.scanner.closed()
        tryVerify(() => page.scanner === null)
        compare(page.controller.totalText, "")
    }

    function test_scannedTotalFillsTheForm() {
        const page = openPage().page
        page.openScanner()
        page.scanner.scanned("https://www.nfce.fazenda.sp.gov.br/qrcode?p=35261112345678000190650010000004002123456785|2|1|15|87,45|6a|1|ab")
        tryVerify(() => page.scanner === null)
        compare(findChild(page, "totalField").text, "87.45")
        compare(findChild(page, "receiptText").text, "NFC-e lida | CNPJ do emitente: 12.345.678/0001-90")
    }
}
