pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Map
import Veloma.Tracking

// The recorded route of one trip: the line with "Início" and "Fim" pins and the four figures.
// Opened with a trip id (plate and destination title it when the store does not hold the trip);
// closeRequested when the user goes back.
Rectangle {
    id: page
    objectName: "tripRoutePage"
    required property AppStore store
    required property int tripId
    property string plate
    property string destination
    readonly property alias controller: routeState
    // Called (when set) as the user goes back, after closeRequested.
    property var closeAction: null
    signal closeRequested()

    color: Theme.page

    TripRoutePageState {
        id: routeState
        store: page.store
        tripId: page.tripId
        plate: page.plate
        destination: page.destination
    }

    RowLayout {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 4
        ToolButton {
            objectName: "routeBack"
            Accessible.name: "Voltar"
            contentItem: Icon { name: "arrow_back"; size: 22; color: Theme.ink }
            onClicked: {
                page.closeRequested()
                const close = page.closeAction
                if (typeof close === "function")
                    close()
            }
        }
        Text {
            objectName: "routeTitle"
            Layout.fillWidth: true
            text: routeState.title
            font: Theme.titleLarge
            color: Theme.ink
            elide: Text.ElideRight
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: routeState.loading
            visible: running
        }
        EmptyState {
            objectName: "routeEmpty"
            anchors.fill: parent
            visible: !routeState.loading && !routeState.hasPoints
            iconName: "route"
            title: "Sem pontos de GPS para esta viagem"
            message: "O trajeto é registrado quando o motorista mantém a viagem ativa com GPS."
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            visible: !routeState.loading && routeState.hasPoints

            Rectangle {
                objectName: "statsBar"
                Layout.fillWidth: true
                implicitHeight: 64
                color: Theme.white
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 0
                    Repeater {
                        model: [
                            { value: routeState.distanceText, caption: "Distância" },
                            { value: routeState.durationText, caption: "Duração" },
                            { value: routeState.averageText, caption: "Vel. média" },
                            { value: routeState.maxText, caption: "Vel. máx" }
                        ]
                        delegate: Column {
                            id: figure
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 2
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: figure.modelData.value
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                color: Theme.ink
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: figure.modelData.caption
                                font: Theme.bodySmall
                                color: Theme.muted
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.line
                }
            }

            MapFrame {
                objectName: "routeMap"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: routeState.camera

                MapPolylineLayer {
                    lines: routeState.line
                }
                RoutePin {
                    visible: routeState.hasPoints
                    latitude: routeState.startLatitude
                    longitude: routeState.startLongitude
                    label: "Início"
                    iconName: "play_arrow"
                    tint: "#1F8C4C"
                }
                RoutePin {
                    visible: routeState.hasPoints
                    latitude: routeState.endLatitude
                    longitude: routeState.endLongitude
                    label: "Fim"
                    iconName: "flag"
                    tint: "#C62828"
                }
            }
        }
    }
}
