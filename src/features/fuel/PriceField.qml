import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// A price entry: the field and, under it, the reason its text is refused.
ColumnLayout {
    id: root
    property alias label: field.label
    property alias text: field.text
    property alias field: field
    property string errorText
    signal edited(string text)

    spacing: 4

    AppTextField {
        id: field
        Layout.fillWidth: true
        iconName: "attach_money"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        hasError: root.errorText !== ""
        onTextChanged: root.edited(text)
    }
    Text {
        objectName: "priceError"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.fieldPadding
        visible: root.errorText !== ""
        text: root.errorText
        font: Theme.bodySmall
        color: Theme.red
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.errorText
    }
}
