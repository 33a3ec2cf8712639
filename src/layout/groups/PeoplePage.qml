import QtQuick
import Veloma.Layout.Groups

// "Pessoas": user accounts, drivers and driver scoring.
GroupPage {
    id: page
    property QtObject store
    property QtObject api

    tabs: [
        { label: "Usuarios", icon: "manage_accounts", page: usersTab },
        { label: "Motoristas", icon: "badge", page: driversTab },
        { label: "Scoring", icon: "score", page: scoringTab }
    ]

    Component { id: usersTab; ComingSoonPage { title: "Usuarios"; iconName: "manage_accounts" } }
    Component { id: driversTab; ComingSoonPage { title: "Motoristas"; iconName: "badge" } }
    Component { id: scoringTab; ComingSoonPage { title: "Scoring"; iconName: "score" } }
}
