import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// A typed entry (an amount, a number of km) and, under it, why its text is refused.
ColumnLayout {
    id: root
    property alias label: field.label
    property alias text: field.text
    property alias iconName: field.iconName
    property alias field: field
    property string errorText
    signal edited(string text)

    spacing: 4

    AppTextField {
        id: field
        Layout.fillWidth: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        hasError: root.errorText !== ""
        onTextChanged: root.edited(text)
    }
    Text {
        objectName: "entryError"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.fieldPadding
        visible: root.errorText !== ""
        text: root.errorText
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.red
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.errorText
    }
}
