pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Fuel

// The dialog creating or editing a station over the page's form. The page opens and closes it as
// the form opens and closes; the confirm button asks for the save with `saveRequested`.
Popup {
    id: dialog
    objectName: "stationDialog"
    required property FuelStationForm form
    signal saveRequested()

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: dialog.form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: Math.min(dialog.windowWidth - 32, 660)
    height: Math.min(layout.implicitHeight, dialog.windowHeight - 48)
    x: (dialog.windowWidth - dialog.width) / 2
    y: (dialog.windowHeight - dialog.height) / 2
    padding: 0
    onClosed: dialog.form.cancel()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        radius: Theme.dialogRadius
        color: Theme.surface
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.form.title

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 16
            text: dialog.form.title
            font: Theme.headlineSmall
            color: Theme.ink
            Accessible.role: Accessible.Heading
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: entries.implicitHeight
            contentHeight: entries.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: entries
                x: 24
                width: scroller.width - 48
                spacing: 12

                ResponsiveFields {
                    Layout.fillWidth: true
                    windowWidth: dialog.windowWidth

                    AppTextField {
                        objectName: "nameField"
                        label: "Nome"
                        iconName: "local_gas_station"
                        text: dialog.form.name
                        onTextChanged: dialog.form.name = text
                    }
                    AppTextField {
                        objectName: "cnpjField"
                        label: "CNPJ"
                        iconName: "badge"
                        inputMethodHints: Qt.ImhPreferNumbers
                        text: dialog.form.cnpj
                        onTextChanged: dialog.form.cnpj = text
                    }
                    AppTextField {
                        objectName: "brandField"
                        label: "Bandeira"
                        iconName: "flag"
                        text: dialog.form.brand
                        onTextChanged: dialog.form.brand = text
                    }
                    AppTextField {
                        objectName: "addressField"
                        label: "Endereco"
                        iconName: "place"
                        text: dialog.form.address
                        onTextChanged: dialog.form.address = text
                    }
                    AppTextField {
                        objectName: "phoneField"
                        label: "Telefone"
                        iconName: "phone"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: dialog.form.phone
                        onTextChanged: dialog.form.phone = text
                    }
                    PriceField {
                        objectName: "gasolineField"
                        label: "Preco Gasolina (R$)"
                        text: dialog.form.gasolinePrice
                        errorText: dialog.form.gasolinePriceError
                        onEdited: (value) => dialog.form.gasolinePrice = value
                    }
                    PriceField {
                        objectName: "dieselField"
                        label: "Preco Diesel (R$)"
                        text: dialog.form.dieselPrice
                        errorText: dialog.form.dieselPriceError
                        onEdited: (value) => dialog.form.dieselPrice = value
                    }
                    PriceField {
                        objectName: "ethanolField"
                        label: "Preco Etanol (R$)"
                        text: dialog.form.ethanolPrice
                        errorText: dialog.form.ethanolPriceError
                        onEdited: (value) => dialog.form.ethanolPrice = value
                    }
                }

                Rectangle {
                    objectName: "saveError"
                    visible: dialog.form.errorText !== ""
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 10
                    color: Theme.errorContainer
                    border.color: Theme.red
                    border.width: 1
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: dialog.form.errorText
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10
                        Icon {
                            name: "error_outline"
                            size: 20
                            color: Theme.red
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            objectName: "saveErrorText"
                            Layout.fillWidth: true
                            text: dialog.form.errorText
                            color: Theme.onErrorContainer
                            font: Theme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelButton"
                kind: "text"
                text: "Cancelar"
                enabled: !dialog.form.saving
                onClicked: dialog.form.cancel()
            }
            AppButton {
                objectName: "confirmButton"
                text: dialog.form.confirmText
                iconName: dialog.form.editing ? "save" : "add"
                busy: dialog.form.saving
                onClicked: dialog.saveRequested()
            }
        }
    }
}
