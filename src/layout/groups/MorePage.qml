import QtQuick
import Veloma.Layout.Groups
import Veloma.Data
import Veloma.Theme

// "Mais": reports, budget, audit log and settings.
GroupPage {
    id: page
    required property AppStore store
    // The root's theme state (mode and its change), handed on to the settings page.
    property ThemeState themeState

    tabs: [
        { tab: GroupTab.Reports, label: "Relatorios", icon: "analytics", page: reportsTab },
        { tab: GroupTab.Budget, label: "Orcamento", icon: "account_balance_wallet", page: budgetTab },
        { tab: GroupTab.Audit, label: "Auditoria", icon: "shield", page: auditTab },
        { tab: GroupTab.Settings, label: "Configuracoes", icon: "settings", page: settingsTab }
    ]

    Component { id: reportsTab; ComingSoonPage { title: "Relatorios"; iconName: "analytics" } }
    Component { id: budgetTab; ComingSoonPage { title: "Orcamento"; iconName: "account_balance_wallet" } }
    Component { id: auditTab; ComingSoonPage { title: "Auditoria"; iconName: "shield" } }
    Component { id: settingsTab; ComingSoonPage { title: "Configuracoes"; iconName: "settings" } }
}
