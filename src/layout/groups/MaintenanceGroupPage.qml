import QtQuick
import Veloma.Data

// "Manutencao": schedules, fines, workshops, parts and templates.
GroupPage {
    id: page
    required property AppStore store

    tabs: [
        { label: "Revisoes", icon: "build_circle", page: schedulesTab },
        { label: "Multas", icon: "warning", page: finesTab },
        { label: "Oficinas", icon: "home_repair_service", page: workshopsTab },
        { label: "Pecas", icon: "settings", page: partsTab },
        { label: "Templates", icon: "format_list_bulleted", page: templatesTab }
    ]

    Component { id: schedulesTab; ComingSoonPage { title: "Revisoes"; iconName: "build_circle" } }
    Component { id: finesTab; ComingSoonPage { title: "Multas"; iconName: "warning" } }
    Component { id: workshopsTab; ComingSoonPage { title: "Oficinas"; iconName: "home_repair_service" } }
    Component { id: partsTab; ComingSoonPage { title: "Pecas"; iconName: "settings" } }
    Component { id: templatesTab; ComingSoonPage { title: "Templates"; iconName: "format_list_bulleted" } }
}
