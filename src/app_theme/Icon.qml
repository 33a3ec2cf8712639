import QtQuick
import Veloma.Theme

// A symbol of the Material Icons font, by name ("directions_car", "build").
Text {
    id: icon
    property string name
    property real size: 24

    text: Theme.glyph(icon.name)
    color: Theme.ink
    font.family: Theme.iconFamily
    font.pixelSize: icon.size
    width: icon.size
    height: icon.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
