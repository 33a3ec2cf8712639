pragma ComponentBehavior: Bound

import QtQuick
import Veloma.Theme

// The logo drawn without its image: the truck mark on a green tile and the two-coloured word-mark.
Row {
    id: fallback
    property real size: 56

    spacing: 0.32 * fallback.size
    height: fallback.size

    Item {
        width: fallback.size
        height: fallback.size

        Canvas {
            // Drawn larger than the tile so the soft shadow below it is not clipped.
            readonly property real margin: fallback.size * 0.6
            x: -margin
            y: -margin
            width: fallback.size + 2 * margin
            height: fallback.size + 2 * margin
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                const s = fallback.size
                const m = margin
                const r = 0.28 * s
                ctx.reset()
                ctx.save()
                ctx.shadowColor = Qt.rgba(0x0D / 255, 0x6B / 255, 0x4C / 255, 0.35)
                ctx.shadowOffsetY = 0.14 * s
                ctx.shadowBlur = 0.35 * s
                const g = ctx.createLinearGradient(m, m, m + s, m + s)
                g.addColorStop(0, Theme.brandGreen)
                g.addColorStop(1, Theme.darkGreen)
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.roundedRect(m, m, s, s, r, r)
                ctx.fill()
                ctx.restore()
            }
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
