pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// "Postos de Combustivel": the stations the fleet buys from, searched, filtered and ordered, with a
// detail sheet per station and the dialog creating or editing one.
ListPageFrame {
    id: page
    objectName: "fuelStationPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Postos de Combustivel"
    status: pageState.status
    emptyIcon: "local_gas_station"
    addText: "Novo posto"
    onAddClicked: pageState.openNew()

    FuelStationPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        SearchField {
            objectName: "searchField"
            width: parent ? parent.width : 0
            placeholderText: "Buscar posto"
            text: pageState.searchText
            onEdited: (text) => pageState.searchText = text
        },
        FilterChips {
            objectName: "statusFilters"
            width: parent ? parent.width : 0
            labels: pageState.statusFilterLabels
            currentIndex: pageState.statusFilter
            onChosen: (index) => pageState.statusFilter = index
        }
    ]
    trailing: [
        SortButton {
            objectName: "sortChoice"
            labels: pageState.sortOrderLabels
            currentIndex: pageState.sortOrder
            onChosen: (index) => pageState.sortOrder = index
        }
    ]

    ListView {
        id: list
        objectName: "stationList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.stations
        ScrollBar.vertical: ScrollBar {}

        delegate: FuelStationCard {
            id: card
            width: list.width - list.leftMargin - list.rightMargin
            onClicked: {
                pageState.showDetails(card.key)
                details.open()
            }
            onEditClicked: pageState.openEdit(card.key)
        }
    }

    FuelStationDetails {
        id: details
        details: pageState.details
        onEditRequested: (key) => {
            details.close()
            pageState.openEdit(key)
        }
    }

    FuelStationDialog {
        stationForm: pageState.form
        onConfirmed: pageState.save()
    }
}
