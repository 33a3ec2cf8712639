import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// A count with its label in a rounded box tinted with its colour.
Rectangle {
    id: root
    property string iconName
    property string label
    property string value
    property color tint: Theme.primary

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.18)
    border.width: 1
    border.color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ": " + root.value

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        Icon {
            name: root.iconName
            size: 24
            color: root.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.fillWidth: true
                text: root.label
                font: Theme.labelMedium
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "pillValue"
                Layout.fillWidth: true
                text: root.value
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.Black
                color: Theme.ink
            }
        }
    }
}
