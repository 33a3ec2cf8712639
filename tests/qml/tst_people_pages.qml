import QtQuick
import QtTest
import Veloma.People
import Veloma.Testing

TestCase {
    id: testCase
    name: "PeoplePages"
    width: 400
    height: 760
    when: windowShown

    readonly property Item host: testCase.parent

    FixtureStore { id: people; fixture: "people.json" }

    Component {
        id: driversComponent
        DriversPage { width: testCase.width; height: testCase.height }
    }
    Component {
        id: usersComponent
        UsersPage { width: testCase.width; height: testCase.height }
    }

    function open(component) {
        tryVerify(() => people.ready)
        const page = createTemporaryObject(component, host, { store: people.store })
        verify(page)
        return page
    }

    function type(field, text) {
        field.input.forceActiveFocus()
        for (const c of text)
            keyClick(c)
    }

    function test_driverCards() {
        const page = open(driversComponent)
        tryCompare(findChild(page, "driverList"), "count", 3)
        verify(!findChild(page, "emptyState").visible)
        tryVerify(() => findChild(page, "driverCard_12") !== null)
        compare(findChild(findChild(page, "driverCard_10"), "statusBadge").text, "Ativo")
        compare(findChild(findChild(page, "driverCard_12"), "statusBadge").text, "Inativo")
    }

    function test_newDriverWithAccessIsCheckedBeforeSending() {
        const page = open(driversComponent)
        const dialog = findChild(page, "driverDialog")
        mouseClick(findChild(page, "newDriverButton"))
        tryVerify(() => dialog.opened)
        const email = findChild(dialog.contentItem, "emailField")
        verify(!email.visible)
        // A blank name: nothing happens, no message.
        mouseClick(findChild(dialog.contentItem, "saveButton"))
        verify(dialog.opened)
        compare(findChild(dialog.contentItem, "errorText").visible, false)

        type(findChild(dialog.contentItem, "nameField"), "Lia")
        mouseClick(findChild(dialog.contentItem, "accessSwitch"))
        tryVerify(() => email.visible)
        type(email, "lia@x.com")
        type(findChild(dialog.contentItem, "passwordField"), "123")
        mouseClick(findChild(dialog.contentItem, "saveButton"))
        const error = findChild(dialog.contentItem, "errorText")
        tryVerify(() => error.visible)
        compare(error.text, "A senha deve ter pelo menos 6 caracteres.")
        verify(dialog.opened)
        compare(page.controller.form.name, "Lia")

        // Switched off again, the access fields hide and keep what was typed.
        mouseClick(findChild(dialog.contentItem, "accessSwitch"))
        tryVerify(() => !email.visible)
        compare(email.text, "lia@x.com")
        mouseClick(findChild(dialog.contentItem, "accessSwitch"))
        dialog.close()
        tryVerify(() => !dialog.visible)

        // A new dialog starts empty, with the switch off.
        mouseClick(findChild(page, "newDriverButton"))
        tryVerify(() => dialog.opened)
        verify(!findChild(dialog.contentItem, "accessSwitch").checked)
        verify(!email.visible)
        compare(findChild(dialog.contentItem, "nameField").text, "")
        dialog.close()
    }

    function test_editShowsNoAccessSwitch() {
        const page = open(driversComponent)
        tryVerify(() => findChild(page, "driverCard_10") !== null)
        mouseClick(findChild(findChild(page, "driverCard_10"), "editButton"))
        const dialog = findChild(page, "driverDialog")
        tryVerify(() => dialog.opened)
        compare(findChild(dialog.contentItem, "dialogTitle").text, "Editar motorista")
        compare(findChild(dialog.contentItem, "nameField").text, "Marcos Almeida")
        verify(!findChild(dialog.contentItem, "accessSwitch").visible)
        dialog.close()
    }

    function test_accountLines_data() {
        return [
            { tag: "linked", key: "2", line: "Vinculado a: Marcos Almeida", role: "Motorista" },
            { tag: "not linked", key: "3", line: "Motorista nao vinculado \u2014 toque em \"Vincular motorista\".", role: "Motorista" },
            { tag: "linked to an inactive driver", key: "4", line: "Vinculado a: Carlos Lima", role: "Motorista" },
            { tag: "maintenance", key: "5", line: "", role: "Manutencao" }
        ]
    }
    function test_accountLines(data) {
        const page = open(usersComponent)
        tryVerify(() => findChild(page, "userTile_" + data.key) !== null)
        const tile = findChild(page, "userTile_" + data.key)
        compare(findChild(tile, "roleBadge").text, data.role)
        const line = findChild(tile, "linkedLine")
        compare(line.visible, data.line !== "")
        if (data.line !== "")
            compare(line.text, data.line)
        compare(findChild(tile, "inactiveBadge").visible, data.key === "4")
    }

    function test_linkDialog_data() {
        return [ { tag: "linked", key: "2", unlink: true, marked: 1 }, { tag: "not linked", key: "3", unlink: false, marked: 0 } ]
    }
    function test_linkDialog(data) {
        const page = open(usersComponent)
        page.handleAction(data.key, "link")
        const dialog = findChild(page, "linkDriverDialog")
        tryVerify(() => dialog.opened)
        const list = findChild(dialog.contentItem, "choiceList")
        tryCompare(list, "count", 2)   // the inactive driver is not offered
        compare(findChild(dialog.footer, "unlinkButton").visible, data.unlink)
        compare(dialog.choices.filter(c => c.current).length, data.marked)
        dialog.close()
    }
}
