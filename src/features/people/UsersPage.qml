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
Rectangle {
    id: page
    objectName: "usersPage"
    required property AppStore store
    readonly property alias controller: pageState

    color: Theme.page

    UsersPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    ListView {
        id: list
        objectName: "peopleList"
        width: Math.min(page.width, 1100)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        topMargin: 16
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 24
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.rows
        ScrollBar.vertical: ScrollBar {}

        header: PageTitle {
            width: list.width - list.leftMargin - list.rightMargin
            title: "Pessoas & Acessos"
            subtitle: "Cadastre motoristas e controle quem entra no sistema em um so lugar."
            AppButton {
                objectName: "newDriverButton"
                text: "Novo motorista"
                iconName: "person_add"
                onClicked: pageState.openCreate()
            }
        }

        delegate: Loader {
            id: row
            required property string kind
            required property var record
            required property string key
            required property int count
            width: list.width - list.leftMargin - list.rightMargin
            sourceComponent: row.kind === "user" ? userTile
                           : row.kind === "driver" ? driverTile : sectionHeader

            Component {
                id: sectionHeader
                ColumnLayout {
                    id: heading
                    readonly property bool users: row.kind === "usersHeader"
                    spacing: 8
                    RowLayout {
                        Layout.topMargin: 8
                        spacing: 8
                        Icon { name: heading.users ? "manage_accounts" : "badge"; size: 20; color: Theme.primary }
                        Text {
                            text: heading.users ? "Acessos ao sistema" : "Motoristas"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.titleMedium.pixelSize
                            font.weight: Font.Bold
                            color: Theme.ink
                        }
                        RoleBadge { objectName: "sectionCount"; text: String(row.count) }
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.bottomMargin: 16
                        visible: row.count === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: heading.users ? "Nenhum usuario cadastrado." : "Nenhum motorista cadastrado."
                        font: Theme.bodyMedium
                        color: Theme.muted
                    }
                }
            }

            Component {
                id: userTile
                Card {
                    id: tile
                    readonly property var figures: pageState.userCardOf(row.record, pageState.driversRevision)
                    objectName: "userTile_" + row.key
                    Accessible.name: row.record.name
                    RowLayout {
                        spacing: 12
                        Badge {
                            letter: tile.figures.letter
                            fill: row.record.active ? Theme.primaryContainer : Theme.surfaceContainerHighest
                            ink: row.record.active ? Theme.onPrimaryContainer : Theme.muted
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Flow {
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    text: row.record.name
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.bodyLarge.pixelSize
                                    font.weight: Font.DemiBold
                                    color: Theme.ink
                                }
                                RoleBadge { objectName: "roleBadge"; text: tile.figures.roleLabel }
                                RoleBadge { objectName: "inactiveBadge"; visible: !row.record.active; text: "Inativo"; tint: Theme.muted }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.record.email
                                elide: Text.ElideRight
                                font: Theme.bodyMedium
                                color: Theme.muted
                            }
                            Text {
                                objectName: "linkedLine"
                                Layout.fillWidth: true
                                visible: tile.figures.isDriverAccount
                                text: tile.figures.linkedText
                                wrapMode: Text.WordWrap
                                font: Theme.bodySmall
                                color: tile.figures.linkedWarning ? "#F57C00" : Theme.muted
                            }
                        }
                        ToolButton {
                            objectName: "menuButton"
                            Layout.alignment: Qt.AlignTop
                            enabled: !pageState.busy
                            Accessible.name: "Acoes de " + row.record.name
                            contentItem: Icon { name: "more_vert"; size: 22; color: Theme.muted }
                            onClicked: menu.open()
                            Menu {
                                id: menu
                                Repeater {
                                    model: tile.figures.menu
                                    MenuItem {
                                        id: item
                                        required property var modelData
                                        text: item.modelData.label
                                        Accessible.name: item.modelData.label
                                        onTriggered: page.handleAction(row.key, item.modelData.action)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Component {
                id: driverTile
                Card {
                    id: dtile
                    readonly property var figures: pageState.driverCardOf(row.record)
                    objectName: "driverTile_" + row.key
                    RowLayout {
                        spacing: 12
                        Badge {
                            letter: dtile.figures.letter
                            fill: row.record.active ? Theme.secondaryContainer : Theme.surfaceContainerHighest
                            ink: row.record.active ? Theme.onSecondaryContainer : Theme.muted
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    Layout.fillWidth: true
                                    text: row.record.name
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.bodyLarge.pixelSize
                                    font.weight: Font.DemiBold
                                    color: Theme.ink
                                }
                                RoleBadge { objectName: "workStatus"; text: dtile.figures.statusLabel }
                            }
                            Text { Layout.fillWidth: true; text: dtile.figures.line; elide: Text.ElideRight; font: Theme.bodyMedium; color: Theme.muted }
                            Text { Layout.fillWidth: true; text: row.record.document; font: Theme.bodySmall; color: Theme.muted }
                        }
                    }
                }
            }
        }
    }

    // Menu actions of an account.
    function handleAction(key, action) {
        if (action === "link") {
            linkDialog.userKey = key
            linkDialog.choices = pageState.linkChoicesFor(key)
            linkDialog.linked = pageState.isLinked(key)
            linkDialog.open()
        } else if (action === "deactivate") {
            confirm.userKey = key
            confirm.accountName = pageState.nameOf(key)
            confirm.open()
        } else if (action === "activate") {
            pageState.setActive(key, true)
        } else if (action === "password") {
            passwordDialog.userKey = key
            passwordDialog.accountName = pageState.nameOf(key)
            passwordDialog.open()
        }
    }

    LinkDriverDialog {
        id: linkDialog
        property string userKey
        emptyText: "Nenhum motorista ativo cadastrado. Crie o motorista primeiro na aba \"Motoristas\"."
        onChosen: (driverId) => pageState.link(linkDialog.userKey, driverId)
    }

    SetPasswordDialog {
        id: passwordDialog
        property string userKey
        controller: pageState
        onSubmitted: (password) => pageState.setPassword(passwordDialog.userKey, password)
    }

    Dialog {
        id: confirm
        objectName: "deactivateDialog"
        property string userKey
        property string accountName
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 32, 420)
        title: "Inativar usuario"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Deseja bloquear o acesso de " + confirm.accountName + "? O historico sera mantido."
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                Layout.bottomMargin: 12
                kind: "text"
                text: "Cancelar"
                onClicked: confirm.reject()
            }
            AppButton {
                objectName: "confirmDeactivate"
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                text: "Inativar"
                fillColor: Theme.red
                onClicked: confirm.accept()
            }
        }
        onAccepted: pageState.setActive(confirm.userKey, false)
    }

    DriverDialog {
        objectName: "createDriverDialog"
        form: pageState.createForm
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
