pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Layout.Groups
import Veloma.Data
import Veloma.Fines

// "Manutencao": schedules, fines, workshops, parts and templates.
GroupPage {
    id: page
    required property AppStore store

    tabs: [
        { tab: GroupTab.Schedules, label: "Revisoes", icon: "build_circle", page: schedulesTab },
        { tab: GroupTab.Fines, label: "Multas", icon: "warning", page: finesTab },
        { tab: GroupTab.Workshops, label: "Oficinas", icon: "home_repair_service", page: workshopsTab },
        { tab: GroupTab.Parts, label: "Pecas", icon: "settings", page: partsTab },
        { tab: GroupTab.Templates, label: "Templates", icon: "format_list_bulleted", page: templatesTab }
    ]

    Component { id: schedulesTab; ComingSoonPage { title: "Revisoes"; iconName: "build_circle" } }
    Component { id: finesTab; FinesPage { store: page.store } }
    Component { id: workshopsTab; ComingSoonPage { title: "Oficinas"; iconName: "home_repair_service" } }
    Component { id: partsTab; ComingSoonPage { title: "Pecas"; iconName: "settings" } }
    Component { id: templatesTab; ComingSoonPage { title: "Templates"; iconName: "format_list_bulleted" } }
}
