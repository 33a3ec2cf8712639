import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme

// The driver's trip under way; tapping it leads to "Viagens".
AbstractButton {
    id: banner
    objectName: "activeTripBanner"
    implicitHeight: 48
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: banner.text

    background: Rectangle {
        color: banner.visualFocus || banner.hovered ? Qt.darker(Theme.tertiaryContainer, 1.04) : Theme.tertiaryContainer
    }
    contentItem: RowLayout {
        spacing: 10
        Item { Layout.preferredWidth: 6 }
        Icon {
            name: "navigation"
            size: 20
            color: Theme.onTertiaryContainer
        }
        Text {
            objectName: "activeTripText"
            Layout.fillWidth: true
            text: banner.text
            color: Theme.onTertiaryContainer
            font: Theme.labelLarge
            elide: Text.ElideRight
        }
        Icon {
            name: "chevron_right"
            size: 22
            color: Theme.onTertiaryContainer
        }
        Item { Layout.preferredWidth: 4 }
    }
}
