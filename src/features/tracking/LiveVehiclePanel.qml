import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The selected vehicle at the bottom of the live map: colour square, plate, driver, destination,
// speed and "Ver rota completa". card: LiveMapPageState.panel.
Rectangle {
    id: panel
    property var card: ({})
    signal closeClicked()
    signal routeClicked()

    readonly property color tint: panel.card.color ?? Theme.primary

    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.white
    border.color: Theme.line

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 10
                color: panel.tint
                Icon { anchors.centerIn: parent; name: "directions_car"; size: 22; color: "white" }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: panel.card.plate ?? ""
                    font: Theme.titleMedium
                    color: Theme.ink
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: panel.card.driverName ?? ""
                    font: Theme.bodyMedium
                    color: Theme.muted
                    elide: Text.ElideRight
                }
            }
            ToolButton {
                objectName: "panelClose"
                Accessible.name: "Fechar"
                contentItem: Icon { name: "close"; size: 22; color: Theme.ink }
                onClicked: panel.closeClicked()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            DetailMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Destino"
                value: panel.card.destination ?? "—"
            }
            DetailMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Velocidade"
                value: panel.card.stale ? (panel.card.signalText ?? "") : (panel.card.speedText ?? "")
            }
        }
        AppButton {
            objectName: "routeButton"
            Layout.fillWidth: true
            text: "Ver rota completa"
            iconName: "route"
            fillColor: panel.tint
            onClicked: panel.routeClicked()
        }
    }
}
