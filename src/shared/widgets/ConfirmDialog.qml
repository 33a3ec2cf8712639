import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme

// "Are you sure?" before an action that changes or removes something: a title, a message, "Cancelar"
// and the confirming button. `ask(...)` fills and opens it; `confirmed` carries the key it was asked
// for, so one dialog serves every row of a list.
//   ConfirmDialog { id: confirm; onConfirmed: (key) => pageState.deactivate(key) }
//   confirm.ask(key, "Desativar veiculo?", "Tem certeza que deseja desativar ABC1D23?", "Desativar")
Popup {
    id: dialog
    property string key
    property string title
    property string message
    property string confirmLabel: "Confirmar"
    // A destructive action's button is red.
    property bool destructive: false
    signal confirmed(string key)

    function ask(key, title, message, confirmLabel, destructive) {
        dialog.key = key
        dialog.title = title
        dialog.message = message
        dialog.confirmLabel = confirmLabel ?? "Confirmar"
        dialog.destructive = destructive ?? false
        dialog.open()
    }

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(dialog.windowWidth - 32, 420)
    x: (dialog.windowWidth - dialog.width) / 2
    y: (dialog.windowHeight - dialog.height) / 2
    padding: 24
    bottomPadding: 16

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        radius: Theme.dialogRadius
        color: Theme.surface
    }

    ColumnLayout {
        width: parent.width
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        Text {
            objectName: "confirmTitle"
            Layout.fillWidth: true
            text: dialog.title
            font: Theme.headlineSmall
            color: Theme.ink
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: dialog.title
        }
        Text {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: dialog.message
            font: Theme.bodyMedium
            color: Theme.muted
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "confirmCancel"
                kind: "text"
                text: "Cancelar"
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "confirmAccept"
                text: dialog.confirmLabel
                fillColor: dialog.destructive ? Theme.red : Theme.brandBlue
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.key)
                }
            }
        }
    }
}
