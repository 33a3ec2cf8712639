import QtQuick
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fuel

// The dialog creating or editing a station over the page's form; it opens and closes with the form,
// and the confirm button asks the page for the save with `confirmed`.
FormDialog {
    id: dialog
    objectName: "stationDialog"
    required property FuelStationForm stationForm
    form: dialog.stationForm

    ResponsiveFields {
        width: parent.width
        windowWidth: dialog.windowWidth

        AppTextField {
            objectName: "nameField"
            label: "Nome"
            iconName: "local_gas_station"
            text: dialog.stationForm.name
            onTextChanged: dialog.stationForm.name = text
        }
        AppTextField {
            objectName: "cnpjField"
            label: "CNPJ"
            iconName: "badge"
            inputMethodHints: Qt.ImhPreferNumbers
            text: dialog.stationForm.cnpj
            onTextChanged: dialog.stationForm.cnpj = text
        }
        AppTextField {
            objectName: "brandField"
            label: "Bandeira"
            iconName: "flag"
            text: dialog.stationForm.brand
            onTextChanged: dialog.stationForm.brand = text
        }
        AppTextField {
            objectName: "addressField"
            label: "Endereco"
            iconName: "place"
            text: dialog.stationForm.address
            onTextChanged: dialog.stationForm.address = text
        }
        AppTextField {
            objectName: "phoneField"
            label: "Telefone"
            iconName: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: dialog.stationForm.phone
            onTextChanged: dialog.stationForm.phone = text
        }
        PriceField {
            objectName: "gasolineField"
            label: "Preco Gasolina (R$)"
            text: dialog.stationForm.gasolinePrice
            errorText: dialog.stationForm.gasolinePriceError
            onEdited: (value) => dialog.stationForm.gasolinePrice = value
        }
        PriceField {
            objectName: "dieselField"
            label: "Preco Diesel (R$)"
            text: dialog.stationForm.dieselPrice
            errorText: dialog.stationForm.dieselPriceError
            onEdited: (value) => dialog.stationForm.dieselPrice = value
        }
        PriceField {
            objectName: "ethanolField"
            label: "Preco Etanol (R$)"
            text: dialog.stationForm.ethanolPrice
            errorText: dialog.stationForm.ethanolPriceError
            onEdited: (value) => dialog.stationForm.ethanolPrice = value
        }
    }
}
