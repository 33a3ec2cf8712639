pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// The refuelling form's column: the three sections, the error banner and the button.
Flickable {
    id: view
    objectName: "fuelForm"
    required property FuelFormPageState controller
    signal scanRequested()

    contentHeight: form.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component SectionHeader: RowLayout {
        id: header
        property string title
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Rectangle {
            implicitWidth: 4
            implicitHeight: 20
            radius: 2
            color: Theme.primary
        }
        Text {
            Layout.fillWidth: true
            text: header.title
            font: Theme.titleMedium
            color: Theme.ink
        }
    }

    component Preview: Image {
        id: preview
        Layout.fillWidth: true
        Layout.preferredHeight: 120
        visible: preview.status === Image.Ready
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
    }

    ColumnLayout {
        id: form
        width: Math.min(view.width - 32, 640)
        x: (view.width - width) / 2
        y: 16
        spacing: 12

        SectionHeader {
            title: "Veiculo e Odometro"
        }

        Rectangle {
            objectName: "noVehicles"
            Layout.fillWidth: true
            visible: !view.controller.vehicles.hasVehicles
            implicitHeight: 64
            radius: Theme.cardRadius
            color: Theme.surfaceContainerLow
            border.color: Theme.outlineVariant
            Text {
                anchors.centerIn: parent
                text: "Nenhum veiculo disponivel"
                font: Theme.bodyLarge
                color: Theme.muted
            }
        }

        ChoiceField {
            objectName: "vehicleChoice"
            Layout.fillWidth: true
            visible: view.controller.vehicles.hasVehicles
            label: "Veiculo"
            iconName: "directions_car"
            labels: view.controller.vehicles.labels
            currentIndex: view.controller.vehicles.currentIndex
            onChosen: (index) => view.controller.vehicles.currentIndex = index
        }

        AppTextField {
            objectName: "kmField"
            Layout.fillWidth: true
            visible: view.controller.vehicles.hasVehicles
            label: "Km atual do odometro"
            iconName: "speed"
            inputMethodHints: Qt.ImhDigitsOnly
            text: view.controller.vehicles.kmText
            onTextChanged: view.controller.vehicles.kmText = text
        }

        PhotoPicker {
            objectName: "odometerPhoto"
            Layout.fillWidth: true
            visible: view.controller.vehicles.hasVehicles
            label: "Foto do odometro"
            required: true
            hasPhoto: view.controller.odometerPhoto.hasPhoto
            enabled: !view.controller.takingPhoto
            onTapped: view.controller.odometerPhoto.pick()
        }
        Preview {
            objectName: "odometerPreview"
            source: view.controller.vehicles.hasVehicles ? view.controller.odometerPhoto.preview : ""
        }

        SectionHeader {
            title: "Combustivel"
        }

        ChoiceField {
            objectName: "fuelTypeChoice"
            Layout.fillWidth: true
            label: "Tipo de combustivel"
            iconName: "local_gas_station"
            labels: view.controller.fuelLabels
            currentIndex: view.controller.fuelIndex
            onChosen: (index) => view.controller.fuelIndex = index
        }

        ResponsiveFields {
            Layout.fillWidth: true
            AppTextField {
                objectName: "litersField"
                label: "Litros abastecidos"
                iconName: "local_gas_station"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: view.controller.litersText
                onTextChanged: view.controller.litersText = text
            }
            AppTextField {
                objectName: "totalField"
                label: "Valor total R$"
                iconName: "payments"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: view.controller.totalText
                onTextChanged: view.controller.totalText = text
            }
        }

        SectionHeader {
            title: "Comprovante"
        }

        AppButton {
            objectName: "scanButton"
            Layout.fillWidth: true
            kind: "outlined"
            iconName: "qr_code_scanner"
            text: "Escanear QR Code da NFC-e"
            onClicked: view.scanRequested()
        }

        PhotoPicker {
            objectName: "invoicePhoto"
            Layout.fillWidth: true
            label: "Foto da Nota Fiscal"
            hasPhoto: view.controller.invoicePhoto.hasPhoto
            enabled: !view.controller.takingPhoto
            onTapped: view.controller.pickInvoicePhoto()
        }
        Preview {
            objectName: "invoicePreview"
            source: view.controller.invoicePhoto.preview
        }

        RowLayout {
            Layout.fillWidth: true
            visible: view.controller.receipt.reading
            spacing: 8
            BusyIndicator {
                running: view.controller.receipt.reading
                implicitWidth: 20
                implicitHeight: 20
                padding: 0
            }
            Text {
                text: "Lendo o QR Code da nota..."
                font: Theme.bodySmall
                color: Theme.muted
            }
        }

        Text {
            objectName: "receiptText"
            Layout.fillWidth: true
            visible: text !== ""
            text: view.controller.receipt.text
            font: Theme.bodySmall
            color: Theme.muted
            wrapMode: Text.WordWrap
        }

        Rectangle {
            objectName: "totalOffer"
            Layout.fillWidth: true
            visible: view.controller.offeredTotalText !== ""
            implicitHeight: offerRow.implicitHeight + 16
            radius: Theme.cardRadius
            color: Theme.primaryContainer
            RowLayout {
                id: offerRow
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                spacing: 8
                Icon {
                    name: "receipt_long"
                    size: 20
                    color: Theme.onPrimaryContainer
                }
                Text {
                    Layout.fillWidth: true
                    text: view.controller.offeredTotalText
                    font: Theme.bodyMedium
                    color: Theme.onPrimaryContainer
                    wrapMode: Text.WordWrap
                }
                AppButton {
                    objectName: "useOfferedTotal"
                    kind: "text"
                    text: "Usar"
                    onClicked: view.controller.useOfferedTotal()
                }
            }
        }

        ErrorBanner {
            objectName: "formError"
            Layout.fillWidth: true
            text: view.controller.errorText
        }

        AppButton {
            objectName: "submitButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            iconName: "check"
            text: view.controller.submitText
            busy: view.controller.sending
            enabled: !view.controller.sending && !view.controller.takingPhoto
            onClicked: view.controller.submit()
        }
    }
}
