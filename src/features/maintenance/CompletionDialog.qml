pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Maintenance

// "Concluir — {plate}": actual cost, odometer, the technical checklist, notes, the workshop rating
// and the invoice photo, uploaded when picked.
FormDialog {
    id: dialog
    objectName: "completionDialog"
    required property CompletionForm completionForm
    signal invoiceRequested()
    form: dialog.completionForm
    maximumWidth: 480
    confirmIcon: "check"

    ColumnLayout {
        width: parent.width
        spacing: 12

        EntryField {
            objectName: "actualCostField"
            Layout.fillWidth: true
            label: "Custo real (R$)"
            iconName: "attach_money"
            text: dialog.completionForm.actualCost
            errorText: dialog.completionForm.actualCostError
            onEdited: (value) => dialog.completionForm.actualCost = value
        }
        EntryField {
            objectName: "completedKmField"
            Layout.fillWidth: true
            label: "Km na conclusao"
            iconName: "speed"
            text: dialog.completionForm.completedKm
            errorText: dialog.completionForm.completedKmError
            onEdited: (value) => dialog.completionForm.completedKm = value
        }

        Text { text: "Checklist tecnico"; font: Theme.titleSmall; color: Theme.ink }
        Repeater {
            model: dialog.completionForm.checklistLabels
            delegate: CheckBox {
                id: item
                required property string modelData
                required property int index
                objectName: "checkItem_" + item.index
                Layout.fillWidth: true
                topPadding: 2
                bottomPadding: 2
                text: item.modelData
                font: Theme.bodyMedium
                checked: dialog.completionForm.checked[item.index] === true
                onToggled: dialog.completionForm.setChecked(item.index, checked)
            }
        }

        AppTextField {
            objectName: "notesField"
            Layout.fillWidth: true
            label: "Observacoes da oficina"
            iconName: "notes"
            text: dialog.completionForm.mechanicNotes
            onTextChanged: dialog.completionForm.mechanicNotes = text
        }

        Text { text: "Avaliacao da oficina"; font: Theme.titleSmall; color: Theme.ink }
        Row {
            spacing: 2
            Repeater {
                model: 5
                delegate: RoundButton {
                    id: star
                    required property int index
                    objectName: "star_" + (star.index + 1)
                    flat: true
                    Accessible.name: (star.index + 1) + " estrela(s)"
                    contentItem: Icon {
                        name: dialog.completionForm.rating > star.index ? "star" : "star_border"
                        size: 28
                        color: dialog.completionForm.rating > star.index ? "#F5A623" : Theme.muted
                    }
                    onClicked: dialog.completionForm.setRating(star.index + 1)
                }
            }
        }

        Text { text: "Nota fiscal da oficina"; font: Theme.titleSmall; color: Theme.ink }
        Rectangle {
            objectName: "invoiceArea"
            Layout.fillWidth: true
            implicitHeight: 80
            radius: 12
            clip: true
            color: Theme.surfaceContainerLowest
            border.width: activeFocus ? 2 : 1
            border.color: activeFocus ? Theme.brightBlue : Theme.outline
            activeFocusOnTab: true
            Keys.onReturnPressed: dialog.invoiceRequested()
            Keys.onEnterPressed: dialog.invoiceRequested()
            Keys.onSpacePressed: dialog.invoiceRequested()
            Accessible.role: Accessible.Button
            Accessible.name: "Fotografar nota (opcional)"
            Accessible.onPressAction: dialog.invoiceRequested()

            Image {
                anchors.fill: parent
                visible: dialog.completionForm.invoice.hasPhoto && !dialog.completionForm.uploading
                source: dialog.completionForm.invoice.preview
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            BusyIndicator {
                objectName: "invoiceUploading"
                anchors.centerIn: parent
                running: dialog.completionForm.uploading
                visible: running
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: !dialog.completionForm.invoice.hasPhoto && !dialog.completionForm.uploading
                Icon { name: "photo_camera"; size: 24; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
                Text { text: "Fotografar nota (opcional)"; font: Theme.bodyMedium; color: Theme.muted
                       anchors.verticalCenter: parent.verticalCenter }
            }
            TapHandler {
                enabled: !dialog.completionForm.uploading && !dialog.completionForm.saving
                onTapped: dialog.invoiceRequested()
            }
        }
    }
}
