pragma ComponentBehavior: Bound
import QtQuick
import Veloma.Layout.Groups
import Veloma.Data
import Veloma.Theme
import Veloma.Reports
import Veloma.Admin

// "Mais": reports, budget, audit log and settings.
GroupPage {
    id: page
    required property AppStore store
    // The root's theme state (mode and its change), handed on to the settings page.
    property ThemeState themeState
    // Opening the folder of an exported file.
    property DeviceFacilities device

    tabs: [
        { tab: GroupTab.Reports, label: "Relatorios", icon: "analytics", page: reportsTab },
        { tab: GroupTab.Budget, label: "Orcamento", icon: "account_balance_wallet", page: budgetTab },
        { tab: GroupTab.Audit, label: "Auditoria", icon: "shield", page: auditTab },
        { tab: GroupTab.Settings, label: "Configuracoes", icon: "settings", page: settingsTab }
    ]

    Component { id: reportsTab; ReportsPage { store: page.store; device: page.device } }
    Component { id: budgetTab; BudgetPage { store: page.store } }
    Component { id: auditTab; AuditLogPage { store: page.store } }
    Component { id: settingsTab; SettingsPage { themeState: page.themeState } }
}
