import QtQuick

// Lays its fields out in reading order, 12 apart, wrapping as needed: 300 wide each when the window
// is at least 760 wide, so that two or more share a line; the full width each below that.
Flow {
    id: root
    // The width deciding the layout: the window's, unless the page passes another.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: root.windowWidth >= 760
    readonly property real fieldWidth: root.wide ? 300 : root.width

    spacing: 12

    onChildrenChanged: root.sizeFields()
    Component.onCompleted: root.sizeFields()

    function sizeFields() {
        for (let i = 0; i < root.children.length; ++i) {
            const child = root.children[i]
            if (child instanceof Repeater)
                continue
            child.width = Qt.binding(() => root.fieldWidth)
        }
    }
}
