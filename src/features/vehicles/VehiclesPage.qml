pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Vehicles

// "Veiculos": the fleet register, searched, filtered and ordered, as a list or a grid, with each
// vehicle's way to its next maintenance. Administrators create, edit, deactivate and reactivate;
// maintenance staff only look.
ListPageFrame {
    id: page
    objectName: "vehiclesPage"
    required property AppStore store
    property DeviceFacilities device
    property bool readOnly: false
    readonly property alias controller: pageState

    title: "Veiculos"
    subtitle: pageState.subtitle
    status: pageState.status
    emptyIcon: "directions_car"
    maximumWidth: 1100
    addText: pageState.readOnly ? "" : "Novo veiculo"
    onAddClicked: pageState.openNew()

    VehiclesPageState {
        id: pageState
        store: page.store
        device: page.device
        readOnly: page.readOnly
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        SearchField {
            width: parent ? parent.width : 0
            objectName: "searchField"
            placeholderText: "Buscar por placa, modelo ou secretaria..."
            text: pageState.searchText
            onEdited: (text) => pageState.searchText = text
        },
        FilterChips {
            objectName: "statusFilter"
            width: parent ? parent.width : 0
            labels: pageState.statusFilterLabels
            currentIndex: pageState.statusFilter
            onChosen: (index) => pageState.statusFilter = index
        },
        Row {
            id: choices
            readonly property int fields: pageState.categoryFilterShown ? 2 : 1
            width: parent ? parent.width : 0
            spacing: 8
            ChoiceField {
                objectName: "departmentFilter"
                width: Math.min(320, (choices.width - choices.spacing * (choices.fields - 1)) / choices.fields)
                label: "Secretaria"
                iconName: "apartment"
                labels: pageState.departmentFilterLabels
                currentIndex: pageState.departmentFilter
                onChosen: (index) => pageState.departmentFilter = index
            }
            ChoiceField {
                objectName: "categoryFilter"
                visible: pageState.categoryFilterShown
                width: Math.min(320, (choices.width - choices.spacing) / 2)
                label: "Categoria"
                iconName: "category"
                labels: pageState.categoryFilterLabels
                currentIndex: pageState.categoryFilter
                onChosen: (index) => pageState.categoryFilter = index
            }
        }
    ]

    trailing: [
        AppButton {
            objectName: "clearFilters"
            visible: pageState.anyFilter
            kind: "text"
            iconName: "clear_all"
            text: "Limpar"
            onClicked: pageState.clearFilters()
        },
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
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: segment.modelData.label
                    Accessible.checked: segment.selected
                    onClicked: pageState.gridView = segment.index === 1
                    background: Rectangle {
                        radius: 18
                        color: segment.selected ? Theme.secondaryContainer : Theme.surface
                        border.width: segment.visualFocus ? 2 : 1
                        border.color: segment.visualFocus ? Theme.brightBlue : Theme.outline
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
        },
        SortButton {
            labels: pageState.sortLabels
            currentIndex: pageState.sortOrder
            onChosen: (index) => pageState.sortOrder = index
        }
    ]

    ListView {
        id: list
        objectName: "vehicleList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        visible: !pageState.gridView
        // Only the view chosen builds delegates.
        model: pageState.gridView ? null : pageState.vehicles
        ScrollBar.vertical: ScrollBar {}
        delegate: VehicleListCard {
            id: listCard
            width: list.width - list.leftMargin - list.rightMargin
            readOnly: pageState.readOnly
            onClicked: pageState.profileKey = listCard.key
            onEditClicked: pageState.openEdit(listCard.key)
            onKmCorrectionClicked: pageState.openKmCorrection(listCard.key)
            onStatusChangeClicked: {
                const question = pageState.statusQuestionOf(listCard.key)
                confirm.ask(listCard.key, question.title, question.message, question.confirmLabel, question.destructive)
            }
        }
    }
    GridView {
        id: grid
        objectName: "vehicleGrid"
        // Two columns on a phone; wider windows add columns rather than stretch the cards.
        readonly property int columns: Math.max(2, Math.floor((width - 32) / 260))
        readonly property real columnWidth: (width - 32 - 12 * (columns - 1)) / columns
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cellWidth: grid.columnWidth + 12
        cellHeight: grid.columnWidth / 0.82 + 12
        visible: pageState.gridView
        // Only the view chosen builds delegates.
        model: pageState.gridView ? pageState.vehicles : null
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: cell
            required property var figures
            required property string photoSource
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
                figures: cell.figures
                photoSource: cell.photoSource
                onClicked: pageState.profileKey = cell.key
            }
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "confirmDialog"
        onConfirmed: (key) => pageState.changeStatus(key)
    }

    VehicleKmDialog {
        kmForm: pageState.kmForm
        onConfirmed: pageState.saveKmCorrection()
    }

    VehicleDialog {
        vehicleForm: pageState.form
        photoSource: pageState.formPhotoSource
        onConfirmed: pageState.save()
        onPhotoRequested: pageState.choosePhoto()
    }

    VehicleProfilePage {
        parent: page
        anchors.fill: parent
        visible: pageState.profileKey !== ""
        store: page.store
        vehicleKey: pageState.profileKey
        onBackRequested: pageState.profileKey = ""
    }
}
