pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.People

// "Usuarios": the sign-in accounts and, below them, the drivers, in one list. Accounts are linked to
// drivers, blocked, unblocked and given a new password from their menus; "Novo motorista" creates a
// driver together with the driver's account.
ListPageFrame {
    id: page
    objectName: "usersPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Pessoas & Acessos"
    subtitle: "Cadastre motoristas e controle quem entra no sistema em um so lugar."
    status: pageState.status
    emptyIcon: "manage_accounts"
    maximumWidth: 1100
    addText: "Novo motorista"
    onAddClicked: pageState.openCreate()

    UsersPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
        onConfirmationRequested: (key, title, text, confirmLabel) => confirm.ask(key, title, text, confirmLabel, true)
    }

    ListView {
        id: list
        objectName: "peopleList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.rows
        ScrollBar.vertical: ScrollBar {}

        // One delegate for the three kinds of row; only the row's own part is shown and computed.
        delegate: Item {
            id: row
            required property string kind
            required property var record
            required property string key
            required property int count
            required property var card
            readonly property bool isUser: row.kind === "user"
            readonly property bool isDriver: row.kind === "driver"
            readonly property bool isHeading: !row.isUser && !row.isDriver
            width: list.width - list.leftMargin - list.rightMargin
            implicitHeight: row.isUser ? userTile.implicitHeight : row.isDriver ? driverTile.implicitHeight : heading.implicitHeight

            ColumnLayout {
                id: heading
                readonly property bool users: row.kind === "usersHeader"
                visible: row.isHeading
                width: row.width
                spacing: 8
                RowLayout {
                    Layout.topMargin: 8
                    spacing: 8
                    Icon { name: row.isHeading ? row.card.icon : ""; size: 20; color: Theme.primary }
                    Text {
                        text: row.isHeading ? row.card.title : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.titleMedium.pixelSize
                        font.weight: Font.Bold
                        color: Theme.ink
                    }
                    RoleBadge { objectName: "sectionCount"; text: String(row.count) }
                }
                Text {
                    objectName: heading.users ? "noUsers" : "noDrivers"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    visible: row.count === 0
                    horizontalAlignment: Text.AlignHCenter
                    text: row.isHeading ? row.card.emptyText : ""
                    font: Theme.bodyMedium
                    color: Theme.muted
                }
            }

            Card {
                id: userTile
                readonly property var figures: row.isUser ? row.card : ({})
                objectName: row.isUser ? "userTile_" + row.key : ""
                visible: row.isUser
                width: row.width
                Accessible.name: row.isUser ? row.record.name : ""
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12
                    Badge {
                        letter: userTile.figures.letter ?? ""
                        fill: row.record?.active ?? true ? Theme.primaryContainer : Theme.surfaceContainerHighest
                        ink: row.record?.active ?? true ? Theme.onPrimaryContainer : Theme.muted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                text: row.isUser ? row.record.name : ""
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodyLarge.pixelSize
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            RoleBadge { objectName: "roleBadge"; text: userTile.figures.roleLabel ?? "" }
                            RoleBadge {
                                objectName: "inactiveBadge"
                                visible: row.isUser && !row.record.active
                                text: "Inativo"
                                tint: Theme.muted
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.isUser ? row.record.email : ""
                            elide: Text.ElideRight
                            font: Theme.bodyMedium
                            color: Theme.muted
                        }
                        Text {
                            objectName: "linkedLine"
                            Layout.fillWidth: true
                            visible: userTile.figures.isDriverAccount ?? false
                            text: userTile.figures.linkedText ?? ""
                            wrapMode: Text.WordWrap
                            font: Theme.bodySmall
                            color: userTile.figures.linkedWarning ?? false ? "#F57C00" : Theme.muted
                        }
                    }
                    ToolButton {
                        objectName: "menuButton"
                        Layout.alignment: Qt.AlignTop
                        enabled: !pageState.busy
                        Accessible.name: "Acoes"
                        contentItem: Icon { name: "more_vert"; size: 22; color: Theme.muted }
                        onClicked: {
                            menu.entries = userTile.figures.menu
                            menu.userKey = row.key
                            menu.popup()
                        }
                    }
                }
            }

            Card {
                id: driverTile
                readonly property var figures: row.isDriver ? row.card : ({})
                objectName: row.isDriver ? "driverTile_" + row.key : ""
                visible: row.isDriver
                width: row.width
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12
                    Badge {
                        letter: driverTile.figures.letter ?? ""
                        fill: row.record?.active ?? true ? Theme.secondaryContainer : Theme.surfaceContainerHighest
                        ink: row.record?.active ?? true ? Theme.onSecondaryContainer : Theme.muted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                Layout.fillWidth: true
                                text: row.isDriver ? row.record.name : ""
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodyLarge.pixelSize
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            RoleBadge { objectName: "workStatus"; text: driverTile.figures.statusLabel ?? "" }
                        }
                        Text { Layout.fillWidth: true; text: driverTile.figures.line ?? ""; elide: Text.ElideRight; font: Theme.bodyMedium; color: Theme.muted }
                        Text { Layout.fillWidth: true; text: row.isDriver ? row.record.document : ""; font: Theme.bodySmall; color: Theme.muted }
                    }
                }
            }
        }
    }

    // One menu for every account, filled from the tapped account's entries.
    Menu {
        id: menu
        objectName: "accountMenu"
        property var entries: []
        property string userKey
        Repeater {
            model: menu.entries
            MenuItem {
                id: item
                required property var modelData
                objectName: "menu_" + item.modelData.action
                text: item.modelData.label
                Accessible.name: item.modelData.label
                onTriggered: pageState.act(menu.userKey, item.modelData.action)
                contentItem: Row {
                    spacing: 12
                    Icon {
                        name: item.modelData.icon
                        size: 20
                        anchors.verticalCenter: parent.verticalCenter
                        color: item.modelData.action === "deactivate" ? Theme.red
                             : item.modelData.action === "activate" ? Theme.green : Theme.muted
                    }
                    Text {
                        text: item.text
                        font: Theme.bodyLarge
                        color: Theme.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    LinkDriverDialog {
        linkForm: pageState.linkForm
        onConfirmed: pageState.link()
        onUnlinkRequested: pageState.unlink()
    }

    SetPasswordDialog {
        passwordForm: pageState.passwordForm
        onConfirmed: pageState.savePassword()
    }

    ConfirmDialog {
        id: confirm
        objectName: "deactivateDialog"
        onConfirmed: (key) => pageState.setActive(key, false)
    }

    DriverDialog {
        objectName: "createDriverDialog"
        driverForm: pageState.createForm
        onConfirmed: pageState.saveCreate()
    }

    component Card: Pane {
        padding: 12
        background: Rectangle {
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
        }
    }

    component Badge: Rectangle {
        id: badge
        property string letter
        property color fill
        property color ink
        Layout.alignment: Qt.AlignTop
        implicitWidth: 40
        implicitHeight: 40
        radius: 20
        color: badge.fill
        Text {
            anchors.centerIn: parent
            text: badge.letter
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
            color: badge.ink
        }
    }
}
