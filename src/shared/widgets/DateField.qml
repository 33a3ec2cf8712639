pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets

// A date entry of a form, picked from a calendar in a sheet. The entry (a DateFieldState the form
// owns) holds the date, the month shown and which days may be chosen, counted from the clock's today.
//   DateField { label: "Data da compra"; entry: dialog.form.purchaseDate }
PickerField {
    id: field
    required property DateFieldState entry
    property bool clearable: true
    readonly property alias picker: picker

    iconName: "event"
    trailingIcon: "calendar_today"
    placeholder: "dd/mm/aaaa"
    value: field.entry.text
    onClicked: {
        field.entry.showChosenMonth()
        picker.open()
    }

    AdaptiveSheet {
        id: picker
        objectName: "datePicker"
        title: field.label
        maximumWidth: 400

        Item {
            width: parent.width
            height: 44
            ToolButton {
                objectName: "previousMonth"
                anchors.left: parent.left
                enabled: field.entry.canGoBack
                Accessible.name: "Mes anterior"
                contentItem: Icon { name: "chevron_left"; size: 24; color: parent.enabled ? Theme.ink : Theme.faint }
                onClicked: field.entry.showPreviousMonth()
            }
            Text {
                objectName: "monthTitle"
                anchors.centerIn: parent
                text: field.entry.monthTitle
                font: Theme.titleMedium
                color: Theme.ink
            }
            ToolButton {
                objectName: "nextMonth"
                anchors.right: parent.right
                enabled: field.entry.canGoForward
                Accessible.name: "Proximo mes"
                contentItem: Icon { name: "chevron_right"; size: 24; color: parent.enabled ? Theme.ink : Theme.faint }
                onClicked: field.entry.showNextMonth()
            }
        }

        DayOfWeekRow {
            width: parent.width
            locale: Qt.locale("pt_BR") // qmllint disable type
            font: Theme.labelMedium
        }

        MonthGrid {
            id: grid
            objectName: "monthGrid"
            width: parent.width
            height: 6 * 44
            month: field.entry.month - 1
            year: field.entry.year
            locale: Qt.locale("pt_BR") // qmllint disable type
            delegate: AbstractButton {
                id: day
                required property var model
                readonly property bool inMonth: day.model.month === grid.month
                readonly property bool selectable: day.inMonth && field.entry.isSelectable(day.model.date)
                readonly property bool chosen: field.entry.isChosen(day.model.date)
                enabled: day.selectable
                opacity: day.inMonth ? 1 : 0
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: String(day.model.day)
                onClicked: {
                    if (field.entry.pick(day.model.date))
                        picker.close()
                }
                background: Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: 20
                    color: day.chosen ? Theme.brandBlue : (day.hovered ? Theme.selection : "transparent")
                    border.width: day.visualFocus ? 2 : 0
                    border.color: Theme.brightBlue
                }
                contentItem: Text {
                    text: day.model.day
                    font: Theme.bodyMedium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: day.chosen ? Theme.white : (day.selectable ? Theme.ink : Theme.faint)
                }
            }
        }

        footer: [
            AppButton {
                objectName: "clearDate"
                visible: field.clearable && field.entry.text !== ""
                kind: "text"
                text: "Limpar"
                onClicked: {
                    field.entry.clear()
                    picker.close()
                }
            },
            AppButton {
                objectName: "closeDatePicker"
                kind: "text"
                text: "Fechar"
                onClicked: picker.close()
            }
        ]
    }
}
