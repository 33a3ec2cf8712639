import QtQuick
import Veloma.Data

// "Pessoas": user accounts, drivers and driver scoring.
GroupPage {
    id: page
    required property AppStore store
    property ApiService api

    tabs: [
        { label: "Usuarios", icon: "manage_accounts", page: usersTab },
        { label: "Motoristas", icon: "badge", page: driversTab },
        { label: "Scoring", icon: "score", page: scoringTab }
    ]

    Component { id: usersTab; ComingSoonPage { title: "Usuarios"; iconName: "manage_accounts" } }
    Component { id: driversTab; ComingSoonPage { title: "Motoristas"; iconName: "badge" } }
    Component { id: scoringTab; ComingSoonPage { title: "Scoring"; iconName: "score" } }
}
