pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Vehicles

// The dialog creating or editing a vehicle over the page's form. The page opens and closes it as the
// form opens and closes; the confirm button asks for the save, the photo button for a photo.
Popup {
    id: dialog
    objectName: "vehicleDialog"
    required property VehicleForm form
    property string photoSource
    signal saveRequested()
    signal photoRequested()

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool busy: dialog.form.saving || dialog.form.uploading

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: dialog.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: Math.min(dialog.windowWidth - 32, 500)
    height: Math.min(layout.implicitHeight, dialog.windowHeight - 48)
    x: (dialog.windowWidth - dialog.width) / 2
    y: (dialog.windowHeight - dialog.height) / 2
    padding: 0
    onClosed: dialog.form.cancel()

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
            Layout.bottomMargin: 12
            text: dialog.form.title
            font: Theme.headlineSmall
            color: Theme.ink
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
                spacing: 10

                Field { objectName: "plateField"; label: "Placa"; iconName: "directions_car"; key: "plate" }
                GridLayout {
                    Layout.fillWidth: true
                    columns: dialog.width < 440 ? 2 : 3
                    columnSpacing: 8
                    rowSpacing: 10
                    Field { objectName: "brandField"; label: "Marca"; iconName: "factory"; key: "brand" }
                    Field { objectName: "modelField"; label: "Modelo"; iconName: "info"; key: "model" }
                    Field { objectName: "yearField"; label: "Ano"; iconName: "calendar_today"; key: "year"; numeric: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Field { objectName: "departmentField"; label: "Secretaria"; iconName: "apartment"; key: "department" }
                    Field {
                        objectName: "kmField"
                        label: "Km atual"
                        iconName: "speed"
                        key: "currentKm"
                        numeric: true
                        hasError: dialog.form.kmError !== ""
                    }
                }
                Text {
                    objectName: "kmError"
                    Layout.fillWidth: true
                    visible: dialog.form.kmError !== ""
                    text: dialog.form.kmError
                    wrapMode: Text.WordWrap
                    font: Theme.bodySmall
                    color: Theme.error
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Field { objectName: "colorField"; label: "Cor"; iconName: "palette"; key: "color" }
                    Field { objectName: "chassisField"; label: "Chassi/VIN"; iconName: "tag"; key: "chassis" }
                }
                Field { objectName: "renavamField"; label: "Renavam"; iconName: "description"; key: "renavam" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Field { objectName: "tankField"; label: "Cap. tanque (L)"; iconName: "water_drop"; key: "tankCapacity"; numeric: true }
                    Field { objectName: "valueField"; label: "Valor compra R$"; iconName: "attach_money"; key: "purchaseValue"; numeric: true }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    DateEntry { objectName: "purchaseDateField"; label: "Data compra"; key: "purchaseDate"; shown: dialog.form.purchaseDateText }
                    DateEntry { objectName: "warrantyField"; label: "Garantia ate"; key: "warrantyUntil"; shown: dialog.form.warrantyUntilText }
                }
                Field { objectName: "bidField"; label: "Licitacao"; iconName: "gavel"; key: "bidProcess" }
                Choice { objectName: "categoryChoice"; label: "Categoria"; key: "category"; codes: dialog.form.categoryCodes }
                Choice { objectName: "fuelChoice"; label: "Combustivel"; key: "fuel"; codes: dialog.form.fuelCodes }
                Choice { objectName: "acquisitionChoice"; label: "Forma de aquisicao"; key: "acquisitionType"; codes: dialog.form.acquisitionCodes }

                AppButton {
                    objectName: "photoButton"
                    Layout.fillWidth: true
                    kind: "outlined"
                    iconName: "add_a_photo"
                    busy: dialog.form.uploading
                    enabled: !dialog.busy
                    text: dialog.form.photoButtonText
                    Accessible.name: dialog.form.photoButtonText
                    onClicked: dialog.photoRequested()
                }
                VehicleThumbnail {
                    objectName: "photoPreview"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 100
                    visible: dialog.form.photoUrl !== ""
                    source: dialog.photoSource
                    plate: dialog.form.plate
                }
            }
        }

        // Outside the scrolling form, so a failure is seen wherever the form was scrolled to.
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            visible: dialog.form.errorText !== ""
            text: dialog.form.errorText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: dialog.form.errorText
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelButton"
                kind: "text"
                text: "Cancelar"
                Accessible.name: "Cancelar"
                enabled: !dialog.form.saving
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "saveButton"
                text: dialog.form.confirmLabel
                Accessible.name: dialog.form.confirmLabel
                busy: dialog.form.saving
                enabled: !dialog.busy && dialog.form.kmError === ""
                onClicked: dialog.saveRequested()
            }
        }
    }

    Popup {
        id: calendar
        objectName: "calendar"
        property string key
        property int year: new Date().getFullYear()
        property int month: new Date().getMonth() + 1
        parent: Overlay.overlay
        modal: true
        x: ((parent ? parent.width : 400) - width) / 2
        y: ((parent ? parent.height : 600) - height) / 2
        width: 320
        background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
        function openFor(which) {
            const today = new Date()
            calendar.key = which
            calendar.year = today.getFullYear()
            calendar.month = today.getMonth() + 1
            calendar.open()
        }
        function step(by) {
            const next = calendar.month + by
            calendar.year += next < 1 ? -1 : (next > 12 ? 1 : 0)
            calendar.month = next < 1 ? 12 : (next > 12 ? 1 : next)
        }
        ColumnLayout {
            anchors.fill: parent
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    Accessible.name: "Mes anterior"
                    contentItem: Icon { name: "chevron_left"; size: 22; color: Theme.ink }
                    onClicked: calendar.step(-1)
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.form.monthTitle(calendar.year, calendar.month)
                    font: Theme.titleSmall
                    color: Theme.ink
                }
                ToolButton {
                    Accessible.name: "Proximo mes"
                    contentItem: Icon { name: "chevron_right"; size: 22; color: Theme.ink }
                    onClicked: calendar.step(1)
                }
            }
            Grid {
                Layout.alignment: Qt.AlignHCenter
                columns: 7
                Repeater {
                    model: ["D", "S", "T", "Q", "Q", "S", "S"]
                    Text {
                        id: dayName
                        required property string modelData
                        width: 40
                        horizontalAlignment: Text.AlignHCenter
                        text: dayName.modelData
                        font: Theme.labelSmall
                        color: Theme.muted
                    }
                }
                Repeater {
                    model: dialog.form.monthDays(calendar.year, calendar.month)
                    AbstractButton {
                        id: dayCell
                        required property var modelData
                        width: 40
                        height: 36
                        enabled: dayCell.modelData.selectable
                        Accessible.name: String(dayCell.modelData.day)
                        onClicked: {
                            dialog.form[calendar.key] = dayCell.modelData.date
                            calendar.close()
                        }
                        contentItem: Text {
                            text: dayCell.modelData.day
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.bodyMedium
                            color: dayCell.enabled ? Theme.ink : Theme.faint
                            opacity: dayCell.modelData.inMonth ? 1 : 0.4
                        }
                        background: Rectangle {
                            radius: 18
                            color: dayCell.hovered ? Theme.selection : "transparent"
                        }
                    }
                }
            }
        }
    }

    component Field: AppTextField {
        id: field
        required property string key
        property bool numeric: false
        Layout.fillWidth: true
        inputMethodHints: field.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        text: dialog.form[field.key]
        onTextChanged: dialog.form[field.key] = field.text
    }

    component DateEntry: AbstractButton {
        id: dateField
        required property string key
        property string label
        property string shown
        Layout.fillWidth: true
        implicitHeight: 56
        Accessible.role: Accessible.Button
        Accessible.name: dateField.label
        onClicked: calendar.openFor(dateField.key)
        background: Rectangle {
            radius: Theme.fieldRadius
            color: Theme.fieldFill
            border.width: 1
            border.color: Theme.fieldLine
        }
        contentItem: RowLayout {
            spacing: 8
            Icon { Layout.leftMargin: 12; name: "calendar_month"; size: 20; color: Theme.muted }
            ColumnLayout {
                spacing: 0
                Text { text: dateField.label; font: Theme.labelSmall; color: Theme.muted }
                Text {
                    text: dateField.shown
                    font: Theme.bodyMedium
                    color: dateField.shown === "Selecionar..." ? Theme.muted : Theme.ink
                }
            }
        }
    }

    component Choice: ColumnLayout {
        id: choice
        required property string key
        property string label
        property var codes: []
        Layout.fillWidth: true
        spacing: 2
        Text { text: choice.label; font: Theme.labelSmall; color: Theme.muted }
        ComboBox {
            Layout.fillWidth: true
            model: choice.codes
            currentIndex: choice.codes.indexOf(dialog.form[choice.key])
            displayText: currentIndex < 0 ? "Selecionar..." : currentText
            Accessible.name: choice.label
            onActivated: (index) => dialog.form[choice.key] = choice.codes[index]
        }
    }
}
