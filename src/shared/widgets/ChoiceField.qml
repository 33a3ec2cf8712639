pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme

// A choice among labelled options, as a form field opening a menu. `labels` and `currentIndex` come
// from the form (-1 for none); a choice is sent with `chosen`.
//   ChoiceField { label: "Combustivel"; labels: form.fuelLabels; currentIndex: form.fuelIndex
//                 onChosen: (index) => form.fuelIndex = index }
PickerField {
    id: field
    property var labels: []
    property int currentIndex: -1
    signal chosen(int index)

    value: field.currentIndex >= 0 && field.currentIndex < field.labels.length ? field.labels[field.currentIndex] : ""
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "choiceMenu"
        y: field.height
        width: field.width
        Repeater {
            model: field.labels
            delegate: MenuItem {
                id: item
                required property string modelData
                required property int index
                objectName: "choice_" + item.modelData
                text: item.modelData
                checkable: true
                checked: item.index === field.currentIndex
                font: Theme.bodyMedium
                Accessible.name: item.modelData
                onTriggered: field.chosen(item.index)
            }
        }
    }
}
