pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Widgets
import Veloma.Data
import Veloma.Fines

// "Multas": the fleet's traffic fines, open ones first by default, searched on the server by plate,
// driver, infraction or place; an open fine is marked paid from its card and a new one is recorded
// with the driver of the vehicle on that day.
ListPageFrame {
    id: page
    objectName: "finesPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Multas"
    subtitle: "Registro de infracoes por veiculo e motorista."
    status: pageState.status
    emptyIcon: "receipt_long"
    addText: "Registrar multa"
    onAddClicked: pageState.openNew()

    FinesPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        SearchField {
            objectName: "searchField"
            width: parent ? parent.width : 0
            placeholderText: "Buscar por placa, motorista ou infracao"
            text: pageState.searchText
            onEdited: (text) => pageState.searchText = text
        },
        FilterChips {
            objectName: "paidFilters"
            width: parent ? parent.width : 0
            labels: pageState.paidFilterLabels
            currentIndex: pageState.paidFilter
            onChosen: (index) => pageState.paidFilter = index
        }
    ]

    ListView {
        id: list
        objectName: "fineList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.fines
        ScrollBar.vertical: ScrollBar {}

        delegate: FineCard {
            id: card
            width: list.width - list.leftMargin - list.rightMargin
            onMarkPaidClicked: pageState.markPaid(card.key)
        }
    }

    FineDialog {
        fineForm: pageState.form
        onConfirmed: pageState.save()
    }
}
