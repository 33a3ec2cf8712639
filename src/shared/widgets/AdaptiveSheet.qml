import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme

// A sheet of content over the page: slides up from the bottom on narrow windows, a centred dialog
// from Theme.sheetBreakpoint wide. The content scrolls when taller than the window allows.
//   AdaptiveSheet { id: sheet; title: "Detalhes"; Column { ... } }   sheet.open()
Popup {
    id: sheet
    // Optional heading above the content.
    property string title
    // Widest a dialog gets.
    property real maximumWidth: 520
    default property alias content: body.data
    // Items laid out below the scrolling content, always visible (actions).
    property alias footer: footerRow.data

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700
    readonly property bool centred: sheet.windowWidth >= Theme.sheetBreakpoint
    // How far the sheet has slid in (0 below the window, 1 in place); a dialog does not slide.
    property real shown: 1

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: sheet.centred ? Math.min(sheet.windowWidth - 48, sheet.maximumWidth) : sheet.windowWidth
    height: Math.min(layout.contentHeight, sheet.windowHeight * (sheet.centred ? 0.9 : 0.85))
    x: (sheet.windowWidth - sheet.width) / 2
    y: sheet.centred ? (sheet.windowHeight - sheet.height) / 2 : sheet.windowHeight - sheet.shown * sheet.height
    padding: 0

    // What screen readers call the sheet.
    property string accessibleName: sheet.title

    enter: Transition {
        NumberAnimation { property: "opacity"; from: sheet.centred ? 0 : 1; to: 1; duration: 150 }
        NumberAnimation { property: "shown"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: sheet.centred ? 0 : 1; duration: 120 }
        NumberAnimation { property: "shown"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        radius: sheet.centred ? Theme.dialogRadius : Theme.sheetRadius
        color: Theme.surface
        Rectangle { // square off the bottom corners of the sheet
            visible: !sheet.centred
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Theme.sheetRadius
            color: Theme.surface
        }
    }

    Item {
        id: layout
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.accessibleName
        readonly property real contentHeight: header.height + body.implicitHeight + footerRow.height
                                              + footerRow.anchors.bottomMargin

        Column {
            id: header
            width: parent.width

            Item { visible: !sheet.centred; width: 1; height: 8 }
            Rectangle { // the sheet's grip
                visible: !sheet.centred
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 4
                radius: 2
                color: Theme.outline
                opacity: 0.6
            }

            Text {
                objectName: "sheetTitle"
                visible: sheet.title !== ""
                x: 24
                width: parent.width - 48
                topPadding: sheet.centred ? 24 : 12
                bottomPadding: 4
                text: sheet.title
                font: Theme.headlineSmall
                color: Theme.ink
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.Heading
                Accessible.name: sheet.title
            }
        }

        Flickable {
            id: scroller
            objectName: "sheetScroller"
            y: header.height
            width: parent.width
            height: Math.max(0, parent.height - header.height - footerRow.height - footerRow.anchors.bottomMargin)
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: body
                x: 24
                width: scroller.width - 48
                topPadding: sheet.title === "" ? 24 : 12
                bottomPadding: 24
                spacing: 12
            }
        }

        RowLayout {
            id: footerRow
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: children.length > 0 ? 12 : 0
            height: children.length > 0 ? implicitHeight : 0
            spacing: 8
        }
    }
}
