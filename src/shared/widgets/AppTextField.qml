import QtQuick
import QtQuick.Controls
import Veloma.Theme

// A form text field in the theme's look: filled, rounded, a leading icon, the label floating above
// the text while the field has focus or content, an optional hint and optional trailing controls.
// The value is read from `text`.
FocusScope {
    id: root
    property string label
    property string placeholderText
    property string iconName
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias echoMode: input.echoMode
    property alias passwordCharacter: input.passwordCharacter
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias input: input
    property bool hasError: false
    // Controls shown at the end of the field (for example a show-password button).
    default property alias trailing: trailingRow.data
    readonly property bool floating: input.activeFocus || input.text.length > 0 || input.preeditText.length > 0

    signal accepted()

    implicitWidth: 280
    implicitHeight: 56
    activeFocusOnTab: true
    Accessible.role: Accessible.EditableText
    Accessible.name: root.label !== "" ? root.label : root.placeholderText

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Theme.fieldRadius
        color: Theme.fieldFill
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.brightBlue : (root.hasError ? Theme.red : Theme.fieldLine)
    }

    Icon {
        id: leading
        visible: root.iconName !== ""
        name: root.iconName
        size: 20
        color: input.activeFocus ? Theme.brightBlue : Theme.faint
        anchors.left: parent.left
        anchors.leftMargin: Theme.fieldPadding - 2
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        id: floatingLabel
        visible: root.label !== ""
        text: root.label
        color: input.activeFocus ? Theme.brightBlue : Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: root.floating ? 11 : 14
        x: input.x
        y: root.floating ? 7 : (root.height - height) / 2
        Behavior on y { NumberAnimation { duration: 120 } }
    }

    TextField {
        id: input
        focus: true
        anchors.left: leading.visible ? leading.right : parent.left
        anchors.leftMargin: leading.visible ? 10 : Theme.fieldPadding
        anchors.right: trailingRow.left
        anchors.rightMargin: 4
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: root.label !== "" ? 14 : 0
        topPadding: 0
        bottomPadding: 0
        leftPadding: 0
        rightPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font: Theme.bodyLarge
        color: Theme.ink
        placeholderText: root.label === "" || root.floating ? root.placeholderText : ""
        placeholderTextColor: Theme.faint
        selectByMouse: true
        background: null
        Accessible.name: root.Accessible.name
        onAccepted: root.accepted()
    }

    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
