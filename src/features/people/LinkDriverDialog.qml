pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.People

// "Vincular motorista": the active drivers (the current one marked); a tap chooses one and "Vincular"
// links it (`confirmed`); "Desvincular", while linked, clears the link (`unlinkRequested`).
FormDialog {
    id: dialog
    objectName: "linkDriverDialog"
    required property LinkForm linkForm
    signal unlinkRequested()
    form: dialog.linkForm
    maximumWidth: 480
    confirmIcon: "link"
    canConfirm: dialog.linkForm.canLink

    Text {
        objectName: "noDrivers"
        width: parent.width
        visible: dialog.linkForm.choiceCount === 0
        text: dialog.linkForm.emptyText
        wrapMode: Text.WordWrap
        font: Theme.bodyMedium
        color: Theme.muted
    }

    Column {
        objectName: "choiceList"
        width: parent.width
        Repeater {
            model: dialog.linkForm.choices
            delegate: ItemDelegate {
                id: row
                required property string key
                required property string name
                required property var choice
                readonly property bool chosen: row.key === dialog.linkForm.chosenKey
                width: parent ? parent.width : 0
                highlighted: row.chosen
                Accessible.name: row.name
                Accessible.checkable: true
                Accessible.checked: row.chosen
                onClicked: dialog.linkForm.chosenKey = row.key
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 36
                        implicitHeight: 36
                        radius: 18
                        color: row.chosen ? Theme.brandBlue : Theme.primaryContainer
                        Text {
                            anchors.centerIn: parent
                            text: row.choice.letter
                            font.family: Theme.fontFamily
                            font.weight: Font.Bold
                            color: row.chosen ? Theme.white : Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text { Layout.fillWidth: true; text: row.name; elide: Text.ElideRight; font: Theme.bodyLarge; color: Theme.ink }
                        Text { Layout.fillWidth: true; text: row.choice.line; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
                    }
                    Icon {
                        objectName: "currentMark"
                        visible: row.choice.current
                        name: "check_circle"
                        size: 22
                        color: Theme.green
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "unlinkButton"
        visible: dialog.linkForm.linked
        enabled: !dialog.linkForm.saving
        kind: "text"
        labelColor: Theme.red
        iconName: "link_off"
        text: "Desvincular"
        onClicked: dialog.unlinkRequested()
    }
}
