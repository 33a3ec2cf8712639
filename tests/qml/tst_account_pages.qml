import QtQuick
import QtTest
import Veloma.Account
import Veloma.Testing

TestCase {
    id: testCase
    name: "AccountPages"
    width: 400
    height: 800
    when: windowShown

    readonly property Item host: testCase.parent

    Component { id: fixtureComponent; FixtureStore { fixture: "driver_history.json"; role: "driver" } }
    Component { id: profileComponent; ProfilePage { width: testCase.width; height: testCase.height } }
    Component { id: historyComponent; DriverHistoryPage { width: testCase.width; height: testCase.height } }
    Component { id: spyComponent; SignalSpy {} }

    function fixture(routes) {
        const fx = createTemporaryObject(fixtureComponent, testCase, { routes: routes || {} })
        tryCompare(fx, "ready", true)
        return fx
    }

    function openProfile(routes) {
        const fx = fixture(routes)
        const page = createTemporaryObject(profileComponent, host, { store: fx.store, user: fx.user })
        verify(page)
        return page
    }

    // Typed as a user would, so the fields keep following the page's state.
    function type(field, text) {
        mouseClick(field)
        for (const c of text)
            keyClick(c)
    }
    function fill(page, current, next, confirmation) {
        type(findChild(page, "currentPasswordField"), current)
        type(findChild(page, "newPasswordField"), next)
        type(findChild(page, "confirmPasswordField"), confirmation)
        compare(page.controller.newPassword, next)
    }

    function test_identityCard() {
        const page = openProfile()
        compare(findChild(page, "avatarInitial").text, "J")
        compare(findChild(page, "profileName").text, "Joao Carlos Souza")
        compare(findChild(page, "profileEmail").text, "motorista@veloma.demo")
        compare(findChild(page, "roleChip").text, "Motorista")
        verify(!findChild(page, "messageBox").visible)
    }

    function test_passwordChange_data() {
        return [
            { tag: "accepted", status: 204, body: null, current: "Demo@2026",
              message: "Senha alterada com sucesso!", success: true, kept: "" },
            { tag: "wrong current password", status: 422, body: { message: "Senha atual incorreta." }, current: "errada",
              message: "Senha atual incorreta.", success: false, kept: "abc123" },
            { tag: "too short", status: 204, body: null, current: "Demo@2026", next: "abc12",
              message: "A nova senha deve ter pelo menos 6 caracteres.", success: false, kept: "abc12" },
        ]
    }
    function test_passwordChange(data) {
        const fx = fixture()
        fx.answer("POST", "/api/users/2/password", data.status, data.body)
        const page = createTemporaryObject(profileComponent, host, { store: fx.store, user: fx.user })
        const next = data.next || "abc123"
        fill(page, data.current, next, next)
        mouseClick(findChild(page, "changePasswordButton"))
        tryCompare(findChild(page, "messageText"), "text", data.message)
        verify(findChild(page, "messageBox").visible)
        compare(page.controller.success, data.success)
        compare(findChild(page, "newPasswordField").text, data.kept)
        compare(findChild(page, "confirmPasswordField").text, data.kept)
        tryVerify(() => findChild(page, "changePasswordButton").enabled)
    }

    function test_signOut() {
        const page = openProfile()
        const spy = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "logoutRequested" })
        const button = findChild(page, "profileLogout")
        compare(button.text, "Sair da conta")
        mouseClick(button)
        compare(spy.count, 1)
    }

    function test_history() {
        const fx = fixture()
        const page = createTemporaryObject(historyComponent, host, { store: fx.store, user: fx.user })
        const trips = findChild(page, "tripList")
        tryCompare(trips, "count", 2)
        verify(!findChild(page, "tripsEmpty").visible)

        mouseClick(findChild(page, "tab_Abastecimentos"))
        compare(page.controller.currentTab, 1)
        const fuel = findChild(page, "fuelList")
        tryCompare(fuel, "count", 3)
        tryVerify(() => findChild(fuel, "fuelFigures") !== null)
        compare(findChild(fuel, "fuelFigures").text, "40.5 L · R$ 250.00 · 48050 km")
    }

    function test_emptyHistory() {
        const fx = fixture({ "GET /api/trips": [], "GET /api/fuel-records": [] })
        const page = createTemporaryObject(historyComponent, host, { store: fx.store, user: fx.user })
        verify(findChild(page, "tripsEmpty").visible)
        mouseClick(findChild(page, "tab_Abastecimentos"))
        verify(findChild(page, "fuelEmpty").visible)
        verify(!findChild(page, "fuelList").visible)
    }
}
