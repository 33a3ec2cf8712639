import QtQuick
import QtTest
import Veloma.Auth

TestCase {
    id: testCase
    name: "LoginPage"
    width: 1000
    height: 800
    when: windowShown

    Component {
        id: pageComponent
        LoginPage {
            height: 760
        }
    }

    function makePage(width, accounts) {
        const page = createTemporaryObject(pageComponent, testCase.parent, {
            width: width,
            demoAccounts: accounts === undefined ? [] : accounts
        })
        verify(page)
        waitForRendering(page)
        return page
    }

    function test_resizeKeepsTextAndError_data() {
        return [
            { tag: "859 to 860", from: 859, to: 860 },
            { tag: "860 to 859", from: 860, to: 859 }
        ]
    }
    function test_resizeKeepsTextAndError(data) {
        const page = makePage(data.from)
        compare(page.wide, data.from >= 860)
        const email = findChild(page, "emailField")
        email.forceActiveFocus()
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Period)
        keyClick(Qt.Key_B)
        compare(email.text, "a.b")
        page.controller.login()
        compare(page.controller.errorText, "Preencha email e senha.")
        verify(findChild(page, "errorBox").visible)

        page.width = data.to
        waitForRendering(page)
        compare(page.wide, data.to >= 860)
        compare(findChild(page, "emailField").text, "a.b")
        verify(findChild(page, "errorBox").visible)
        compare(findChild(page, "errorText").text, "Preencha email e senha.")
    }

    function test_enterInPasswordSubmits() {
        const page = makePage(400)
        const password = findChild(page, "passwordField")
        password.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(page.controller.errorText, "Preencha email e senha.")
    }

    function test_emptyDemoListKeepsCaption() {
        const page = makePage(400, [])
        verify(findChild(page, "demoCaption").visible)
        compare(findChild(page, "demoTile"), null)
    }

    function test_demoTileFillsFields() {
        const page = makePage(1280, [{ label: "Motorista", role: "DRIVER", email: "m@exemplo.com", password: "pw" }])
        const tile = findChild(page, "demoTile")
        verify(tile)
        mouseClick(tile)
        compare(findChild(page, "emailField").text, "m@exemplo.com")
        compare(page.controller.password, "pw")
        compare(page.controller.busy, false)
    }
}
