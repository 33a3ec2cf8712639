pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Vehicles

// The dialog creating or editing a vehicle over the page's form; it opens and closes with the form.
// The confirm button asks the page for the save with `confirmed`, the photo button for a photo.
FormDialog {
    id: dialog
    objectName: "vehicleDialog"
    required property VehicleForm vehicleForm
    property string photoSource
    signal photoRequested()

    form: dialog.vehicleForm
    closePolicy: dialog.vehicleForm.saving || dialog.vehicleForm.uploading ? Popup.NoAutoClose : Popup.CloseOnEscape
    canConfirm: !dialog.vehicleForm.uploading && dialog.vehicleForm.kmError === ""

    AppTextField {
        objectName: "plateField"
        width: parent.width
        label: "Placa"
        iconName: "directions_car"
        text: dialog.vehicleForm.plate
        onTextChanged: dialog.vehicleForm.plate = text
    }
    ResponsiveFields {
        width: parent.width
        windowWidth: dialog.windowWidth
        AppTextField {
            objectName: "brandField"
            label: "Marca"
            iconName: "factory"
            text: dialog.vehicleForm.brand
            onTextChanged: dialog.vehicleForm.brand = text
        }
        AppTextField {
            objectName: "modelField"
            label: "Modelo"
            iconName: "info"
            text: dialog.vehicleForm.model
            onTextChanged: dialog.vehicleForm.model = text
        }
        AppTextField {
            objectName: "yearField"
            label: "Ano"
            iconName: "calendar_today"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: dialog.vehicleForm.year
            onTextChanged: dialog.vehicleForm.year = text
        }
        AppTextField {
            objectName: "departmentField"
            label: "Secretaria"
            iconName: "apartment"
            text: dialog.vehicleForm.department
            onTextChanged: dialog.vehicleForm.department = text
        }
        AppTextField {
            objectName: "kmField"
            label: "Km atual"
            iconName: "speed"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            hasError: dialog.vehicleForm.kmError !== ""
            text: dialog.vehicleForm.currentKm
            onTextChanged: dialog.vehicleForm.currentKm = text
        }
    }
    Text {
        objectName: "kmError"
        width: parent.width
        visible: dialog.vehicleForm.kmError !== ""
        text: dialog.vehicleForm.kmError
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: Theme.error
    }
    ResponsiveFields {
        width: parent.width
        windowWidth: dialog.windowWidth
        AppTextField {
            objectName: "colorField"
            label: "Cor"
            iconName: "palette"
            text: dialog.vehicleForm.color
            onTextChanged: dialog.vehicleForm.color = text
        }
        AppTextField {
            objectName: "chassisField"
            label: "Chassi/VIN"
            iconName: "tag"
            text: dialog.vehicleForm.chassis
            onTextChanged: dialog.vehicleForm.chassis = text
        }
        AppTextField {
            objectName: "renavamField"
            label: "Renavam"
            iconName: "description"
            text: dialog.vehicleForm.renavam
            onTextChanged: dialog.vehicleForm.renavam = text
        }
        AppTextField {
            objectName: "tankField"
            label: "Cap. tanque (L)"
            iconName: "water_drop"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: dialog.vehicleForm.tankCapacity
            onTextChanged: dialog.vehicleForm.tankCapacity = text
        }
        AppTextField {
            objectName: "valueField"
            label: "Valor compra R$"
            iconName: "attach_money"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: dialog.vehicleForm.purchaseValue
            onTextChanged: dialog.vehicleForm.purchaseValue = text
        }
        AppTextField {
            objectName: "bidField"
            label: "Licitacao"
            iconName: "gavel"
            text: dialog.vehicleForm.bidProcess
            onTextChanged: dialog.vehicleForm.bidProcess = text
        }
        DateField {
            objectName: "purchaseDateField"
            label: "Data compra"
            entry: dialog.vehicleForm.purchaseDate
        }
        DateField {
            objectName: "warrantyField"
            label: "Garantia ate"
            entry: dialog.vehicleForm.warrantyUntil
        }
        ChoiceField {
            objectName: "categoryChoice"
            label: "Categoria"
            iconName: "category"
            labels: dialog.vehicleForm.categoryLabels
            currentIndex: dialog.vehicleForm.categoryIndex
            onChosen: (index) => dialog.vehicleForm.categoryIndex = index
        }
        ChoiceField {
            objectName: "fuelChoice"
            label: "Combustivel"
            iconName: "local_gas_station"
            labels: dialog.vehicleForm.fuelLabels
            currentIndex: dialog.vehicleForm.fuelIndex
            onChosen: (index) => dialog.vehicleForm.fuelIndex = index
        }
        ChoiceField {
            objectName: "acquisitionChoice"
            label: "Forma de aquisicao"
            iconName: "shopping_cart"
            labels: dialog.vehicleForm.acquisitionLabels
            currentIndex: dialog.vehicleForm.acquisitionIndex
            onChosen: (index) => dialog.vehicleForm.acquisitionIndex = index
        }
    }

    AppButton {
        objectName: "photoButton"
        width: parent.width
        kind: "outlined"
        iconName: "add_a_photo"
        busy: dialog.vehicleForm.uploading
        enabled: !dialog.vehicleForm.saving && !dialog.vehicleForm.uploading
        text: dialog.vehicleForm.photoButtonText
        onClicked: dialog.photoRequested()
    }
    VehicleThumbnail {
        objectName: "photoPreview"
        width: parent.width
        height: 100
        visible: dialog.vehicleForm.photoUrl !== ""
        source: dialog.photoSource
        plate: dialog.vehicleForm.plate
    }
}
