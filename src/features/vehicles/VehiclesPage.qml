pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Vehicles

// "Veiculos": the fleet register, searched, filtered and ordered, as a list or a grid, with each
// vehicle's way to its next maintenance. Administrators create, edit, deactivate and reactivate;
// maintenance staff only look.
Rectangle {
    id: page
    objectName: "vehiclesPage"
    required property AppStore store
    property DeviceFacilities device
    property bool readOnly: false
    readonly property alias controller: pageState

    color: Theme.page

    VehiclesPageState {
        id: pageState
        store: page.store
        device: page.device
        readOnly: page.readOnly
        onMessage: (text) => page.SnackBar.show(text)
    }

    Item {
        id: column
        width: Math.min(page.width, 1100)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        ColumnLayout {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 10

            PageTitle {
                Layout.fillWidth: true
                title: "Veiculos"
                subtitle: pageState.subtitle
            }

            AppTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                iconName: "search"
                placeholderText: "Buscar por placa, modelo ou secretaria..."
                text: pageState.searchText
                onTextChanged: pageState.searchText = text

                ToolButton {
                    visible: search.text !== ""
                    width: 44
                    height: 44
                    Accessible.name: "Limpar busca"
                    contentItem: Icon { name: "close"; size: 20; color: Theme.faint }
                    onClicked: pageState.searchText = ""
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Row {
                    objectName: "viewSwitch"
                    spacing: 0
                    Repeater {
                        model: [{ label: "Lista", icon: "view_list" }, { label: "Grade", icon: "grid_view" }]
                        AbstractButton {
                            id: segment
                            required property var modelData
                            required property int index
                            readonly property bool selected: pageState.gridView === (segment.index === 1)
                            implicitHeight: 36
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            leftPadding: 14
                            rightPadding: 14
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: segment.modelData.label
                            Accessible.checked: segment.selected
                            onClicked: pageState.gridView = segment.index === 1
                            background: Rectangle {
                                radius: 18
                                color: segment.selected ? Theme.secondaryContainer : Theme.surface
                                border.width: 1
                                border.color: Theme.outline
                            }
                            contentItem: Row {
                                spacing: 6
                                Icon {
                                    name: segment.modelData.icon
                                    size: 18
                                    color: segment.selected ? Theme.onSecondaryContainer : Theme.muted
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    text: segment.modelData.label
                                    font: Theme.labelLarge
                                    color: segment.selected ? Theme.onSecondaryContainer : Theme.muted
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "sortButton"
                    Accessible.name: "Ordenar"
                    ToolTip.text: "Ordenar"
                    ToolTip.visible: hovered
                    contentItem: Icon { name: "sort"; size: 22; color: Theme.muted }
                    onClicked: sortMenu.open()
                    Menu {
                        id: sortMenu
                        Repeater {
                            model: pageState.sortLabels
                            MenuItem {
                                id: sortItem
                                required property string modelData
                                required property int index
                                text: sortItem.modelData
                                checkable: true
                                checked: pageState.sortOrder === sortItem.index
                                onTriggered: pageState.sortOrder = sortItem.index
                            }
                        }
                    }
                }
            }

            Flickable {
                Layout.fillWidth: true
                implicitHeight: chips.implicitHeight
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    objectName: "filterChips"
                    spacing: 8
                    Chip {
                        objectName: "newChip"
                        visible: !pageState.readOnly
                        text: "Novo"
                        iconName: "add"
                        isAction: true
                        onClicked: pageState.openNew()
                    }
                    Chip {
                        objectName: "statusChip"
                        text: pageState.statusChipText
                        selected: pageState.statusFilterSet
                        onClicked: picker.openWith("status")
                    }
                    Chip {
                        objectName: "departmentChip"
                        text: pageState.departmentChipText
                        selected: pageState.departmentFilterSet
                        onClicked: picker.openWith("department")
                    }
                    Chip {
                        objectName: "categoryChip"
                        visible: pageState.categories.length > 0
                        text: pageState.categoryChipText
                        selected: pageState.categoryFilterSet
                        onClicked: picker.openWith("category")
                    }
                    ToolButton {
                        objectName: "clearFilters"
                        visible: pageState.anyFilter
                        height: 34
                        text: "Limpar"
                        Accessible.name: "Limpar"
                        contentItem: Row {
                            spacing: 4
                            Icon { name: "clear_all"; size: 18; color: Theme.error; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: "Limpar"; font: Theme.labelLarge; color: Theme.error; anchors.verticalCenter: parent.verticalCenter }
                        }
                        onClicked: pageState.clearFilters()
                    }
                }
            }

            Text {
                objectName: "countText"
                text: pageState.countText
                font: Theme.labelLarge
                color: Theme.muted
            }
        }

        ListView {
            id: list
            objectName: "vehicleList"
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 96 // clear of the add button
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            visible: pageState.emptyTitle === "" && !pageState.gridView
            // Only the view chosen builds delegates.
            model: pageState.gridView ? null : pageState.vehicles
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 8
            ScrollBar.vertical: ScrollBar {}
            delegate: VehicleListCard {
                id: listCard
                required property var record
                required property var photoUrl
                width: list.width - list.leftMargin - list.rightMargin
                figures: pageState.cardOf(listCard.record)
                photoSource: pageState.photoSource(listCard.photoUrl ?? "")
                readOnly: pageState.readOnly
                onClicked: pageState.profileKey = listCard.key
                onEditClicked: pageState.openEdit(listCard.key)
                onStatusChangeClicked: confirm.ask(listCard.key, listCard.figures.canReactivate)
            }
        }
        GridView {
            id: grid
            objectName: "vehicleGrid"
            // Two columns on a phone; wider windows add columns rather than stretch the cards.
            readonly property int columns: Math.max(2, Math.floor((width - 32) / 260))
            readonly property real columnWidth: (width - 32 - 12 * (columns - 1)) / columns
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 96
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            cellWidth: grid.columnWidth + 12
            cellHeight: grid.columnWidth / 0.82 + 12
            visible: pageState.emptyTitle === "" && pageState.gridView
            // Only the view chosen builds delegates.
            model: pageState.gridView ? pageState.vehicles : null
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: 8
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: cell
                required property var record
                required property var photoUrl
                required property string key
                required property string plate
                required property string fullName
                required property string department
                required property string status
                width: grid.cellWidth
                height: grid.cellHeight
                VehicleGridCard {
                    width: grid.columnWidth
                    height: grid.columnWidth / 0.82
                    key: cell.key
                    plate: cell.plate
                    fullName: cell.fullName
                    department: cell.department
                    status: cell.status
                    figures: pageState.cardOf(cell.record)
                    photoSource: pageState.photoSource(cell.photoUrl ?? "")
                    onClicked: pageState.profileKey = cell.key
                }
            }
        }

        EmptyState {
            objectName: "emptyState"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            visible: pageState.emptyTitle !== ""
            iconName: pageState.totalCount === 0 ? "directions_car" : "search_off"
            title: pageState.emptyTitle
            message: pageState.emptyMessage
            actionLabel: pageState.emptyHasAction ? "Novo veiculo" : ""
            action: pageState.emptyHasAction ? function() { pageState.openNew() } : null
        }
    }

    RoundButton {
        objectName: "addVehicle"
        visible: !pageState.readOnly
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        Accessible.name: "Novo veiculo"
        ToolTip.text: "Novo veiculo"
        ToolTip.visible: hovered
        background: Rectangle { radius: 28; color: Theme.brandBlue }
        contentItem: Icon { name: "add"; size: 24; color: Theme.white }
        onClicked: pageState.openNew()
    }

    // The bottom sheet of a filter's choices; a tap sets the filter and closes it.
    Popup {
        id: picker
        objectName: "filterPicker"
        property string kind
        function openWith(which) {
            picker.kind = which
            picker.open()
        }
        readonly property var rows: picker.kind === "status" ? pageState.statusChoices
                                  : (picker.kind === "department" ? pageState.departments : pageState.categories)
        parent: Overlay.overlay
        modal: true
        width: Math.min(page.width, 560)
        x: ((parent ? parent.width : page.width) - width) / 2
        y: (parent ? parent.height : page.height) - height
        height: Math.min(pickerList.contentHeight + 24, (parent ? parent.height : page.height) * 0.7)
        padding: 0
        topPadding: 12
        background: Rectangle { radius: Theme.sheetRadius; color: Theme.surface }
        ListView {
            id: pickerList
            anchors.fill: parent
            clip: true
            model: picker.rows
            delegate: ItemDelegate {
                id: pickRow
                required property var modelData
                readonly property bool isStatus: typeof pickRow.modelData === "object"
                width: pickerList.width
                text: pickRow.isStatus ? pickRow.modelData.label : (pickRow.modelData === "" ? "(sem secretaria)" : pickRow.modelData)
                icon.name: ""
                Accessible.name: pickRow.text
                onClicked: {
                    if (picker.kind === "status")
                        pageState.setStatusFilter(pickRow.modelData.value)
                    else if (picker.kind === "department")
                        pageState.setDepartmentFilter(pickRow.modelData)
                    else
                        pageState.setCategoryFilter(pickRow.modelData)
                    picker.close()
                }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "confirmDialog"
        property string key
        property bool reactivating: false
        property string plate
        function ask(vehicleKey, reactivate) {
            confirm.key = vehicleKey
            confirm.reactivating = reactivate
            confirm.plate = pageState.plateOf(vehicleKey)
            confirm.open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 32, 420)
        title: confirm.reactivating ? "Reativar veiculo?" : "Desativar veiculo?"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: (confirm.reactivating ? "Tem certeza que deseja reativar " : "Tem certeza que deseja desativar ")
                  + confirm.plate + "?"
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "confirmCancel"
                kind: "text"
                text: "Cancelar"
                Accessible.name: "Cancelar"
                onClicked: confirm.reject()
            }
            AppButton {
                objectName: "confirmAccept"
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                text: confirm.reactivating ? "Reativar" : "Desativar"
                Accessible.name: confirm.reactivating ? "Reativar" : "Desativar"
                onClicked: confirm.accept()
            }
        }
        onAccepted: {
            if (confirm.reactivating)
                pageState.reactivate(confirm.key)
            else
                pageState.deactivate(confirm.key)
        }
    }

    VehicleDialog {
        id: dialog
        form: pageState.form
        onSaveRequested: pageState.save()
        onPhotoRequested: pageState.choosePhoto()
        photoSource: pageState.photoSource(pageState.form.photoUrl)
    }

    Connections {
        target: pageState.form
        function onOpenChanged() {
            if (pageState.form.isOpen)
                dialog.open()
            else
                dialog.close()
        }
    }

    VehicleProfilePage {
        anchors.fill: parent
        visible: pageState.profileKey !== ""
        store: page.store
        vehicleKey: pageState.profileKey
        onBackRequested: pageState.profileKey = ""
    }

    component Chip: AbstractButton {
        id: chip
        property bool selected: false
        property bool isAction: false
        property string iconName
        implicitHeight: 34
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: 12
        rightPadding: 14
        Accessible.role: Accessible.Button
        Accessible.name: chip.text
        background: Rectangle {
            radius: Theme.chipRadius
            color: chip.isAction ? Theme.primaryContainer : (chip.selected ? Theme.secondaryContainer : Theme.surface)
            border.width: chip.selected || chip.isAction ? 0 : 1
            border.color: Theme.outline
        }
        contentItem: Row {
            spacing: 4
            Icon {
                visible: chip.iconName !== "" || chip.selected
                name: chip.iconName !== "" ? chip.iconName : "check"
                size: 16
                color: chip.isAction ? Theme.onPrimaryContainer : Theme.onSecondaryContainer
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: chip.text
                font: Theme.labelLarge
                color: chip.isAction ? Theme.onPrimaryContainer : (chip.selected ? Theme.onSecondaryContainer : Theme.muted)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
