pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// "Postos de Combustivel": the stations the fleet buys from, searched, filtered and ordered, with a
// detail sheet per station and the dialog creating or editing one.
Rectangle {
    id: page
    objectName: "fuelStationPage"
    required property AppStore store
    readonly property alias controller: pageState

    color: Theme.page

    FuelStationPageState {
        id: pageState
        store: page.store
    }

    Item {
        id: column
        width: Math.min(page.width, 960)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        ColumnLayout {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            PageTitle {
                Layout.fillWidth: true
                title: "Postos de Combustivel"
            }

            AppTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                iconName: "search"
                placeholderText: "Buscar posto"
                text: pageState.searchText
                onTextChanged: pageState.searchText = text

                ToolButton {
                    visible: search.text !== ""
                    width: 44
                    height: 44
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Limpar busca"
                    contentItem: Icon {
                        name: "close"
                        size: 20
                        color: Theme.faint
                    }
                    onClicked: pageState.searchText = ""
                }
            }

            Row {
                objectName: "statusFilters"
                spacing: 8
                Repeater {
                    model: pageState.statusFilterLabels
                    FilterChip {
                        id: filterChip
                        selected: pageState.statusFilter === filterChip.index
                        onClicked: pageState.statusFilter = filterChip.index
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "countText"
                    Layout.fillWidth: true
                    visible: pageState.totalCount > 0
                    text: pageState.countText
                    font: Theme.labelLarge
                    color: Theme.muted
                }
                Item { Layout.fillWidth: true; visible: pageState.totalCount === 0 }
                Icon {
                    name: "sort"
                    size: 20
                    color: Theme.muted
                }
                ComboBox {
                    id: sortChoice
                    objectName: "sortChoice"
                    implicitWidth: 200
                    flat: true
                    model: pageState.sortOrderLabels
                    currentIndex: pageState.sortOrder
                    font: Theme.bodyMedium
                    Accessible.name: "Ordenar por"
                    onActivated: (index) => pageState.sortOrder = index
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
            indeterminate: true
            visible: pageState.loading && pageState.totalCount > 0
        }

        ListView {
            id: list
            objectName: "stationList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 8
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 96 // clear of the add button
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            visible: pageState.emptyText === ""
            model: pageState.stations
            ScrollBar.vertical: ScrollBar {}

            delegate: FuelStationCard {
                id: card
                width: list.width - list.leftMargin - list.rightMargin
                onClicked: {
                    pageState.showDetails(card.key)
                    details.open()
                }
                onEditClicked: pageState.openEdit(card.key)
            }
        }

        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.centerIn: list
            running: pageState.loading && pageState.totalCount === 0
            visible: running
        }

        EmptyState {
            objectName: "emptyState"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            visible: pageState.emptyText !== ""
            iconName: "local_gas_station"
            title: pageState.emptyText
        }
    }

    AbstractButton {
        id: addButton
        objectName: "addStation"
        readonly property bool extended: page.width >= 600
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 56
        padding: 16
        leftPadding: extended ? 20 : 16
        rightPadding: extended ? 24 : 16
        focusPolicy: Qt.StrongFocus
        text: "Novo posto"
        Accessible.role: Accessible.Button
        Accessible.name: "Novo posto"
        ToolTip.text: "Novo posto"
        ToolTip.visible: !extended && hovered
        onClicked: pageState.openNew()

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

    FuelStationDetails {
        id: details
        details: pageState.details
        onEditRequested: (key) => {
            details.close()
            pageState.openEdit(key)
        }
    }

    FuelStationDialog {
        id: dialog
        form: pageState.form
        onSaveRequested: pageState.save()
    }

    // The dialog follows the form: opened for a new or edited station, closed after a save.
    Connections {
        target: pageState.form
        function onIsOpenChanged() {
            if (pageState.form.isOpen)
                dialog.open()
            else
                dialog.close()
        }
    }

    component FilterChip: AbstractButton {
        id: chip
        required property string modelData
        required property int index
        property bool selected: false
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

        background: Rectangle {
            radius: Theme.chipRadius
            color: chip.selected ? Theme.secondaryContainer : (chip.hovered ? Theme.chip : Theme.surface)
            border.width: chip.selected ? 0 : 1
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
