import QtQuick
import QtTest
import Veloma.Layout

TestCase {
    id: testCase
    name: "HomeShell"
    width: 1400
    height: 800
    when: windowShown

    // TestCase itself is never visible; pages are placed in the window's root item instead.
    readonly property Item host: testCase.parent

    Component {
        id: fakeStoreComponent
        QtObject {
            property var trips: []
            property var vehicles: []
            property var notifications: []
            property int unreadCount: 0
            property int pendingSyncCount: 0
            property bool isLoading: false
        }
    }
    Component {
        id: shellComponent
        HomeShell {
            height: 700
        }
    }

    function makeShell(width, role, extra) {
        const store = createTemporaryObject(fakeStoreComponent, testCase, extra || {})
        const shell = createTemporaryObject(shellComponent, host, {
            width: width,
            store: store,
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

    function test_railLogoutSignals() {
        const shell = makeShell(1280, "driver")
        const spy = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: "logoutRequested" })
        mouseClick(child(shell, "railLogout"))
        compare(spy.count, 1)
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
        const shell = makeShell(400, "driver", { trips: [trip] })
        const banner = child(shell, "activeTripBanner")
        compare(banner.visible, data.shown)
        if (!data.shown)
            return
        compare(child(shell, "activeTripText").text, "Viagem em andamento: Garagem -> Escola")
        mouseClick(banner)
        compare(shell.state.selectedIndex, 1)
    }

    function test_bellBadge_data() {
        return [
            { tag: "one digit", unread: 3, text: "3", round: true },
            { tag: "two digits", unread: 29, text: "29", round: false }
        ]
    }
    function test_bellBadge(data) {
        const shell = makeShell(1280, "admin", { unreadCount: data.unread })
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
        compare(shell.state.selectedIndex, data.index)
        tryVerify(() => shell.currentPage && shell.currentPage.tabs !== undefined)
    }

    function test_statusBannerPending() {
        const shell = makeShell(400, "admin", { pendingSyncCount: 3 })
        compare(child(shell, "statusBannerText").text, "3 registro(s) para sincronizar")
        verify(child(shell, "syncButton").visible)
    }
}
