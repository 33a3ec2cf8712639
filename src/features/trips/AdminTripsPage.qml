pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Trips

// "Viagens" of the operations group: every trip, newest first, paged from the server and narrowed
// by state, vehicle, driver, period and search, with the counts of open and finished trips and a
// detail sheet per trip. Told by the shell which trip to open after a notification.
ListPageFrame {
    id: page
    objectName: "adminTripsPage"
    required property AppStore store
    property DeviceFacilities device
    property var pendingTripId: null
    // Whether something shows a trip's recorded route (routeRequested is then handled).
    property bool routePageAvailable: false
    signal pendingTripCleared()
    signal routeRequested(int tripId)
    readonly property alias controller: pageState
    readonly property bool narrow: page.width < 600

    title: "Viagens"
    subtitle: "Acompanhe saidas, chegadas, km e motorista por veiculo."
    status: pageState.status
    emptyIcon: "route"

    AdminTripsPageState {
        id: pageState
        store: page.store
        device: page.device
        pendingTripId: page.pendingTripId
        onPendingTripCleared: page.pendingTripCleared()
        onRouteRequested: (tripId) => page.routeRequested(tripId)
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        RowLayout {
            width: parent ? parent.width : 0
            spacing: 12
            SummaryPill {
                objectName: "openPill"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 300
                iconName: "route"
                label: "Em andamento"
                value: String(pageState.openCount)
                tint: Theme.badgeText(pageState.openLevel)
                // A tap or the keyboard narrows the list to the trips it counts.
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.onPressAction: pageState.stateFilter = AdminTripsPageState.OpenOnly
                Keys.onSpacePressed: pageState.stateFilter = AdminTripsPageState.OpenOnly
                Keys.onReturnPressed: pageState.stateFilter = AdminTripsPageState.OpenOnly
                TapHandler { onTapped: pageState.stateFilter = AdminTripsPageState.OpenOnly }
            }
            SummaryPill {
                objectName: "finishedPill"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.maximumWidth: 300
                iconName: "flag"
                label: "Finalizadas"
                value: String(pageState.finishedCount)
                tint: Theme.badgeText(pageState.finishedLevel)
                // A tap or the keyboard narrows the list to the trips it counts.
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.onPressAction: pageState.stateFilter = AdminTripsPageState.FinishedOnly
                Keys.onSpacePressed: pageState.stateFilter = AdminTripsPageState.FinishedOnly
                Keys.onReturnPressed: pageState.stateFilter = AdminTripsPageState.FinishedOnly
                TapHandler { onTapped: pageState.stateFilter = AdminTripsPageState.FinishedOnly }
            }
            Item { Layout.fillWidth: true; visible: !page.narrow }
        },
        SearchField {
            objectName: "searchField"
            width: parent ? parent.width : 0
            placeholderText: "Buscar placa, motorista, origem ou destino"
            text: pageState.searchText
            onEdited: (text) => pageState.searchText = text
        },
        FilterChips {
            objectName: "stateFilters"
            width: parent ? parent.width : 0
            labels: pageState.stateFilterLabels
            currentIndex: pageState.stateFilter
            onChosen: (index) => pageState.stateFilter = index
        },
        GridLayout {
            width: parent ? parent.width : 0
            columns: page.narrow ? 2 : 3
            columnSpacing: 8
            rowSpacing: 8
            ChoiceField {
                objectName: "vehicleFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Veiculo"
                iconName: "directions_car"
                labels: pageState.vehicleLabels
                currentIndex: pageState.vehicleIndex
                onChosen: (index) => pageState.vehicleIndex = index
            }
            ChoiceField {
                objectName: "driverFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Motorista"
                iconName: "person"
                labels: pageState.driverLabels
                currentIndex: pageState.driverIndex
                onChosen: (index) => pageState.driverIndex = index
            }
            ChoiceField {
                objectName: "periodFilter"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.columnSpan: page.narrow ? 2 : 1
                label: "Periodo"
                iconName: "calendar_month"
                labels: pageState.periodLabels
                currentIndex: pageState.period
                onChosen: (index) => pageState.period = index
            }
        }
    ]
    trailing: [
        AppButton {
            objectName: "clearFilters"
            visible: pageState.hasCriteria
            kind: "text"
            iconName: "filter_alt_off"
            text: "Limpar filtros"
            onClicked: pageState.clearCriteria()
        },
        AppButton {
            objectName: "refreshButton"
            kind: "text"
            iconName: "refresh"
            text: "Atualizar"
            onClicked: pageState.refresh()
        }
    ]

    ListView {
        id: list
        objectName: "tripList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        // Pulled down past the top and let go: the list is asked for again.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: {
            if (list.verticalOvershoot < -72)
                pageState.refresh()
        }
        model: pageState.trips
        ScrollBar.vertical: ScrollBar {}

        delegate: AdminTripCard {
            id: tripCard
            width: list.width - list.leftMargin - list.rightMargin
            onClicked: pageState.openDetail(tripCard.key)
        }
    }

    AdminTripDetailSheet {
        id: sheet
        controller: pageState
        routeAvailable: page.routePageAvailable
        onClosed: pageState.detailOpen = false
    }

    // The sheet follows the state: opened on a tapped or requested trip, closed by the user.
    Connections {
        target: pageState
        function onDetailOpenChanged() {
            if (pageState.detailOpen)
                sheet.open()
            else
                sheet.close()
        }
    }
    Component.onCompleted: {
        if (pageState.detailOpen)
            sheet.open()
    }
}
