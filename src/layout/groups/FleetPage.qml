pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Data
import Veloma.Reservations
import Veloma.Documents
import Veloma.Inspections
import Veloma.Vehicles
import Veloma.Layout.Groups

// "Frota": vehicles, documents, inspections and reservations.
GroupPage {
    id: page
    required property AppStore store
    property ApiService api
    property DeviceFacilities device

    tabs: [
        { tab: GroupTab.Vehicles, label: "Veiculos", icon: "directions_car", page: vehiclesTab },
        { tab: GroupTab.Documents, label: "Documentos", icon: "description", page: documentsTab },
        { tab: GroupTab.Inspections, label: "Vistorias", icon: "assignment", page: inspectionsTab },
        { tab: GroupTab.Reservations, label: "Reservas", icon: "calendar_month", page: reservationsTab }
    ]

    Component { id: vehiclesTab; VehiclesPage { store: page.store; device: page.device } }
    Component { id: documentsTab; DocumentsPage { store: page.store } }
    Component { id: inspectionsTab; InspectionsPage { store: page.store } }
    Component { id: reservationsTab; ReservationsPage { store: page.store } }
}
