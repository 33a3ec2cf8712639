import QtQuick
import Veloma.Layout.Groups

// "Frota": vehicles, documents, inspections and reservations.
GroupPage {
    id: page
    property QtObject store
    property QtObject api

    tabs: [
        { label: "Veiculos", icon: "directions_car", page: vehiclesTab },
        { label: "Documentos", icon: "description", page: documentsTab },
        { label: "Vistorias", icon: "assignment", page: inspectionsTab },
        { label: "Reservas", icon: "calendar_month", page: reservationsTab }
    ]

    Component { id: vehiclesTab; ComingSoonPage { title: "Veiculos"; iconName: "directions_car" } }
    Component { id: documentsTab; ComingSoonPage { title: "Documentos"; iconName: "description" } }
    Component { id: inspectionsTab; ComingSoonPage { title: "Vistorias"; iconName: "assignment" } }
    Component { id: reservationsTab; ComingSoonPage { title: "Reservas"; iconName: "calendar_month" } }
}
