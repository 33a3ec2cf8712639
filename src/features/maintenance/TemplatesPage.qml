pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Maintenance

// "Templates de Manutencao": maintenance plan templates, a new template and removing one (asked first).
ListPageFrame {
    id: page
    objectName: "templatesPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Templates de Manutencao"
    status: pageState.status
    emptyIcon: "format_list_bulleted"
    addText: "Novo template"
    onAddClicked: pageState.openNew()

    TemplatesPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ListView {
        id: list
        objectName: "templateList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.templates
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: templateCard
            required property var card
            objectName: "templateCard_" + templateCard.card.key
            width: list.width - list.leftMargin - list.rightMargin
            implicitHeight: row.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { Layout.fillWidth: true; text: templateCard.card.name; elide: Text.ElideRight; font: Theme.titleSmall; color: Theme.ink }
                    Text { Layout.fillWidth: true; text: templateCard.card.subtitle; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; visible: text !== ""; text: templateCard.card.intervalText; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; text: templateCard.card.itemsText; font: Theme.bodySmall; color: Theme.muted }
                }
                Text {
                    visible: text !== ""
                    text: templateCard.card.costText
                    font: Theme.titleSmall
                    color: Theme.ink
                }
                RoundButton {
                    objectName: "removeTemplate"
                    flat: true
                    Accessible.name: "Excluir template " + templateCard.card.name
                    contentItem: Icon { name: "delete"; size: 22; color: Theme.red }
                    onClicked: confirm.ask(templateCard.card.key, "Excluir template",
                                           pageState.removeQuestion(templateCard.card.key), "Excluir", true)
                }
            }
        }
    }

    ConfirmDialog {
        id: confirm
        onConfirmed: (key) => pageState.remove(key)
    }

    FormDialog {
        objectName: "templateDialog"
        form: pageState.form
        maximumWidth: 480
        onConfirmed: pageState.save()

        ColumnLayout {
            width: parent.width
            spacing: 12
            AppTextField { Layout.fillWidth: true; label: "Nome"; iconName: "label"
                           text: pageState.form.name; onTextChanged: pageState.form.name = text }
            AppTextField { Layout.fillWidth: true; label: "Categoria veiculo (opcional)"; iconName: "directions_car"
                           text: pageState.form.vehicleCategory; onTextChanged: pageState.form.vehicleCategory = text }
            AppTextField { Layout.fillWidth: true; label: "Tipo servico"; iconName: "build"
                           text: pageState.form.serviceType; onTextChanged: pageState.form.serviceType = text }
            EntryField {
                Layout.fillWidth: true
                label: "Custo estimado R$"
                iconName: "attach_money"
                text: pageState.form.estimatedCost
                errorText: pageState.form.estimatedCostError
                onEdited: (value) => pageState.form.estimatedCost = value
            }
            EntryField {
                Layout.fillWidth: true
                label: "Intervalo km"
                iconName: "speed"
                text: pageState.form.intervalKm
                errorText: pageState.form.intervalKmError
                onEdited: (value) => pageState.form.intervalKm = value
            }
            EntryField {
                Layout.fillWidth: true
                label: "Intervalo dias"
                iconName: "event_repeat"
                text: pageState.form.intervalDays
                errorText: pageState.form.intervalDaysError
                onEdited: (value) => pageState.form.intervalDays = value
            }
            Text { text: "Itens do checklist (um por linha)"; font: Theme.titleSmall; color: Theme.ink }
            TextArea {
                objectName: "checklistItems"
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                placeholderText: "Oleo e filtros\nFreios\nPneus"
                wrapMode: TextArea.Wrap
                font: Theme.bodyMedium
                text: pageState.form.checklistItems
                onTextChanged: pageState.form.checklistItems = text
                Accessible.name: "Itens do checklist"
            }
        }
    }
}
