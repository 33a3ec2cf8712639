pragma ComponentBehavior: Bound

import QtQuick
import Veloma.Theme
import Veloma.Widgets

// The logo drawn without its image: the truck mark on a green tile and the two-coloured word-mark.
Row {
    id: fallback
    property real size: 56
    // The soft shadow under the tile (it reaches outside the item's bounds).
    property bool shadowed: true

    spacing: 0.32 * fallback.size
    height: fallback.size

    Item {
        width: fallback.size
        height: fallback.size

        LogoTile {
            // Larger than the tile so the soft shadow below it has room.
            inset: fallback.size * 0.3
            x: -inset
            y: -inset
            width: fallback.size + 2 * inset
            height: fallback.size + 2 * inset
            radius: 0.28 * fallback.size
            from: Theme.brandGreen
            to: Theme.darkGreen
            shadow: fallback.shadowed ? Qt.rgba(0x0D / 255, 0x6B / 255, 0x4C / 255, 0.35) : "transparent"
        }

        Icon {
            anchors.centerIn: parent
            name: "local_shipping"
            size: 0.56 * fallback.size
            color: Theme.white
        }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: [{ "part": "Velo", "tone": Theme.darkGreen }, { "part": "ma", "tone": Theme.lightGreen }]
            Text {
                required property var modelData
                text: modelData.part
                color: modelData.tone
                font.family: Theme.fontFamily
                font.pixelSize: 0.56 * fallback.size
                font.weight: Font.Black
                font.letterSpacing: -0.5
                lineHeight: 1.0
            }
        }
    }
}
