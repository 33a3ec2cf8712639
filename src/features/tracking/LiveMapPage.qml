pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Map
import Veloma.Tracking

// "Mapa ao vivo": the trips in progress on a map, each vehicle with its trail, a legend, the
// selected vehicle's panel and its full route.
Rectangle {
    id: page
    objectName: "liveMapPage"
    required property AppStore store
    readonly property alias controller: pageState

    color: Theme.page

    LiveMapPageState {
        id: pageState
        store: page.store
        // Polls only while the map itself is on screen.
        active: page.visible && routeLoader.status === Loader.Null
        onRouteRequested: (tripId, plate, destination) => routeLoader.open(tripId, plate, destination)
    }

    RowLayout {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4
        Text {
            Layout.fillWidth: true
            text: "Mapa ao vivo"
            font: Theme.titleLarge
            color: Theme.ink
            elide: Text.ElideRight
        }
        ToolButton {
            objectName: "fitAllButton"
            visible: pageState.body === LiveMapPageState.Map
            icon.width: 22
            Accessible.name: "Enquadrar todos"
            ToolTip.visible: hovered
            ToolTip.text: "Enquadrar todos"
            contentItem: Icon { name: "zoom_out_map"; size: 22; color: Theme.ink }
            onClicked: pageState.fitAll()
        }
        ToolButton {
            objectName: "refreshButton"
            Accessible.name: "Atualizar"
            ToolTip.visible: hovered
            ToolTip.text: "Atualizar"
            contentItem: Icon { name: "refresh"; size: 22; color: Theme.ink }
            onClicked: pageState.refresh()
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 8

        BusyIndicator {
            anchors.centerIn: parent
            running: pageState.body === LiveMapPageState.Loading
            visible: running
        }
        EmptyState {
            objectName: "liveMapEmpty"
            anchors.fill: parent
            visible: pageState.body === LiveMapPageState.Empty
            iconName: "map"
            title: "Nenhum veículo em viagem"
            message: "Os veículos aparecem aqui assim que iniciam uma viagem."
        }
        EmptyState {
            objectName: "liveMapWaiting"
            anchors.fill: parent
            visible: pageState.body === LiveMapPageState.WaitingGps
            iconName: "gps_not_fixed"
            title: pageState.countText
            message: "Aguardando a primeira localizacao GPS do celular do motorista."
        }

        MapFrame {
            id: mapFrame
            objectName: "liveMap"
            anchors.fill: parent
            visible: pageState.body === LiveMapPageState.Map
            controller: pageState.camera
            bottomInset: panel.visible ? panel.height + 16 : 0
            onBackgroundTapped: pageState.clearSelection()

            MapPolylineLayer {
                lines: pageState.trails
            }
            Repeater {
                model: pageState.vehicles
                delegate: MapAnchor {
                    id: anchor
                    required property var modelData
                    visible: anchor.modelData.hasLocation
                    latitude: anchor.modelData.latitude
                    longitude: anchor.modelData.longitude
                    z: anchor.modelData.selected ? 2 : 1
                    width: 116
                    height: 54
                    VehicleMarker {
                        card: anchor.modelData
                        onTapped: pageState.select(anchor.modelData.tripId)
                    }
                }
            }
        }

        // Status chip and legend.
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8
            visible: pageState.body === LiveMapPageState.Map

            Rectangle {
                objectName: "statusChip"
                width: statusRow.implicitWidth + 24
                height: 32
                radius: 16
                color: Theme.white
                border.color: Theme.line
                Row {
                    id: statusRow
                    anchors.centerIn: parent
                    spacing: 8
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.green
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: pageState.statusText
                        font: Theme.labelLarge
                        color: Theme.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            ListView {
                objectName: "legend"
                width: parent.width
                height: 32
                visible: pageState.showLegend
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: pageState.vehicles
                delegate: AbstractButton {
                    id: pill
                    required property var modelData
                    height: 32
                    leftPadding: 12
                    rightPadding: 12
                    enabled: pill.modelData.hasLocation
                    Accessible.name: pill.modelData.plate
                    onClicked: pageState.toggle(pill.modelData.tripId)
                    background: Rectangle {
                        radius: 16
                        color: pill.modelData.selected ? pill.modelData.color : Theme.white
                        border.color: pill.modelData.color
                        border.width: 1
                    }
                    contentItem: Row {
                        spacing: 6
                        Rectangle {
                            width: 8
                            height: 8
                            radius: 4
                            color: pill.modelData.selected ? "white" : pill.modelData.color
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: pill.modelData.plate
                            font: Theme.labelLarge
                            color: pill.modelData.selected ? "white" : Theme.ink
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Icon {
                            visible: !pill.modelData.hasLocation
                            name: "gps_not_fixed"
                            size: 14
                            color: Theme.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        LiveVehiclePanel {
            id: panel
            objectName: "vehiclePanel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            visible: pageState.body === LiveMapPageState.Map && pageState.panelShown
            card: pageState.panel
            onCloseClicked: pageState.clearSelection()
            onRouteClicked: pageState.openRoute()
        }
    }

    // The route page is loaded by address: a component declared here would be bound to this file's
    // context, which the loader cannot use in this Qt version.
    Loader {
        id: routeLoader
        anchors.fill: parent
        function open(tripId, plate, destination) {
            routeLoader.setSource(Qt.resolvedUrl("TripRoutePage.qml"), {
                store: page.store, tripId: tripId, plate: plate, destination: destination,
                closeAction: () => routeLoader.source = ""
            })
        }
    }
}
