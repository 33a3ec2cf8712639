import QtQuick
import QtTest
import Veloma.Layout
import Veloma.Testing

TestCase {
    id: testCase
    name: "HomeShell"
    width: 1400
    height: 800
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    Component { id: fixtureComponent; FixtureStore {} }
    Component {
        id: shellComponent
        HomeShell {
            height: 700
        }
    }

    // routes: what the scripted server answers ("GET /api/trips": [...]); preferences: the device's.
    property FixtureStore lastFixture
    function makeShell(width, role, routes, preferences) {
        const fixture = createTemporaryObject(fixtureComponent, testCase, {
            role: role, routes: routes || {}, preferences: preferences || {}
        })
        lastFixture = fixture
        tryCompare(fixture, "ready", true)
        const shell = createTemporaryObject(shellComponent, host, {
            width: width,
            store: fixture.store,
            user: { id: 1, name: "Ana Souza", email: "ana@example.org", role: role, driverId: null }
        })
        verify(shell)
        waitForRendering(shell)
        return shell
    }
    function child(shell, name) {
        const item = findChild(shell, name)
        verify(item, name)
        return item
    }

    function test_breakpoint_data() {
        return [
            { tag: "919 narrow", width: 919, wide: false },
            { tag: "920 wide", width: 920, wide: true }
        ]
    }
    function test_breakpoint(data) {
        const shell = makeShell(data.width, "admin")
        compare(child(shell, "desktopRail").visible, data.wide)
        compare(child(shell, "bottomBar").visible, !data.wide)
        compare(child(shell, "topLogoBar").visible, !data.wide)
    }

    function test_logoutPlaces_data() {
        return [
            { tag: "driver wide", role: "driver", width: 1280, rail: true, header: false },
            { tag: "driver narrow", role: "driver", width: 400, rail: false, header: false },
            { tag: "admin narrow", role: "admin", width: 400, rail: false, header: true },
            { tag: "maintenance narrow", role: "maintenance", width: 919, rail: false, header: true },
            { tag: "maintenance wide", role: "maintenance", width: 920, rail: true, header: false }
        ]
    }
    function test_logoutPlaces(data) {
        const shell = makeShell(data.width, data.role)
        const railLogout = child(shell, "railLogout")
        compare(railLogout.visible, data.rail)
        compare(railLogout.Accessible.name, "Sair")
        compare(child(shell, "headerLogout").visible, data.header)
    }

    // The "Sair" button's menu, opened; index 0 is the plain sign-out, 1 the one that erases.
    function openSignOutMenu(shell, buttonName) {
        const button = child(shell, buttonName)
        const menu = findChild(button, "signOutMenu")
        verify(menu)
        mouseClick(button)
        tryCompare(menu, "opened", true)
        compare(menu.itemAt(0).text, "Sair")
        compare(menu.itemAt(1).text, "Sair e apagar dados deste aparelho")
        return menu
    }

    function test_railLogoutSignals() {
        const shell = makeShell(1280, "driver")
        const spy = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "logoutRequested" })
        const erase = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "eraseLogoutRequested" })
        const menu = openSignOutMenu(shell, "railLogout")
        mouseClick(menu.itemAt(0))
        compare(spy.count, 1)
        compare(erase.count, 0)
    }

    function queuedFuel(count) {
        const queued = []
        for (let i = 1; i <= count; ++i)
            queued.push({ plate: "ABC1D23", driverId: 5, driverName: "Ana Souza", liters: 30, total: 180,
                          odometerKm: 1000 + i, fuelType: "GASOLINA", savedAt: "2026-12-15T10:00:00",
                          invoiceFileUrl: null, odometerPhotoUrl: null, localInvoicePath: null,
                          localOdometerPath: null, clientId: "c" + i })
        return queued
    }

    function test_eraseSignOut_data() {
        return [
            { tag: "nothing queued: no question", width: 1280, button: "railLogout", queued: 0, accept: true,
              asked: "", signals: 1 },
            { tag: "queued items: asked, then discarded", width: 400, button: "headerLogout", queued: 2, accept: true,
              asked: "Ha 2 registros deste usuario que ainda nao foram enviados ao servidor. "
                     + "Se continuar, eles serao descartados e nao poderao ser recuperados.", signals: 1 },
            { tag: "queued item: asked, then cancelled", width: 1280, button: "railLogout", queued: 1, accept: false,
              asked: "Ha 1 registro deste usuario que ainda nao foi enviado ao servidor. "
                     + "Se continuar, ele sera descartado e nao podera ser recuperado.", signals: 0 }
        ]
    }
    function test_eraseSignOut(data) {
        const shell = makeShell(data.width, "admin", {}, { "veloma_offline_fuel": queuedFuel(data.queued) })
        const plain = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "logoutRequested" })
        const erase = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "eraseLogoutRequested" })
        const menu = openSignOutMenu(shell, data.button)
        mouseClick(menu.itemAt(1))
        const dialog = child(shell, "eraseConfirm")
        if (data.asked !== "") {
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "confirmTitle").text, "Apagar dados deste aparelho?")
            compare(findChild(dialog.contentItem, "confirmMessage").text, data.asked)
            compare(erase.count, 0)
            mouseClick(findChild(dialog.contentItem, data.accept ? "confirmAccept" : "confirmCancel"))
            tryCompare(dialog, "visible", false)
        } else {
            verify(!dialog.visible)
        }
        compare(erase.count, data.signals)
        if (data.signals > 0)
            compare(erase.signalArguments[0][0], data.queued > 0)
        compare(plain.count, 0)
    }
    Component { id: spyComponent; SignalSpy {} }

    function test_activeTripBanner_data() {
        return [
            { tag: "same name, other case and blanks", driver: "  ANA souza ", status: "IN_PROGRESS", shown: true },
            { tag: "other driver", driver: "Bruno Lima", status: "IN_PROGRESS", shown: false },
            { tag: "finished", driver: "Ana Souza", status: "COMPLETED", shown: false }
        ]
    }
    function test_activeTripBanner(data) {
        const trip = { id: 5, vehicle: { plate: "ABC1D23" }, driver: { name: data.driver }, origin: "Garagem",
                       destination: "Escola", startKm: 100, status: data.status }
        const shell = makeShell(400, "driver", { "GET /api/trips": [trip] })
        const banner = child(shell, "activeTripBanner")
        compare(banner.visible, data.shown)
        if (!data.shown)
            return
        compare(child(shell, "activeTripText").text, "Viagem em andamento: Garagem -> Escola")
        mouseClick(banner)
        compare(shell.controller.selectedIndex, 1)
    }

    function test_bellBadge_data() {
        return [
            { tag: "one digit", unread: 3, text: "3", round: true },
            { tag: "two digits", unread: 29, text: "29", round: false }
        ]
    }
    function test_bellBadge(data) {
        const unread = []
        for (let i = 1; i <= data.unread; ++i)
            unread.push({ id: i, title: "Aviso " + i, message: "", readAt: null })
        const shell = makeShell(1280, "admin", { "GET /api/notifications/unread": unread })
        const badge = child(shell, "notificationBadge")
        verify(badge.visible)
        compare(badge.text, data.text)
        compare(badge.width === badge.height, data.round)
    }

    function test_navigationSelectsPage_data() {
        return [
            { tag: "rail", width: 1280, item: "railItem_Pessoas", index: 4 },
            { tag: "bottom bar", width: 400, item: "barItem_Mais", index: 5 }
        ]
    }
    function test_navigationSelectsPage(data) {
        const shell = makeShell(data.width, "admin")
        mouseClick(child(shell, data.item))
        compare(shell.controller.selectedIndex, data.index)
        tryVerify(() => shell.currentPage && shell.currentPage.tabs !== undefined)
    }

    function test_pageShownWhenLoadingEnds() {
        // The root shows the shell while the store is still loading (sign-in, session restore).
        const fixture = createTemporaryObject(fixtureComponent, testCase, { role: "admin" })
        const shell = createTemporaryObject(shellComponent, host, {
            width: 1280, store: fixture.store,
            user: { id: 1, name: "Ana Souza", email: "ana@example.org", role: "admin", driverId: null }
        })
        verify(shell.controller.isLoading)
        tryCompare(fixture, "ready", true)
        tryVerify(() => shell.currentPage !== null && shell.currentPage.objectName === "dashboardPage")
    }

    function test_storeChangesKeepThePage() {
        // A poll or a synchronisation must not rebuild the shown page (it would close its dialogs and
        // lose what was typed).
        const shell = makeShell(1280, "admin")
        tryVerify(() => shell.currentPage !== null)
        const page = shell.currentPage
        const spy = createTemporaryObject(spyComponent, testCase, { target: shell.store, signalName: "changed" })
        lastFixture.refresh()
        tryVerify(() => spy.count > 0)
        wait(50)
        verify(shell.currentPage === page)
    }

    function test_statusBannerPending() {
        const queued = []
        for (let i = 1; i <= 3; ++i)
            queued.push({ plate: "ABC1D23", driverId: 5, driverName: "Ana Souza", liters: 30, total: 180,
                          odometerKm: 1000 + i, fuelType: "GASOLINA", savedAt: "2026-12-15T10:00:00",
                          invoiceFileUrl: null, odometerPhotoUrl: null, localInvoicePath: null,
                          localOdometerPath: null, clientId: "c" + i })
        const shell = makeShell(400, "admin", {}, { "veloma_offline_fuel": queued })
        compare(child(shell, "statusBannerText").text, "3 registro(s) para sincronizar")
        verify(child(shell, "syncButton").visible)
    }
}
