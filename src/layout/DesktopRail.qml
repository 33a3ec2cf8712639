pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The side navigation of wide windows: logo, one item per destination, the user block with "Sair"
// (its menu offers the plain sign-out and the one that erases the user's data from the device).
Rectangle {
    id: rail
    objectName: "desktopRail"

    property var destinations: []
    property int selectedIndex: 0
    property string userName
    property string userInitial
    property string roleLabel
    signal selected(int index)
    signal logoutRequested()
    // "Sair e apagar dados deste aparelho" was chosen.
    signal eraseLogoutRequested()

    implicitWidth: 244
    color: Theme.white

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.line
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        AppLogo {
            Layout.leftMargin: 20
            Layout.topMargin: 18
            Layout.bottomMargin: 18
            size: 34
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

        // A positioner, not a layout: Qt 6.4's layouts can keep a stale item of a Repeater whose model
        // is replaced while the window is being resized, and crash on the next rearrange.
        Column {
            id: railItems
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 4
            Repeater {
                model: rail.destinations
                delegate: AbstractButton {
                    id: item
                    required property var modelData
                    required property int index
                    readonly property bool current: index === rail.selectedIndex
                    objectName: "railItem_" + modelData.label
                    width: railItems.width
                    implicitHeight: 46
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    onClicked: rail.selected(index)

                    background: Rectangle {
                        radius: Theme.navigationRadius
                        color: item.current ? Theme.selection
                             : (item.hovered || item.visualFocus) ? Theme.surfaceContainerLow : "transparent"
                        // Keyboard focus shows as a ring, also on the selected item.
                        border.width: item.visualFocus ? 2 : 0
                        border.color: Theme.brightBlue
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        Item { Layout.preferredWidth: 2 }
                        Icon {
                            name: item.current ? item.modelData.selectedIcon : item.modelData.icon
                            size: 22
                            color: item.current ? Theme.brandBlue : Theme.faint
                        }
                        Text {
                            Layout.fillWidth: true
                            text: item.modelData.label
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: item.current ? Font.Bold : Font.Medium
                            color: item.current ? Theme.brandBlue : Theme.muted
                        }
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 10
            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 10
                color: Theme.selection
                Text {
                    objectName: "railInitial"
                    anchors.centerIn: parent
                    text: rail.userInitial
                    color: Theme.brandBlue
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: rail.userName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleSmall
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: rail.roleLabel
                    elide: Text.ElideRight
                    font: Theme.bodySmall
                    color: Theme.muted
                }
            }
            ToolButton {
                id: railLogout
                objectName: "railLogout"
                implicitWidth: 36
                implicitHeight: 36
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Sair"
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: "Sair"
                ToolTip.delay: 500
                contentItem: Icon { name: "logout"; size: 20; color: Theme.muted }
                onClicked: railSignOut.open()
                SignOutMenu {
                    id: railSignOut
                    // Above the button, at the bottom of the window.
                    y: -height
                    onSignOutChosen: rail.logoutRequested()
                    onEraseChosen: rail.eraseLogoutRequested()
                }
            }
        }
    }
}
