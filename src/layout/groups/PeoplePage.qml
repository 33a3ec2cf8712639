pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Data
import Veloma.Scoring
import Veloma.People
import Veloma.Layout.Groups

// "Pessoas": user accounts, drivers and driver scoring.
GroupPage {
    id: page
    required property AppStore store
    property ApiService api

    tabs: [
        { tab: GroupTab.Users, label: "Usuarios", icon: "manage_accounts", page: usersTab },
        { tab: GroupTab.Drivers, label: "Motoristas", icon: "badge", page: driversTab },
        { tab: GroupTab.Scoring, label: "Scoring", icon: "score", page: scoringTab }
    ]

    Component { id: usersTab; UsersPage { store: page.store } }
    Component { id: driversTab; DriversPage { store: page.store } }
    Component { id: scoringTab; ScoringPage { store: page.store } }
}
