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
    // Opens the password dialog and types the three entries; the dialog's content.
    function fill(page, current, next, confirmation) {
        mouseClick(findChild(page, "changePasswordButton"))
        const dialog = findChild(page, "passwordDialog")
        tryCompare(dialog, "opened", true)
        const content = dialog.contentItem
        type(findChild(content, "currentPasswordField"), current)
        type(findChild(content, "newPasswordField"), next)
        type(findChild(content, "confirmPasswordField"), confirmation)
        compare(page.controller.passwordForm.newPassword, next)
        return dialog
    }

    function test_identityCard() {
        const page = openProfile()
        compare(findChild(page, "avatarInitial").text, "J")
        compare(findChild(page, "profileName").text, "Joao Carlos Souza")
        compare(findChild(page, "profileEmail").text, "motorista@veloma.demo")
        compare(findChild(page, "roleChip").text, "Motorista")
        verify(!findChild(page, "passwordDialog").visible)
    }

    function test_passwordChange_data() {
        return [
            { tag: "accepted", status: 204, body: null, current: "Demo@2026", message: "", said: 1 },
            { tag: "wrong current password", status: 422, body: { message: "Senha atual incorreta." }, current: "errada",
              message: "Senha atual incorreta.", said: 0 },
            { tag: "too short", status: 204, body: null, current: "Demo@2026", next: "abc12",
              message: "A senha deve ter pelo menos 8 caracteres.", said: 0 },
        ]
    }
    function test_passwordChange(data) {
        const fx = fixture()
        fx.answer("POST", "/api/users/2/password", data.status, data.body)
        const page = createTemporaryObject(profileComponent, host, { store: fx.store, user: fx.user })
        const messages = createTemporaryObject(spyComponent, testCase, { target: page.controller, signalName: "message" })
        const next = data.next || "abc12345"
        const dialog = fill(page, data.current, next, next)
        const content = dialog.contentItem
        mouseClick(findChild(content, "confirmButton"))
        tryVerify(() => !page.controller.passwordForm.saving)
        if (data.message === "") {
            // A change that went through closes the dialog and is said in the snack bar.
            tryCompare(dialog, "visible", false)
            compare(messages.count, data.said)
            compare(messages.signalArguments[0][0], "Senha alterada com sucesso!")
            return
        }
        // A refused one stays in the dialog, with what was typed.
        tryCompare(findChild(content, "errorBannerText"), "text", data.message)
        verify(findChild(content, "formError").visible)
        verify(dialog.visible)
        compare(messages.count, 0)
        compare(findChild(content, "newPasswordField").text, next)
        compare(findChild(content, "confirmPasswordField").text, next)
        verify(findChild(content, "confirmButton").enabled)
    }

    function test_signOut() {
        const page = openProfile()
        const spy = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "logoutRequested" })
        const erase = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "eraseLogoutRequested" })
        const button = findChild(page, "profileLogout")
        compare(button.text, "Sair da conta")
        mouseClick(button)
        compare(spy.count, 1)
        compare(erase.count, 0)
        const eraseButton = findChild(page, "profileEraseLogout")
        compare(eraseButton.text, "Sair e apagar dados deste aparelho")
        mouseClick(eraseButton)
        compare(erase.count, 1)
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
