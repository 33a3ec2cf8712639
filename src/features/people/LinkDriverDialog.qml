pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// "Vincular motorista": the active drivers (the current one marked); a tap chooses one, "Desvincular"
// chooses none (-1). Cancelling chooses nothing.
Dialog {
    id: dialog
    objectName: "linkDriverDialog"
    // Rows of UsersPageState.linkChoicesFor.
    property var choices: []
    property bool linked: false
    property string emptyText
    signal chosen(int driverId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min((parent ? parent.width : 480) - 32, 480)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    title: "Vincular motorista"

    ListView {
        id: choiceList
        objectName: "choiceList"
        anchors.fill: parent
        implicitHeight: dialog.choices.length === 0 ? empty.implicitHeight : Math.min(contentHeight, 420)
        clip: true
        model: dialog.choices
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: row
            required property var modelData
            width: choiceList.width
            Accessible.name: row.modelData.name
            onClicked: {
                dialog.chosen(row.modelData.id)
                dialog.close()
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: 18
                    color: Theme.primaryContainer
                    Text {
                        anchors.centerIn: parent
                        text: row.modelData.letter
                        font.family: Theme.fontFamily
                        font.weight: Font.Bold
                        color: Theme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text { Layout.fillWidth: true; text: row.modelData.name; elide: Text.ElideRight; font: Theme.bodyLarge; color: Theme.ink }
                    Text { Layout.fillWidth: true; text: row.modelData.line; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                }
                Icon {
                    objectName: "currentMark"
                    visible: row.modelData.current
                    name: "check_circle"
                    size: 22
                    color: Theme.green
                }
            }
        }
        Text {
            id: empty
            objectName: "noDrivers"
            anchors.fill: parent
            visible: dialog.choices.length === 0
            text: dialog.emptyText
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: Theme.muted
        }
    }

    footer: RowLayout {
        spacing: 8
        AppButton {
            objectName: "unlinkButton"
            Layout.leftMargin: 16
            Layout.bottomMargin: 12
            visible: dialog.linked
            kind: "text"
            labelColor: Theme.red
            text: "Desvincular"
            onClicked: {
                dialog.chosen(-1)
                dialog.close()
            }
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "linkCancel"
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            kind: "text"
            text: "Cancelar"
            onClicked: dialog.close()
        }
    }
}
