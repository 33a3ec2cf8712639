import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Admin

// "Configuracoes do Sistema": the appearance of the application.
Flickable {
    id: page
    objectName: "settingsPage"
    property ThemeState themeState
    readonly property alias controller: pageState

    contentHeight: column.implicitHeight + 32
    clip: true

    SettingsPageState {
        id: pageState
        themeState: page.themeState
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: Math.min(page.width - 32, 720)
        spacing: 12

        PageTitle { Layout.fillWidth: true; title: "Configuracoes do Sistema" }
        Text { text: "Aparencia"; font: Theme.titleMedium; color: Theme.ink }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Icon { name: pageState.themeIcon; size: 24; color: Theme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: "Modo escuro"; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.ink }
                    Text { objectName: "themeSubtitle"; text: pageState.themeSubtitle; font: Theme.bodySmall; color: Theme.muted }
                }
                Switch {
                    objectName: "darkModeSwitch"
                    checked: pageState.darkMode
                    Accessible.name: "Modo escuro"
                    onToggled: pageState.setDarkMode(checked)
                }
            }
        }
    }
}
