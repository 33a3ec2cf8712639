pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Trips

// "Nova Viagem": vehicle, route with its estimate, purpose, odometer, inspection and the start.
Item {
    id: tab
    objectName: "newTripTab"
    required property NewTripState newTrip

    EmptyState {
        objectName: "noVehicles"
        anchors.fill: parent
        visible: !tab.newTrip.vehicles.hasVehicles
        iconName: "directions_car"
        title: "Nenhum veiculo ativo"
        message: "Cadastre ou ative um veiculo antes de iniciar uma viagem."
    }

    Flickable {
        id: scroller
        objectName: "newTripForm"
        anchors.fill: parent
        visible: tab.newTrip.vehicles.hasVehicles
        contentHeight: form.implicitHeight + 32 + 80
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 32, 640)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            ChoiceField {
                objectName: "vehicleChoice"
                Layout.fillWidth: true
                label: "Veiculo"
                iconName: "directions_car"
                labels: tab.newTrip.vehicles.labels
                currentIndex: tab.newTrip.vehicles.currentIndex
                onChosen: (index) => tab.newTrip.vehicles.currentIndex = index
            }

            AppTextField {
                objectName: "originField"
                Layout.fillWidth: true
                label: "Origem"
                iconName: "trip_origin"
                text: tab.newTrip.originText
                onTextChanged: tab.newTrip.originText = text
            }
            AppTextField {
                objectName: "destinationField"
                Layout.fillWidth: true
                label: "Destino"
                iconName: "place"
                text: tab.newTrip.destinationText
                onTextChanged: tab.newTrip.destinationText = text
            }

            ChoiceField {
                objectName: "purposeChoice"
                Layout.fillWidth: true
                label: "Motivo"
                iconName: "flag"
                labels: tab.newTrip.purposeOptions
                currentIndex: tab.newTrip.purposeIndex
                onChosen: (index) => tab.newTrip.purposeIndex = index
            }

            AppTextField {
                objectName: "kmField"
                Layout.fillWidth: true
                label: "Km atual do odometro"
                iconName: "speed"
                inputMethodHints: Qt.ImhDigitsOnly
                text: tab.newTrip.vehicles.kmText
                onTextChanged: tab.newTrip.vehicles.kmText = text
            }
            Text {
                objectName: "kmHint"
                Layout.fillWidth: true
                text: tab.newTrip.kmHint
                font: Theme.bodySmall
                color: Theme.muted
                wrapMode: Text.WordWrap
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                AppButton {
                    objectName: "useLocation"
                    kind: "outlined"
                    iconName: "my_location"
                    text: "Local atual"
                    onClicked: tab.newTrip.useCurrentLocation()
                }
                AppButton {
                    objectName: "openMaps"
                    kind: "outlined"
                    iconName: "map"
                    text: "Abrir Maps"
                    onClicked: tab.newTrip.openRouteInMaps()
                }
            }

            RowLayout {
                visible: tab.newTrip.estimateText !== "" || tab.newTrip.estimating
                spacing: 8
                Icon {
                    name: "straighten"
                    size: 18
                    color: Theme.brandBlue
                }
                Text {
                    objectName: "estimateText"
                    text: tab.newTrip.estimateText
                    font: Theme.titleSmall
                    color: Theme.brandBlue
                }
                BusyIndicator {
                    running: tab.newTrip.estimating
                    visible: running
                    implicitWidth: 20
                    implicitHeight: 20
                    padding: 0
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: inspection.implicitHeight + 16
                radius: Theme.cardRadius
                color: Theme.surface
                border.width: 1
                border.color: Theme.outlineVariant
                RowLayout {
                    id: inspection
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 4
                    CheckBox {
                        id: inspectionBox
                        objectName: "inspectionBox"
                        checked: tab.newTrip.inspectionConfirmed
                        Accessible.name: "Confirmo que fiz a vistoria do veículo"
                        onToggled: tab.newTrip.inspectionConfirmed = inspectionBox.checked
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: "Confirmo que fiz a vistoria do veículo"
                            font: Theme.bodyLarge
                            color: Theme.ink
                            wrapMode: Text.WordWrap
                            // The check box beside it carries this text for assistive technologies.
                            Accessible.ignored: true
                            TapHandler {
                                onTapped: tab.newTrip.inspectionConfirmed = !tab.newTrip.inspectionConfirmed
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Pneus, óleo, luzes e documentos verificados."
                            font: Theme.bodySmall
                            color: Theme.muted
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            AppButton {
                objectName: "startTrip"
                Layout.fillWidth: true
                iconName: "play_arrow"
                text: tab.newTrip.startButtonText
                busy: tab.newTrip.starting
                enabled: tab.newTrip.canStart
                onClicked: tab.newTrip.start()
            }
        }
    }
}
