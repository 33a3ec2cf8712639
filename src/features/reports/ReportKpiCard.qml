import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// A figure of the summary: a tinted icon tile, a small label and the value on one line.
Rectangle {
    id: card
    property string iconName
    property string label
    property string value
    property color tint: Theme.primary

    implicitHeight: 90
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    Accessible.role: Accessible.StaticText
    Accessible.name: card.label + ": " + card.value

    RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 10
            color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.12)
            Icon {
                anchors.centerIn: parent
                name: card.iconName
                size: 22
                color: card.tint
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: card.label
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: Theme.muted
                elide: Text.ElideRight
            }
            Text {
                objectName: "kpiValue"
                Layout.fillWidth: true
                text: card.value
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
