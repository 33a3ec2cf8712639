import QtQuick
import QtQuick.Controls
import QtTest
import Veloma.Widgets
import Veloma.Testing

// The shared page parts: the form dialog follows its form, the list frame follows its status, and
// the small controls send what the user chose.
TestCase {
    id: testCase
    name: "PageKit"
    width: 800
    height: 600
    when: windowShown

    Component { id: formComponent; SampleForm {} }
    Component { id: listComponent; SampleList {} }
    Component { id: dateComponent; SampleDate {} }
    Component {
        id: dialogComponent
        FormDialog {
            id: dialog
            onConfirmed: dialog.form.save()
            AppTextField {
                objectName: "nameField"
                width: parent.width
                label: "Nome"
                text: dialog.form.name
                onTextChanged: dialog.form.name = text
            }
        }
    }
    Component {
        id: frameComponent
        ListPageFrame {
            id: frame
            width: 400
            height: 600
            property var rowsModel: null
            title: "Itens"
            addText: "Novo item"
            ListView {
                objectName: "rows"
                anchors.fill: parent
                model: frame.rowsModel
                delegate: Text { required property string display; text: display }
            }
        }
    }
    Component { id: sheetComponent; AdaptiveSheet { title: "Detalhes"; Text { text: "Conteudo" } } }
    Component { id: confirmComponent; ConfirmDialog {} }
    Component { id: chipsComponent; FilterChips { labels: ["Todos", "Ativos", "Inativos"] } }
    Component { id: sortComponent; SortButton { labels: ["Ordem do servidor", "Nome (A-Z)"] } }
    Component { id: searchComponent; SearchField { width: 300; placeholderText: "Buscar" } }
    Component { id: choiceComponent; ChoiceField { width: 300; label: "Combustivel"; labels: ["Gasolina", "Diesel"] } }
    Component { id: dateFieldComponent; DateField { width: 300; label: "Data da compra" } }

    function test_formDialogFollowsTheForm() {
        const form = createTemporaryObject(formComponent, testCase)
        const dialog = createTemporaryObject(dialogComponent, testCase.parent, { form: form })
        verify(!dialog.visible)
        form.openEdit("Posto Central")
        tryCompare(dialog, "opened", true)
        compare(findChild(dialog.contentItem, "dialogTitle").text, "Editar item")
        compare(findChild(dialog.contentItem, "confirmButton").text, "Salvar")

        // A failed save keeps the dialog and its entries and shows the failure.
        form.failWith = "Nome ja cadastrado"
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        verify(!findChild(dialog.contentItem, "confirmButton").enabled)
        verify(!findChild(dialog.contentItem, "cancelButton").enabled)
        tryCompare(form, "saving", false)
        verify(dialog.opened)
        compare(findChild(dialog.contentItem, "nameField").text, "Posto Central")
        compare(findChild(dialog.contentItem, "errorBannerText").text, "Erro ao salvar: Nome ja cadastrado")

        form.failWith = ""
        mouseClick(findChild(dialog.contentItem, "confirmButton"))
        tryCompare(form, "saves", 1)
        tryCompare(dialog, "visible", false)
        verify(!form.isOpen)
    }

    function test_formDialogEscapeCancels() {
        const form = createTemporaryObject(formComponent, testCase)
        const dialog = createTemporaryObject(dialogComponent, testCase.parent, { form: form })
        form.openNew()
        tryCompare(dialog, "opened", true)
        compare(findChild(dialog.contentItem, "confirmButton").text, "Criar")
        keyClick(Qt.Key_Escape)
        tryCompare(form, "isOpen", false)
    }

    function test_listFrameStates_data() {
        return [
            { tag: "first load", rows: [], steps: ["start"], spinner: true, empty: "", rowsShown: false },
            { tag: "nothing yet", rows: [], steps: ["start", "finish"], spinner: false, empty: "Nenhum item cadastrado", rowsShown: false },
            { tag: "failed", rows: [], steps: ["start", "fail"], spinner: false, empty: "Nao foi possivel carregar", rowsShown: false, retry: true },
            { tag: "rows", rows: ["a", "b"], steps: ["start", "finish"], spinner: false, empty: "", rowsShown: true, count: "2 itens" }
        ]
    }
    function test_listFrameStates(data) {
        const list = listComponent.createObject(testCase)
        const frame = createTemporaryObject(frameComponent, testCase.parent, { status: list.status, rowsModel: list.rows })
        list.setRows(data.rows)
        for (const step of data.steps) {
            if (step === "start") list.start()
            else if (step === "finish") list.finish()
            else list.fail("Sem conexao")
        }
        compare(findChild(frame, "loadingIndicator").visible, data.spinner)
        compare(findChild(frame, "rowsArea").visible, data.rowsShown)
        const empty = findChild(frame, "emptyState")
        compare(empty.visible, data.empty !== "")
        if (data.empty !== "")
            compare(empty.title, data.empty)
        compare(findChild(empty, "emptyStateAction").visible, data.retry === true)
        if (data.count)
            compare(findChild(frame, "countText").text, data.count)
        if (data.retry) {
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'retryRequested' }", testCase)
            spy.target = list.status
            mouseClick(findChild(empty, "emptyStateAction"))
            compare(spy.count, 1)
        }
    }

    function test_addButtonLabelFromTheBreakpoint_data() {
        return [ { tag: "narrow", width: 400, extended: false }, { tag: "wide", width: 800, extended: true } ]
    }
    function test_addButtonLabelFromTheBreakpoint(data) {
        const list = listComponent.createObject(testCase)
        const frame = createTemporaryObject(frameComponent, testCase.parent, { status: list.status, width: data.width })
        const add = findChild(frame, "addButton")
        compare(add.extended, data.extended)
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'addClicked' }", testCase)
        spy.target = frame
        mouseClick(add)
        compare(spy.count, 1)
    }

    function test_sheetIsADialogFromTheBreakpoint_data() {
        return [ { tag: "narrow", width: 599, centred: false }, { tag: "wide", width: 600, centred: true } ]
    }
    function test_sheetIsADialogFromTheBreakpoint(data) {
        testCase.width = data.width
        const sheet = createTemporaryObject(sheetComponent, testCase.parent)
        sheet.open()
        tryCompare(sheet, "opened", true)
        compare(sheet.centred, data.centred)
        if (!data.centred)
            tryCompare(sheet, "y", sheet.windowHeight - sheet.height)
        sheet.close()
        testCase.width = 800
    }

    function test_confirmCarriesItsKey() {
        const confirm = createTemporaryObject(confirmComponent, testCase.parent)
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'confirmed' }", testCase)
        spy.target = confirm
        confirm.ask("7", "Desativar veiculo?", "Tem certeza que deseja desativar ABC1D23?", "Desativar", true)
        tryCompare(confirm, "opened", true)
        compare(findChild(confirm.contentItem, "confirmMessage").text, "Tem certeza que deseja desativar ABC1D23?")
        mouseClick(findChild(confirm.contentItem, "confirmAccept"))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "7")
        tryCompare(confirm, "visible", false)
    }

    function test_chipsSortAndSearchSendTheChoice() {
        const chips = createTemporaryObject(chipsComponent, testCase.parent, { currentIndex: 0 })
        const chipSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'chosen' }", testCase)
        chipSpy.target = chips
        mouseClick(findChild(chips, "filter_Inativos"))
        compare(chipSpy.signalArguments[0][0], 2)

        const sort = createTemporaryObject(sortComponent, testCase.parent, { currentIndex: 1 })
        compare(sort.text, "Nome (A-Z)")
        const sortSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'chosen' }", testCase)
        sortSpy.target = sort
        mouseClick(sort)
        const menu = sort.menu
        tryCompare(menu, "opened", true)
        const first = menu.itemAt(0)
        compare(first.text, "Ordem do servidor")
        mouseClick(first)
        compare(sortSpy.signalArguments[0][0], 0)

        const search = createTemporaryObject(searchComponent, testCase.parent, { text: "abc" })
        const searchSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'edited' }", testCase)
        searchSpy.target = search
        mouseClick(findChild(search, "clearSearch"))
        compare(searchSpy.signalArguments[0][0], "")
    }

    function test_choiceAndDateFields() {
        const choice = createTemporaryObject(choiceComponent, testCase.parent, { currentIndex: -1 })
        compare(findChild(choice, "fieldValue").text, "Selecione")
        choice.currentIndex = 1
        compare(findChild(choice, "fieldValue").text, "Diesel")

        const sample = createTemporaryObject(dateComponent, testCase)
        const field = createTemporaryObject(dateFieldComponent, testCase.parent, { entry: sample.entry })
        compare(findChild(field, "fieldValue").text, "dd/mm/aaaa")
        mouseClick(field)
        const picker = field.picker
        tryCompare(picker, "opened", true)
        compare(findChild(picker.contentItem, "monthTitle").text, sample.entry.monthTitle)
        sample.entry.date = new Date(2026, 2, 5)
        compare(findChild(field, "fieldValue").text, "05/03/2026")
        picker.close()
    }
}
