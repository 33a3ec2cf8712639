pragma ComponentBehavior: Bound
import QtQml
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
        Instantiator {
            model: field.labels
            delegate: MenuItem {
                id: item
                required property string modelData
                required property int index
                objectName: "choice_" + item.modelData
                text: item.modelData
                readonly property bool chosen: item.index === field.currentIndex
                font: Theme.bodyMedium
                Accessible.role: Accessible.RadioButton
                Accessible.name: item.modelData
                Accessible.checked: item.chosen
                contentItem: Row {
                    spacing: 12
                    Icon {
                        name: "check"
                        size: 18
                        color: item.chosen ? Theme.primary : "transparent"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: item.text
                        font: item.font
                        color: item.chosen ? Theme.primary : Theme.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onTriggered: field.chosen(item.index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
