pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Data
import Veloma.People
import Veloma.Layout.Groups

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

    Component { id: usersTab; UsersPage { store: page.store } }
    Component { id: driversTab; DriversPage { store: page.store } }
    Component { id: scoringTab; ComingSoonPage { title: "Scoring"; iconName: "score" } }
}
