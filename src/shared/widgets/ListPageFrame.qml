import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets

// The frame of every list page: title and subtitle, the toolbar (search, chips), a row with the count
// and the page's trailing controls (the sort), the thin bar of a reload, the rows (this item's
// children: a ListView or GridView filling the area), what stands in for them (the first load's
// spinner, "nothing yet", "nothing matches", a failed load with "Tentar novamente"), and the add
// button. All of it follows a ListStatus from the page state.
//   ListPageFrame {
//       title: "Postos de Combustivel"; status: pageState.status; emptyIcon: "local_gas_station"
//       addText: "Novo posto"; onAddClicked: pageState.openNew()
//       toolbar: [ SearchField { ... }, FilterChips { ... } ]
//       trailing: [ SortButton { ... } ]
//       ListView { anchors.fill: parent; model: pageState.stations; delegate: ... }
//   }
Rectangle {
    id: frame
    required property ListStatus status
    property string title
    property string subtitle
    property string emptyIcon: "inbox"
    // A line under the title when no row is shown and the load did not fail (how to add a record);
    // none by default.
    property string emptyMessage
    // The add button's label; no button while empty.
    property string addText
    // Widest the column of content gets.
    property real maximumWidth: 960
    property alias toolbar: toolbarColumn.data
    property alias trailing: trailingRow.data
    default property alias rows: rowsArea.data
    // Room a list keeps clear at its end for the add button.
    readonly property real addButtonClearance: frame.addText !== "" ? 96 : 16
    signal addClicked()

    color: Theme.page

    Item {
        id: column
        width: Math.min(frame.width, frame.maximumWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Column {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            PageTitle {
                width: parent.width
                title: frame.title
                subtitle: frame.subtitle
            }

            Column {
                id: toolbarColumn
                width: parent.width
                spacing: 12
                visible: children.length > 0
            }

            Item {
                width: parent.width
                height: Math.max(countLabel.implicitHeight, trailingRow.implicitHeight)
                visible: frame.status.countText !== "" || trailingRow.children.length > 0
                Text {
                    id: countLabel
                    objectName: "countText"
                    anchors.left: parent.left
                    anchors.right: trailingRow.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: frame.status.countText
                    font: Theme.labelLarge
                    color: Theme.muted
                    elide: Text.ElideRight
                }
                Row {
                    id: trailingRow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                }
            }
        }

        ProgressBar {
            objectName: "reloading"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            indeterminate: visible
            visible: frame.status.refreshing
        }

        Item {
            id: rowsArea
            objectName: "rowsArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 8
            visible: frame.status.view === ListStatus.Rows
        }

        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.centerIn: rowsArea
            running: frame.status.view === ListStatus.FirstLoad
            visible: running
        }

        EmptyState {
            objectName: "emptyState"
            anchors.fill: rowsArea
            visible: frame.status.view !== ListStatus.Rows && frame.status.view !== ListStatus.FirstLoad
            iconName: frame.status.view === ListStatus.Failed ? "cloud_off"
                      : (frame.status.view === ListStatus.NoMatch ? "search_off" : frame.emptyIcon)
            title: frame.status.emptyText
            message: frame.status.view === ListStatus.Failed ? frame.status.errorText
                     : (frame.status.view === ListStatus.Empty || frame.status.view === ListStatus.NoMatch
                        ? frame.emptyMessage : "")
            actionLabel: frame.status.view === ListStatus.Failed ? frame.status.retryLabel : ""
            actionIcon: "refresh"
            action: frame.status.view === ListStatus.Failed ? (() => frame.status.retry()) : null
        }
    }

    AddButton {
        objectName: "addButton"
        visible: frame.addText !== ""
        windowWidth: frame.width
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: frame.addText
        onClicked: frame.addClicked()
    }
}
