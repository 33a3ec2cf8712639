import QtQuick
import QtQuick.Controls
import Veloma.Theme

// A form field that opens a picker instead of taking typed text (a date, a choice): the field's look
// with its label above the value, or the placeholder while there is none, and a trailing icon.
// DateField and ChoiceField are made of it.
AbstractButton {
    id: field
    property string label
    property string iconName
    property string value
    property string placeholder: "Selecione"
    property string trailingIcon: "arrow_drop_down"
    property bool hasError: false

    implicitWidth: 280
    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ComboBox
    Accessible.name: field.label + ": " + (field.value !== "" ? field.value : field.placeholder)

    background: Rectangle {
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: field.visualFocus || field.down ? 2 : 1
        border.color: field.visualFocus || field.down ? Theme.brightBlue : (field.hasError ? Theme.red : Theme.fieldLine)
    }
    // No ids inside: the content item is a deferred property.
    contentItem: Item {
        Icon {
            visible: field.iconName !== ""
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 20
            color: Theme.muted
        }
        Column {
            x: field.iconName !== "" ? 36 : 4
            width: parent.width - x - 34
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                visible: field.label !== ""
                text: field.label
                font: Theme.labelSmall
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "fieldValue"
                width: parent.width
                text: field.value !== "" ? field.value : field.placeholder
                font: Theme.bodyLarge
                color: field.value !== "" ? Theme.ink : Theme.faint
                elide: Text.ElideRight
            }
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            name: field.trailingIcon
            size: 22
            color: Theme.muted
        }
    }
}
