pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Data
import Veloma.Accidents
import Veloma.Fuel
import Veloma.Trips
import Veloma.Tracking
import Veloma.Layout.Groups

// "Operacao": fuel records, trips, live map, accidents and stations. Told by the shell which fuel
// record or trip to open; each tab's page clears its pending id once it has opened it.
GroupPage {
    id: page
    required property AppStore store
    property DeviceFacilities device
    property var pendingFuelRecordId: null
    property var pendingTripId: null
    signal pendingFuelRecordCleared()
    signal pendingTripCleared()

    readonly property alias controller: opsState

    OperationsPageState {
        id: opsState
        pendingFuelRecordId: page.pendingFuelRecordId
        pendingTripId: page.pendingTripId
    }

    currentTab: opsState.currentTab
    onCurrentTabChanged: opsState.currentTab = currentTab

    tabs: [
        { tab: GroupTab.FuelRecords, label: "Abastecimentos", icon: "local_gas_station", page: fuelTab },
        { tab: GroupTab.Trips, label: "Viagens", icon: "route", page: tripsTab },
        { tab: GroupTab.LiveMap, label: "Mapa ao Vivo", icon: "map", page: liveMapTab },
        { tab: GroupTab.Accidents, label: "Acidentes", icon: "car_crash", page: accidentsTab },
        { tab: GroupTab.Stations, label: "Postos", icon: "business", page: stationsTab }
    ]

    Component {
        id: fuelTab
        FuelRecordsPage {
            store: page.store
            pendingFuelRecordId: page.pendingFuelRecordId
            // The record is opened once: coming back to this tab must not open it again.
            onPendingFuelRecordCleared: {
                page.pendingFuelRecordId = null
                page.pendingFuelRecordCleared()
            }
        }
    }
    Component {
        id: tripsTab
        Item {
            AdminTripsPage {
                anchors.fill: parent
                store: page.store
                device: page.device
                pendingTripId: page.pendingTripId
                routePageAvailable: true
                // The trip is opened once: coming back to this tab must not open it again.
                onPendingTripCleared: {
                    page.pendingTripId = null
                    page.pendingTripCleared()
                }
                onRouteRequested: (tripId) => tripRoute.open(tripId)
            }
            // The recorded route over the list, loaded by address like the live map's.
            Loader {
                id: tripRoute
                anchors.fill: parent
                function open(tripId) {
                    tripRoute.setSource("qrc:/qt/qml/Veloma/Tracking/TripRoutePage.qml", {
                        store: page.store, tripId: tripId, closeAction: () => tripRoute.source = ""
                    })
                }
            }
        }
    }
    Component { id: liveMapTab; LiveMapPage { store: page.store } }
    Component { id: accidentsTab; AccidentsPage { store: page.store } }
    Component { id: stationsTab; FuelStationPage { store: page.store } }
}
