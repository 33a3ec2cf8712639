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
        mouseClick(findChild(page, "addButton"))
        tryVerify(() => dialog.opened)
        const email = findChild(dialog.contentItem, "emailField")
        verify(!email.visible)
        // A blank name: nothing happens, no message.
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        verify(dialog.opened)
        compare(findChild(dialog.contentItem, "formError").visible, false)

        type(findChild(dialog.contentItem, "nameField"), "Lia")
        mouseClick(findChild(dialog.contentItem, "accessSwitch"))
        tryVerify(() => email.visible)
        type(email, "lia@x.com")
        type(findChild(dialog.contentItem, "passwordField"), "123")
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        const error = findChild(dialog.contentItem, "formError")
        tryVerify(() => error.visible)
        compare(error.text, "A senha deve ter pelo menos 8 caracteres.")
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
        mouseClick(findChild(page, "addButton"))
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
        return [ { tag: "linked", key: "2", unlink: true }, { tag: "not linked", key: "3", unlink: false } ]
    }
    function test_linkDialog(data) {
        const page = open(usersComponent)
        page.controller.act(data.key, "link")
        const dialog = findChild(page, "linkDriverDialog")
        tryVerify(() => dialog.opened)
        compare(dialog.linkForm.choiceCount, 2)   // the inactive driver is not offered
        compare(findChild(dialog.contentItem, "unlinkButton").visible, data.unlink)
        const confirm = findChild(dialog.contentItem, "confirmButton")
        verify(!confirm.enabled)
        dialog.linkForm.chosenKey = "11"
        verify(confirm.enabled)
        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !dialog.visible)
    }

    function test_passwordDialogNeedsTheAccountsLength() {
        const page = open(usersComponent)
        page.controller.act("2", "password")
        const dialog = findChild(page, "setPasswordDialog")
        tryVerify(() => dialog.opened)
        const confirm = findChild(dialog.contentItem, "confirmButton")
        verify(!confirm.enabled)
        compare(findChild(dialog.contentItem, "passwordRequirement").text, "Minimo de 8 caracteres.")
        type(findChild(dialog.contentItem, "newPasswordField"), "Xy7pq2a")
        verify(!confirm.enabled)
        type(findChild(dialog.contentItem, "newPasswordField"), "L")
        verify(confirm.enabled)
        mouseClick(findChild(dialog.contentItem, "cancelButton"))
        tryVerify(() => !dialog.visible)
        compare(dialog.passwordForm.password, "")
    }

    function test_blockingAsksFirst() {
        const page = open(usersComponent)
        page.controller.act("2", "deactivate")
        const confirm = findChild(page, "deactivateDialog")
        tryVerify(() => confirm.opened)
        compare(findChild(confirm.contentItem, "confirmMessage").text, "Deseja bloquear o acesso de Marcos Almeida? O historico sera mantido.")
        mouseClick(findChild(confirm.contentItem, "confirmCancel"))
        tryVerify(() => !confirm.visible)
    }
}
