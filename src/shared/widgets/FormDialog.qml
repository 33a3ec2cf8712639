import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The dialog of a form: the form's title, the entries (this item's children), the form's failure in
// an ErrorBanner, and "Cancelar" and the confirm button, both disabled while the form saves. It opens
// and closes as the form does; closing it (Escape, "Cancelar") cancels the form, which keeps
// entries only while open. The confirm button emits `confirmed`; the page asks its state to save.
//   FormDialog { form: pageState.form; onConfirmed: pageState.save(); AppTextField { ... } }
Popup {
    id: dialog
    required property FormState form
    default property alias entries: body.data
    property real maximumWidth: 660
    // The confirm button's icon; "save" for an edit and "add" for a new record by default.
    property string confirmIcon: dialog.form.isNew ? "add" : "save"
    // False while the entries cannot be sent (the button is disabled).
    property bool canConfirm: true
    signal confirmed()

    readonly property real windowWidth: parent ? parent.width : 400
    readonly property real windowHeight: parent ? parent.height : 700

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: dialog.form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: Math.min(dialog.windowWidth - 32, dialog.maximumWidth)
    height: Math.min(layout.implicitHeight, dialog.windowHeight - 48)
    x: (dialog.windowWidth - dialog.width) / 2
    y: (dialog.windowHeight - dialog.height) / 2
    padding: 0
    onClosed: dialog.form.cancel()

    Connections {
        target: dialog.form
        function onOpenChanged() {
            if (dialog.form.isOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
    Component.onCompleted: if (dialog.form.isOpen) dialog.open()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle {
        radius: Theme.dialogRadius
        color: Theme.surface
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.form.title

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 16
            text: dialog.form.title
            font: Theme.headlineSmall
            color: Theme.ink
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: dialog.form.title
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: content.implicitHeight
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                x: 24
                width: scroller.width - 48
                spacing: 12

                Column {
                    id: body
                    width: parent.width
                    spacing: 12
                }

                ErrorBanner {
                    objectName: "formError"
                    width: parent.width
                    text: dialog.form.errorText
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelButton"
                kind: "text"
                text: "Cancelar"
                enabled: !dialog.form.saving
                onClicked: dialog.form.cancel()
            }
            AppButton {
                objectName: "confirmButton"
                text: dialog.form.confirmLabel
                iconName: dialog.confirmIcon
                busy: dialog.form.saving
                enabled: !dialog.form.saving && dialog.canConfirm
                onClicked: dialog.confirmed()
            }
        }
    }
}
