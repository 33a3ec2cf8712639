import QtQuick
import Veloma.Theme

// One figure of a detail sheet: a small muted label above its value.
Column {
    id: root
    property string label
    property string value

    width: 160
    spacing: 2
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ": " + root.value

    Text {
        width: root.width
        text: root.label
        font: Theme.bodySmall
        color: Theme.muted
        elide: Text.ElideRight
    }
    Text {
        objectName: "metricValue"
        width: root.width
        text: root.value
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.Bold
        color: Theme.ink
        wrapMode: Text.Wrap
    }
}
