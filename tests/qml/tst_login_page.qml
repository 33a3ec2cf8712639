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

    function countNamed(item, name) {
        let n = item.objectName === name ? 1 : 0
        for (let i = 0; i < item.children.length; ++i)
            n += countNamed(item.children[i], name)
        return n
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
        tryVerify(() => findChild(page, "demoCaption") !== null && findChild(page, "demoCaption").visible)
        compare(findChild(page, "demoTile"), null)
    }

    // The demonstration accounts are built after the form is drawn, in the room kept for them: what
    // is kept must be what they take, or the form jumps when they arrive.
    function test_demoSectionKeepsItsRoom_data() {
        const account = { label: "Motorista", role: "DRIVER", email: "m@exemplo.com", password: "pw" }
        return [
            { tag: "none", accounts: [] },
            { tag: "one", accounts: [account] },
            { tag: "three", accounts: [account, account, account] }
        ]
    }
    function test_demoSectionKeepsItsRoom(data) {
        const page = makePage(400, data.accounts)
        tryVerify(() => findChild(page, "demoCaption") !== null)
        const section = findChild(page, "demoCaption").parent.parent
        compare(section.status, Loader.Ready)
        tryVerify(() => countNamed(page, "demoTile") === data.accounts.length)
        waitForRendering(page)
        compare(section.item.implicitHeight, section.expectedHeight)
        compare(section.height, section.expectedHeight)
    }

    // The band's words are built after the first frame, and only on wide pages.
    function test_brandBandWordsOnWidePagesOnly() {
        const wide = makePage(1280)
        tryVerify(() => findChild(wide, "brandHeading") !== null)
        const heading = findChild(wide, "brandHeading")
        verify(heading.visible)
        verify(heading.width > 0)
        const narrow = makePage(400)
        wait(100)
        compare(findChild(narrow, "brandHeading"), null)
    }

    function test_demoTileFillsFields() {
        const page = makePage(1280, [{ label: "Motorista", role: "DRIVER", email: "m@exemplo.com", password: "pw" }])
        tryVerify(() => findChild(page, "demoTile") !== null)
        const tile = findChild(page, "demoTile")
        mouseClick(tile)
        compare(findChild(page, "emailField").text, "m@exemplo.com")
        compare(page.controller.password, "pw")
        compare(page.controller.busy, false)
    }
}
