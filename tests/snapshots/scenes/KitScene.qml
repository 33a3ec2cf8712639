// snapshot: kit-list widths=400,1280 height=800 settle=500
// snapshot: kit-failed widths=400,1280 height=800 settle=500 params={"failed":true}
// snapshot: kit-form-error widths=400,1280 height=800 settle=900 params={"form":true}
// snapshot: kit-sheet widths=400,1280 height=800 settle=700 params={"sheet":true}
// snapshot: kit-date widths=400,1280 height=800 settle=700 params={"date":true}
// snapshot: kit-confirm widths=400,1280 height=800 settle=500 params={"confirm":true}
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Testing

// The shared page parts on their own: a list page frame with its toolbar, a failed first load, a form
// dialog after a refused save, a sheet, the date picker and a confirmation.
Item {
    id: scene
    property var fixtures
    property var params

    SampleList { id: list }
    SampleForm { id: form }
    SampleDate { id: date }

    ListPageFrame {
        id: frame
        anchors.fill: parent
        title: "Itens"
        subtitle: "Cadastro de exemplo"
        status: list.status
        emptyIcon: "inventory_2"
        addText: "Novo item"
        toolbar: [
            SearchField { width: parent ? parent.width : 0; placeholderText: "Buscar item" },
            FilterChips { width: parent ? parent.width : 0; labels: ["Todos", "Ativos", "Inativos"]; currentIndex: 1 }
        ]
        trailing: [
            SortButton { labels: ["Ordem do servidor", "Nome (A-Z)"]; currentIndex: 1 }
        ]
        ListView {
            anchors.fill: parent
            leftMargin: 16
            rightMargin: 16
            spacing: 8
            model: list.rows
            delegate: Rectangle {
                required property string display
                width: ListView.view.width - 32
                height: 64
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.line
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.display
                    font: Theme.titleMedium
                    color: Theme.ink
                }
            }
        }
    }

    FormDialog {
        form: form
        DateField { width: parent.width; label: "Data da compra"; entry: date.entry }
        ChoiceField { width: parent.width; label: "Combustivel"; labels: ["Gasolina", "Diesel"]; currentIndex: 0 }
        AppTextField { width: parent.width; label: "Nome"; text: form.name }
    }

    AdaptiveSheet {
        id: sheet
        title: "Posto Central"
        Text { width: parent.width; text: "CNPJ 12.345.678/0001-90"; font: Theme.bodyLarge; color: Theme.ink }
        Text { width: parent.width; text: "Rua das Flores, 120 - Centro"; font: Theme.bodyMedium; color: Theme.muted }
        footer: [ AppButton { kind: "text"; text: "Fechar" }, AppButton { text: "Editar"; iconName: "edit" } ]
    }

    DateField { id: dateField; visible: false; label: "Data da compra"; entry: date.entry }
    ConfirmDialog { id: confirm }

    Component.onCompleted: {
        list.start()
        if (scene.params.failed === true) {
            list.fail("Nao foi possivel conectar ao servidor em http://127.0.0.1:8080.")
            return
        }
        list.setRows(["Posto Central", "Auto Posto Avenida", "Posto Sao Jose", "Posto Rodovia"])
        list.finish()
    }

    // Popups open once the scene is in its window.
    Timer {
        interval: 50
        running: scene.Window.window !== null && scene.width > 0
        onTriggered: {
            if (scene.params.form === true) {
                form.failWith = "Nome ja cadastrado"
                form.openEdit("Posto Central")
                form.save()
            }
            if (scene.params.sheet === true)
                sheet.open()
            if (scene.params.date === true) {
                date.entry.date = new Date(2026, 11, 17)
                dateField.clicked()
            }
            if (scene.params.confirm === true)
                confirm.ask("1", "Desativar item?", "Tem certeza que deseja desativar Posto Central?", "Desativar", true)
        }
    }
}
