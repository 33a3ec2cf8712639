pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme

// One choice among a few filters, as a row of chips (wrapping on narrow windows): the chosen one
// filled with a check mark. `labels` come from the page state, `currentIndex` follows it and a tap
// is sent with `chosen`.
//   FilterChips { labels: pageState.statusFilterLabels; currentIndex: pageState.statusFilter
//                 onChosen: (index) => pageState.statusFilter = index }
Flow {
    id: chips
    property var labels: []
    property int currentIndex: 0
    signal chosen(int index)

    spacing: 8
    Accessible.role: Accessible.Grouping

    // One chip per label by position, so a label whose text changes (a count in it) keeps its chip.
    Repeater {
        model: chips.labels.length
        delegate: AbstractButton {
            id: chip
            required property int index
            readonly property string modelData: chips.labels[chip.index] ?? ""
            readonly property bool selected: chips.currentIndex === chip.index
            objectName: "filter_" + chip.modelData
            implicitHeight: 34
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            leftPadding: chip.selected ? 10 : 14
            rightPadding: 14
            topPadding: 0
            bottomPadding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.RadioButton
            Accessible.name: chip.modelData
            Accessible.checkable: true
            Accessible.checked: chip.selected
            onClicked: chips.chosen(chip.index)

            background: Rectangle {
                radius: Theme.chipRadius
                color: chip.selected ? Theme.secondaryContainer : (chip.hovered ? Theme.chip : Theme.surface)
                border.width: chip.selected && !chip.visualFocus ? 0 : 1
                border.color: chip.visualFocus ? Theme.brightBlue : Theme.outline
            }
            contentItem: Row {
                spacing: 4
                Icon {
                    visible: chip.selected
                    name: "check"
                    size: 16
                    color: Theme.onSecondaryContainer
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: chip.modelData
                    font: Theme.labelLarge
                    color: chip.selected ? Theme.onSecondaryContainer : Theme.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
