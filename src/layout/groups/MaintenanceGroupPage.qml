pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Layout.Groups
import Veloma.Data
import Veloma.Fines
import Veloma.Maintenance

// "Manutencao": schedules, fines, workshops, parts and templates.
GroupPage {
    id: page
    required property AppStore store
    property DeviceFacilities device

    tabs: [
        { tab: GroupTab.Schedules, label: "Revisoes", icon: "build_circle", page: schedulesTab },
        { tab: GroupTab.Fines, label: "Multas", icon: "warning", page: finesTab },
        { tab: GroupTab.Workshops, label: "Oficinas", icon: "home_repair_service", page: workshopsTab },
        { tab: GroupTab.Parts, label: "Pecas", icon: "settings", page: partsTab },
        { tab: GroupTab.Templates, label: "Templates", icon: "format_list_bulleted", page: templatesTab }
    ]

    Component { id: schedulesTab; MaintenancePage { store: page.store; device: page.device } }
    Component { id: finesTab; FinesPage { store: page.store } }
    Component { id: workshopsTab; WorkshopsPage { store: page.store } }
    Component { id: partsTab; PartsPage { store: page.store } }
    Component { id: templatesTab; TemplatesPage { store: page.store } }
}
