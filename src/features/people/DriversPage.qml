pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.People

// "Motoristas": the drivers register, a card per driver in the store's order, and the dialog that
// creates (optionally with the driver's sign-in account) or edits a driver.
ListPageFrame {
    id: page
    objectName: "driversPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Motoristas"
    subtitle: "Cadastre motoristas e defina o acesso ao app para cada um."
    status: pageState.status
    emptyIcon: "badge"
    maximumWidth: 1100
    addText: "Novo motorista"
    onAddClicked: pageState.openNew()

    DriversPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ListView {
        id: list
        objectName: "driverList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: pageState.drivers
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: tile
            required property string key
            required property string name
            required property string document
            required property string phone
            required property string department
            required property var card
            objectName: "driverCard_" + tile.key
            width: list.width - list.leftMargin - list.rightMargin
            padding: 12
            hoverEnabled: false
            // Keyboard users read the list row by row, as they do the other record lists.
            focusPolicy: Qt.StrongFocus
            Accessible.name: tile.name
            background: Rectangle {
                radius: Theme.cardRadius
                color: Theme.surface
                border.width: tile.visualFocus ? 2 : 1
                border.color: tile.visualFocus ? Theme.brightBlue : Theme.line
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: Theme.primaryContainer
                    Text {
                        anchors.centerIn: parent
                        text: tile.card.letter
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: Theme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        Layout.fillWidth: true
                        text: tile.name
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.titleMedium.pixelSize
                        font.weight: Font.Bold
                        color: Theme.ink
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        IconText { iconName: "apartment"; text: tile.department }
                        IconText { iconName: "phone"; text: tile.phone }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: tile.document
                        visible: tile.document !== ""
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }
                StatusBadge {
                    objectName: "statusBadge"
                    Layout.alignment: Qt.AlignTop
                    text: tile.card.statusText
                    level: tile.card.statusLevel
                }
                ToolButton {
                    objectName: "editButton"
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: "Editar"
                    ToolTip.text: "Editar"
                    ToolTip.visible: hovered
                    contentItem: Icon { name: "edit"; size: 20; color: Theme.muted }
                    onClicked: pageState.openEdit(tile.key)
                }
            }
        }
    }

    DriverDialog {
        objectName: "driverDialog"
        driverForm: pageState.form
        onConfirmed: pageState.save()
    }

    component IconText: Row {
        id: iconText
        property string iconName
        property string text
        spacing: 4
        visible: iconText.text !== ""
        Icon { name: iconText.iconName; size: 16; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
        Text { text: iconText.text; font: Theme.bodyMedium; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
    }
}
