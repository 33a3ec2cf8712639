import QtQuick
import QtQuick.Controls
import Veloma.Theme

// The one "add" button of a list page, floating at its bottom right: a round brand-blue button with
// a plus, labelled from Theme.sheetBreakpoint wide. ListPageFrame places it; `text` names it for
// screen readers and the tooltip.
AbstractButton {
    id: addButton
    property real windowWidth: parent ? parent.width : 400
    readonly property bool extended: addButton.windowWidth >= Theme.sheetBreakpoint

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 56
    padding: 16
    leftPadding: extended ? 20 : 16
    rightPadding: extended ? 24 : 16
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: addButton.text
    ToolTip.text: addButton.text
    ToolTip.visible: !extended && hovered

    background: Rectangle {
        radius: Theme.fabRadius
        color: addButton.down ? Qt.darker(Theme.brandBlue, 1.15)
                              : (addButton.hovered ? Qt.lighter(Theme.brandBlue, 1.08) : Theme.brandBlue)
        border.width: addButton.visualFocus ? 2 : 0
        border.color: Theme.ink
    }
    contentItem: Row {
        spacing: 8
        Icon {
            name: "add"
            size: 24
            color: Theme.white
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: addButton.extended
            text: addButton.text
            font: Theme.labelLarge
            color: Theme.white
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
