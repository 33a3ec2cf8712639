pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Veloma.Theme

// The order of a list: a flat button with the sort icon and the current order's label, opening a
// menu of the orders. `labels` come from the page state, `currentIndex` follows it and a choice is
// sent with `chosen`.
//   SortButton { labels: pageState.sortOrderLabels; currentIndex: pageState.sortOrder
//                onChosen: (index) => pageState.sortOrder = index }
AbstractButton {
    id: button
    property var labels: []
    property int currentIndex: 0
    signal chosen(int index)
    readonly property alias menu: menu

    objectName: "sortButton"
    implicitHeight: 40
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 8
    rightPadding: 8
    focusPolicy: Qt.StrongFocus
    text: button.currentIndex >= 0 && button.currentIndex < button.labels.length ? button.labels[button.currentIndex] : ""
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Ordenar por: " + button.text
    onClicked: menu.open()

    background: Rectangle {
        radius: Theme.chipRadius
        color: button.down || menu.visible ? Theme.chip : (button.hovered ? Theme.selection : "transparent")
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.brightBlue
    }
    contentItem: Row {
        spacing: 6
        Icon {
            name: "sort"
            size: 20
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            font: Theme.labelLarge
            color: Theme.muted
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Menu {
        id: menu
        objectName: "sortMenu"
        y: button.height
        Instantiator {
            model: button.labels
            delegate: MenuItem {
                id: item
                required property string modelData
                required property int index
                objectName: "sort_" + item.modelData
                text: item.modelData
                readonly property bool chosen: item.index === button.currentIndex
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
                onTriggered: button.chosen(item.index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
