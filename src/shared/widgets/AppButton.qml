import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloma.Theme

// A button in the theme's forms: "filled" (brand blue), "outlined", "tonal" or "text".
// While busy it is disabled and shows a small spinner instead of its icon.
Button {
    id: button
    property string kind: "filled"
    property string iconName
    property bool busy: false
    property color fillColor: button.kind === "tonal" ? Theme.secondaryContainer : Theme.brandBlue
    property color labelColor: button.kind === "filled" ? Theme.white
                               : button.kind === "text" ? Theme.brightBlue
                               : button.kind === "tonal" ? Theme.onSecondaryContainer : Theme.brandBlue
    // The border of an outlined button.
    property color outlineColor: Theme.outline

    enabled: !busy
    implicitHeight: button.kind === "text" ? 40 : Theme.buttonHeight
    implicitWidth: Math.max(Theme.buttonMinWidth, contentItem.implicitWidth + leftPadding + rightPadding)
    leftPadding: 20
    rightPadding: 20
    font: Theme.labelLarge
    focusPolicy: Qt.StrongFocus
    Accessible.name: button.text

    contentItem: Row {
        spacing: 8
        anchors.centerIn: parent
        BusyIndicator {
            visible: button.busy
            running: button.busy
            width: 20
            height: 20
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            Material.accent: button.labelColor
        }
        Icon {
            visible: !button.busy && button.iconName !== ""
            name: button.iconName
            size: 20
            color: button.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.text
            font.family: button.font.family
            font.pixelSize: button.font.pixelSize
            font.weight: button.kind === "filled" ? Font.Bold : Font.DemiBold
            font.letterSpacing: button.font.letterSpacing
            color: button.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: Theme.buttonRadius
        color: {
            if (button.kind === "outlined" || button.kind === "text")
                return button.down ? Theme.selection : (button.hovered ? Theme.chip : "transparent")
            if (!button.enabled)
                return Theme.faint
            return button.down ? Qt.darker(button.fillColor, 1.15)
                               : (button.hovered ? Qt.lighter(button.fillColor, 1.08) : button.fillColor)
        }
        border.width: button.kind === "outlined" ? 1 : (button.visualFocus ? 2 : 0)
        border.color: button.visualFocus ? Theme.brightBlue : button.outlineColor
    }
}
