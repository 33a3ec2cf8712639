pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fuel

// The refuelling form's column: banners, the three sections, the error box and the button.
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

        Rectangle {
            objectName: "offlineBanner"
            Layout.fillWidth: true
            visible: !view.controller.online
            implicitHeight: offlineRow.implicitHeight + 20
            radius: Theme.cardRadius
            color: Theme.badgeBackground(BadgeLevel.Warning)
            RowLayout {
                id: offlineRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10
                Icon {
                    name: "wifi_off"
                    size: 22
                    color: Theme.badgeText(BadgeLevel.Warning)
                }
                Text {
                    Layout.fillWidth: true
                    text: "Sem internet\nOs dados serao salvos e enviados depois"
                    font: Theme.bodyMedium
                    color: Theme.badgeText(BadgeLevel.Warning)
                    wrapMode: Text.WordWrap
                }
            }
        }

        Rectangle {
            objectName: "syncBanner"
            Layout.fillWidth: true
            visible: view.controller.syncBannerText !== ""
            implicitHeight: syncRow.implicitHeight + 16
            radius: Theme.cardRadius
            color: Theme.badgeBackground(BadgeLevel.Info)
            RowLayout {
                id: syncRow
                anchors.fill: parent
                anchors.margins: 8
                anchors.leftMargin: 12
                spacing: 10
                Icon {
                    name: "cloud_upload"
                    size: 20
                    color: Theme.badgeText(BadgeLevel.Info)
                }
                Text {
                    objectName: "syncBannerText"
                    Layout.fillWidth: true
                    text: view.controller.syncBannerText
                    font: Theme.bodyMedium
                    color: Theme.badgeText(BadgeLevel.Info)
                    wrapMode: Text.WordWrap
                }
                AppButton {
                    objectName: "syncButton"
                    kind: "text"
                    text: "Sincronizar"
                    busy: view.controller.syncing
                    enabled: !view.controller.syncing
                    onClicked: view.controller.syncNow()
                }
            }
        }

        SectionHeader {
            title: "Veiculo e Odometro"
        }

        Rectangle {
            objectName: "noVehicles"
            Layout.fillWidth: true
            visible: !view.controller.hasActiveVehicles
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

        ComboBox {
            id: vehicleChoice
            objectName: "vehicleChoice"
            Layout.fillWidth: true
            visible: view.controller.hasActiveVehicles
            model: view.controller.vehicleOptions
            textRole: "text"
            valueRole: "value"
            currentIndex: view.controller.selectedVehicleIndex
            font: Theme.bodyLarge
            Accessible.name: "Veiculo"
            onActivated: view.controller.selectedPlate = vehicleChoice.currentValue
        }

        AppTextField {
            objectName: "kmField"
            Layout.fillWidth: true
            visible: view.controller.hasActiveVehicles
            label: "Km atual do odometro"
            iconName: "speed"
            inputMethodHints: Qt.ImhDigitsOnly
            text: view.controller.kmText
            onTextChanged: view.controller.kmText = text
        }

        PhotoPicker {
            objectName: "odometerPhoto"
            Layout.fillWidth: true
            visible: view.controller.hasActiveVehicles
            label: "Foto do odometro"
            required: true
            hasPhoto: view.controller.hasOdometerPhoto
            enabled: !view.controller.takingPhoto
            onTapped: view.controller.pickOdometerPhoto()
        }
        Preview {
            objectName: "odometerPreview"
            source: view.controller.hasActiveVehicles ? view.controller.odometerPreview : ""
        }

        SectionHeader {
            title: "Combustivel"
        }

        Text {
            text: "Tipo de combustivel"
            font: Theme.labelLarge
            color: Theme.muted
        }
        ComboBox {
            id: fuelChoice
            objectName: "fuelTypeChoice"
            Layout.fillWidth: true
            model: view.controller.fuelTypeOptions
            textRole: "text"
            valueRole: "value"
            currentIndex: view.controller.fuelTypeIndex
            font: Theme.bodyLarge
            Accessible.name: "Tipo de combustivel"
            onActivated: view.controller.fuelType = fuelChoice.currentValue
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
            hasPhoto: view.controller.hasInvoicePhoto
            enabled: !view.controller.takingPhoto
            onTapped: view.controller.pickInvoicePhoto()
        }
        Preview {
            objectName: "invoicePreview"
            source: view.controller.invoicePreview
        }

        RowLayout {
            Layout.fillWidth: true
            visible: view.controller.readingReceipt
            spacing: 8
            BusyIndicator {
                running: view.controller.readingReceipt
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
            text: view.controller.receiptText
            font: Theme.bodySmall
            color: Theme.muted
            wrapMode: Text.WordWrap
        }

        Rectangle {
            objectName: "totalOffer"
            Layout.fillWidth: true
            visible: view.controller.offeredTotal !== ""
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
                    text: "Total da nota: R$ " + view.controller.offeredTotal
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

        Rectangle {
            objectName: "errorBox"
            Layout.fillWidth: true
            visible: view.controller.errorText !== ""
            implicitHeight: errorRow.implicitHeight + 20
            radius: Theme.cardRadius
            color: Theme.errorContainer
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Icon {
                    name: "error"
                    size: 20
                    color: Theme.onErrorContainer
                }
                Text {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: view.controller.errorText
                    font: Theme.bodyMedium
                    color: Theme.onErrorContainer
                    wrapMode: Text.WordWrap
                }
            }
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
