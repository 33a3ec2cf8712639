pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme

// The bottom bar of narrow windows: one item per destination, labels always shown.
Rectangle {
    id: bar
    objectName: "bottomBar"

    property var destinations: []
    property int selectedIndex: 0
    signal selected(int index)

    implicitHeight: 68
    color: Theme.white

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.line
    }

    // A positioner, not a layout: Qt 6.4's layouts can keep a stale item of a Repeater whose model
    // is replaced while the window is being resized, and crash on the next rearrange.
    Row {
        id: row
        anchors.fill: parent
        anchors.topMargin: 1
        Repeater {
            model: bar.destinations
            delegate: AbstractButton {
                id: item
                required property var modelData
                required property int index
                readonly property bool current: index === bar.selectedIndex
                objectName: "barItem_" + modelData.label
                width: row.width / Math.max(1, bar.destinations.length) // equal shares, whatever the label
                height: row.height
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                onClicked: bar.selected(index)

                background: Item {}
                contentItem: Column {
                    spacing: 4
                    topPadding: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 30
                        radius: Theme.navigationRadius
                        color: item.current ? Theme.selection
                             : (item.hovered || item.visualFocus) ? Theme.surfaceContainerLow : "transparent"
                        border.width: item.visualFocus ? 2 : 0
                        border.color: Theme.brightBlue
                        Icon {
                            anchors.centerIn: parent
                            name: item.current ? item.modelData.selectedIcon : item.modelData.icon
                            size: 22
                            color: item.current ? Theme.brandBlue : Theme.faint
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: item.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: item.modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: item.current ? Theme.brandBlue : Theme.faint
                    }
                }
            }
        }
    }
}
