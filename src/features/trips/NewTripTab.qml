pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Trips

// "Nova Viagem": vehicle, route with its estimate, purpose, odometer, inspection and the start.
Item {
    id: tab
    objectName: "newTripTab"
    required property TripsPageState controller

    EmptyState {
        objectName: "noVehicles"
        anchors.fill: parent
        visible: !tab.controller.hasActiveVehicles
        iconName: "directions_car"
        title: "Nenhum veiculo ativo"
        message: "Cadastre ou ative um veiculo antes de iniciar uma viagem."
    }

    Flickable {
        id: scroller
        objectName: "newTripForm"
        anchors.fill: parent
        visible: tab.controller.hasActiveVehicles
        contentHeight: form.implicitHeight + 32 + 80 // clear of the message line
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(scroller.width - 32, 640)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            Text {
                text: "Veiculo"
                font: Theme.labelLarge
                color: Theme.muted
            }
            ComboBox {
                id: vehicleChoice
                objectName: "vehicleChoice"
                Layout.fillWidth: true
                model: tab.controller.vehicleOptions
                textRole: "text"
                valueRole: "value"
                currentIndex: tab.controller.selectedVehicleIndex
                font: Theme.bodyLarge
                Accessible.name: "Veiculo"
                onActivated: tab.controller.selectedPlate = vehicleChoice.currentValue
            }

            AppTextField {
                objectName: "originField"
                Layout.fillWidth: true
                label: "Origem"
                iconName: "trip_origin"
                text: tab.controller.originText
                onTextChanged: tab.controller.originText = text
            }
            AppTextField {
                objectName: "destinationField"
                Layout.fillWidth: true
                label: "Destino"
                iconName: "place"
                text: tab.controller.destinationText
                onTextChanged: tab.controller.destinationText = text
            }

            Text {
                text: "Motivo"
                font: Theme.labelLarge
                color: Theme.muted
            }
            ComboBox {
                id: purposeChoice
                objectName: "purposeChoice"
                Layout.fillWidth: true
                model: tab.controller.purposeOptions
                currentIndex: tab.controller.purposeIndex
                font: Theme.bodyLarge
                Accessible.name: "Motivo"
                onActivated: tab.controller.purpose = purposeChoice.currentText
            }

            AppTextField {
                objectName: "kmField"
                Layout.fillWidth: true
                label: "Km atual do odometro"
                iconName: "speed"
                inputMethodHints: Qt.ImhDigitsOnly
                text: tab.controller.kmText
                onTextChanged: tab.controller.kmText = text
            }
            Text {
                objectName: "kmHint"
                Layout.fillWidth: true
                text: tab.controller.kmHint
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
                    onClicked: tab.controller.useCurrentLocation()
                }
                AppButton {
                    objectName: "openMaps"
                    kind: "outlined"
                    iconName: "map"
                    text: "Abrir Maps"
                    onClicked: tab.controller.openRouteInMaps()
                }
            }

            RowLayout {
                visible: tab.controller.estimateText !== "" || tab.controller.estimating
                spacing: 8
                Icon {
                    name: "straighten"
                    size: 18
                    color: Theme.brandBlue
                }
                Text {
                    objectName: "estimateText"
                    text: tab.controller.estimateText
                    font: Theme.titleSmall
                    color: Theme.brandBlue
                }
                BusyIndicator {
                    running: tab.controller.estimating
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
                        checked: tab.controller.inspectionConfirmed
                        Accessible.name: "Confirmo que fiz a vistoria do veículo"
                        onToggled: tab.controller.inspectionConfirmed = inspectionBox.checked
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
                                onTapped: tab.controller.inspectionConfirmed = !tab.controller.inspectionConfirmed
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
                text: tab.controller.startButtonText
                busy: tab.controller.starting
                enabled: tab.controller.canStart
                onClicked: tab.controller.start()
            }
        }
    }
}
