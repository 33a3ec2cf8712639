pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Maintenance

// "Oficinas": the workshops that serve the fleet, with their average rating, and a new workshop.
ListPageFrame {
    id: page
    objectName: "workshopsPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Oficinas"
    status: pageState.status
    emptyIcon: "home_repair_service"
    addText: "Nova oficina"
    onAddClicked: pageState.openNew()

    WorkshopsPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ListView {
        id: list
        objectName: "workshopList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.workshops
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: workshopCard
            required property var card
            objectName: "workshopCard_" + workshopCard.card.key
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
                spacing: 14
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.primaryContainer
                    Icon { anchors.centerIn: parent; name: "build"; size: 20; color: Theme.onPrimaryContainer }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { Layout.fillWidth: true; text: workshopCard.card.name; elide: Text.ElideRight; font: Theme.titleSmall; color: Theme.ink }
                    Text { Layout.fillWidth: true; text: workshopCard.card.cnpjLine; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; visible: text !== ""; text: workshopCard.card.phone; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; visible: text !== ""; text: workshopCard.card.specialties; elide: Text.ElideRight
                           font: Theme.bodySmall; color: Theme.muted }
                }
                Row {
                    visible: workshopCard.card.ratingText !== ""
                    spacing: 2
                    Icon { name: "star"; size: 18; color: "#F5A623" }
                    Text { text: workshopCard.card.ratingText; font: Theme.labelLarge; color: Theme.ink }
                }
            }
        }
    }

    FormDialog {
        objectName: "workshopDialog"
        form: pageState.form
        maximumWidth: 480
        onConfirmed: pageState.save()

        ColumnLayout {
            width: parent.width
            spacing: 12
            AppTextField { Layout.fillWidth: true; label: "Nome"; iconName: "home_repair_service"
                           text: pageState.form.name; onTextChanged: pageState.form.name = text }
            AppTextField { Layout.fillWidth: true; label: "CNPJ"; iconName: "badge"; inputMethodHints: Qt.ImhPreferNumbers
                           text: pageState.form.cnpj; onTextChanged: pageState.form.cnpj = text }
            AppTextField { Layout.fillWidth: true; label: "Endereco"; iconName: "place"
                           text: pageState.form.address; onTextChanged: pageState.form.address = text }
            AppTextField { Layout.fillWidth: true; label: "Telefone"; iconName: "phone"; inputMethodHints: Qt.ImhDialableCharactersOnly
                           text: pageState.form.phone; onTextChanged: pageState.form.phone = text }
            AppTextField { Layout.fillWidth: true; label: "Contato"; iconName: "person"
                           text: pageState.form.contactName; onTextChanged: pageState.form.contactName = text }
            AppTextField { Layout.fillWidth: true; label: "Especialidades"; iconName: "handyman"
                           text: pageState.form.specialties; onTextChanged: pageState.form.specialties = text }
            EntryField {
                Layout.fillWidth: true
                label: "Valor contrato R$"
                iconName: "attach_money"
                text: pageState.form.contractValue
                errorText: pageState.form.contractValueError
                onEdited: (value) => pageState.form.contractValue = value
            }
        }
    }
}
