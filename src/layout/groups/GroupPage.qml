pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme

// A group of pages under one row of tabs. tabs: [{ tab: GroupTab id, label, icon, page: Component }];
// the tab shown is chosen by id (`currentTab`); only its page exists; switching slides the pages
// sideways.
Item {
    id: group

    property var tabs: []
    property int currentTab: group.tabs.length > 0 ? group.tabs[0].tab : -1
    // The shown tab's position in the row.
    readonly property int currentIndex: group.tabs.findIndex(t => t.tab === group.currentTab)

    Rectangle {
        id: tabRow
        objectName: "tabRow"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 53
        color: Theme.surface

        ListView {
            id: tabList
            objectName: "tabList"
            anchors.fill: parent
            anchors.bottomMargin: 1
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: group.tabs
            currentIndex: group.currentIndex
            highlightFollowsCurrentItem: false
            // The selected tab is scrolled into view; everything starts at the left.
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: AbstractButton {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: index === group.currentIndex
                objectName: "tab_" + modelData.label
                height: 52
                width: Math.max(88, implicitContentWidth + 32)
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                onClicked: group.currentTab = tab.modelData.tab

                background: Rectangle {
                    color: tab.visualFocus || tab.hovered ? Theme.surfaceContainer : "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 16
                        height: 3
                        radius: 1.5
                        color: Theme.primary
                        visible: tab.selected
                    }
                }
                contentItem: Column {
                    spacing: 4
                    topPadding: 8
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tab.modelData.icon
                        size: 18
                        color: tab.selected ? Theme.primary : Theme.muted
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.modelData.label
                        font: Theme.labelMedium
                        color: tab.selected ? Theme.primary : Theme.muted
                    }
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.line
        }
    }

    StackView {
        id: pages
        objectName: "tabPages"
        anchors.top: tabRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        property int shownIndex: -1
        property bool forward: true

        replaceEnter: Transition {
            NumberAnimation { property: "x"; from: (pages.forward ? 1 : -1) * pages.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        replaceExit: Transition {
            NumberAnimation { property: "x"; from: 0; to: (pages.forward ? -1 : 1) * pages.width; duration: 250; easing.type: Easing.OutCubic }
        }

        function show(index) {
            if (index < 0 || index >= group.tabs.length || index === shownIndex)
                return
            const page = group.tabs[index].page
            forward = index > shownIndex
            if (shownIndex < 0)
                pages.push(page, {}, StackView.Immediate)
            else
                pages.replace(null, page)
            shownIndex = index
        }
    }

    onCurrentIndexChanged: pages.show(currentIndex)
    Component.onCompleted: pages.show(currentIndex)
}
