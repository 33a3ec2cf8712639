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
Rectangle {
    id: page
    objectName: "driversPage"
    required property AppStore store
    readonly property alias controller: pageState

    color: Theme.page

    DriversPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ColumnLayout {
        id: header
        width: Math.min(page.width, 1100) - 32
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 16
        spacing: 0
        PageTitle {
            Layout.fillWidth: true
            title: "Motoristas"
            subtitle: "Cadastre motoristas e defina o acesso ao app para cada um."
        }
        AppButton {
            objectName: "newDriverButton"
            text: "Novo motorista"
            iconName: "person_add"
            onClicked: pageState.openNew()
        }
    }

    EmptyState {
        objectName: "emptyState"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: pageState.count === 0
        iconName: "badge"
        title: "Nenhum motorista cadastrado."
    }

    ListView {
        id: list
        objectName: "driverList"
        width: Math.min(page.width, 1100)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 24
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: pageState.drivers
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: card
            required property var record
            required property string key
            required property string name
            required property string document
            required property string phone
            required property string department
            readonly property var figures: pageState.cardOf(card.record)
            objectName: "driverCard_" + card.key
            width: list.width - list.leftMargin - list.rightMargin
            padding: 12
            hoverEnabled: false
            // Keyboard users read the list row by row, as they do the other record lists.
            focusPolicy: Qt.StrongFocus
            Accessible.name: card.name
            background: Rectangle {
                radius: Theme.cardRadius
                color: Theme.surface
                border.width: card.visualFocus ? 2 : 1
                border.color: card.visualFocus ? Theme.brightBlue : Theme.line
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
                        text: card.figures.letter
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
                        text: card.name
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.titleMedium.pixelSize
                        font.weight: Font.Bold
                        color: Theme.ink
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        IconText { iconName: "apartment"; text: card.department }
                        IconText { iconName: "phone"; text: card.phone }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.document
                        visible: card.document !== ""
                        font: Theme.bodySmall
                        color: Theme.muted
                    }
                }
                StatusBadge {
                    objectName: "statusBadge"
                    Layout.alignment: Qt.AlignTop
                    text: card.figures.statusText
                    level: card.figures.active ? BadgeLevel.Ok : BadgeLevel.Neutral
                }
                ToolButton {
                    objectName: "editButton"
                    Layout.alignment: Qt.AlignTop
                    Accessible.name: "Editar"
                    ToolTip.text: "Editar"
                    ToolTip.visible: hovered
                    contentItem: Icon { name: "edit"; size: 20; color: Theme.muted }
                    onClicked: pageState.openEdit(card.key)
                }
            }
        }
    }

    DriverDialog {
        objectName: "driverDialog"
        form: pageState.form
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
