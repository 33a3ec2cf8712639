pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Maintenance

// "Pecas e Estoque": the spare parts with their stock (red at or below the minimum), a new part,
// and a part's stock update from its card.
ListPageFrame {
    id: page
    objectName: "partsPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Pecas e Estoque"
    status: pageState.status
    emptyIcon: "inventory_2"
    addText: "Nova peca"
    onAddClicked: pageState.openNew()

    PartsPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ListView {
        id: list
        objectName: "partList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.parts
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: partCard
            required property var card
            width: list.width - list.leftMargin - list.rightMargin
            objectName: "partCard_" + partCard.card.key
            topPadding: 12
            bottomPadding: 12
            leftPadding: 16
            rightPadding: 16
            focusPolicy: Qt.StrongFocus
            Accessible.name: partCard.card.name + ", estoque " + partCard.card.stockText
            onClicked: pageState.openEdit(partCard.card.key)
            background: Rectangle {
                radius: Theme.cardRadius
                color: partCard.down ? Theme.selection : (partCard.hovered ? Theme.fieldFill : Theme.surface)
                border.width: 1
                border.color: Theme.line
            }
            contentItem: RowLayout {
                spacing: 14
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 10
                    color: partCard.card.lowStock ? Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.12)
                                                  : Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.12)
                    Text {
                        anchors.centerIn: parent
                        text: partCard.card.stockText
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                        color: partCard.card.lowStock ? Theme.red : Theme.green
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { Layout.fillWidth: true; text: partCard.card.name; elide: Text.ElideRight; font: Theme.titleSmall; color: Theme.ink }
                    Text { Layout.fillWidth: true; text: partCard.card.subtitle; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                    Text { Layout.fillWidth: true; text: partCard.card.minText; font: Theme.bodySmall; color: Theme.muted }
                }
                ColumnLayout {
                    spacing: 2
                    Text {
                        Layout.alignment: Qt.AlignRight
                        visible: partCard.card.priceText !== ""
                        text: partCard.card.priceText
                        font: Theme.titleSmall
                        color: Theme.ink
                    }
                    Text {
                        Layout.alignment: Qt.AlignRight
                        visible: partCard.card.lowStock
                        text: "ESTOQUE BAIXO"
                        font: Theme.labelSmall
                        color: Theme.red
                    }
                }
            }
        }
    }

    FormDialog {
        id: dialog
        objectName: "partDialog"
        form: pageState.form
        maximumWidth: 480
        onConfirmed: pageState.save()

        ColumnLayout {
            width: parent.width
            spacing: 12
            AppTextField {
                Layout.fillWidth: true
                label: "Codigo"
                iconName: "qr_code"
                readOnly: !pageState.form.isNew
                text: pageState.form.code
                onTextChanged: pageState.form.code = text
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Nome"
                iconName: "inventory_2"
                readOnly: !pageState.form.isNew
                text: pageState.form.name
                onTextChanged: pageState.form.name = text
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Fabricante"
                iconName: "factory"
                text: pageState.form.manufacturer
                onTextChanged: pageState.form.manufacturer = text
            }
            EntryField {
                Layout.fillWidth: true
                label: "Preco referencia R$"
                iconName: "attach_money"
                text: pageState.form.referencePrice
                errorText: pageState.form.referencePriceError
                onEdited: (value) => pageState.form.referencePrice = value
            }
            EntryField {
                Layout.fillWidth: true
                label: "Estoque atual"
                iconName: "inventory"
                text: pageState.form.stockQuantity
                errorText: pageState.form.stockQuantityError
                onEdited: (value) => pageState.form.stockQuantity = value
            }
            EntryField {
                Layout.fillWidth: true
                label: "Estoque minimo"
                iconName: "low_priority"
                text: pageState.form.minStock
                errorText: pageState.form.minStockError
                onEdited: (value) => pageState.form.minStock = value
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Veiculos compativeis"
                iconName: "directions_car"
                text: pageState.form.compatibleVehicles
                onTextChanged: pageState.form.compatibleVehicles = text
            }
        }
    }
}
