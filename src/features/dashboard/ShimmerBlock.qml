import QtQuick
import Veloma.Theme

// A placeholder block that breathes while the figures are on their way.
Rectangle {
    id: block
    radius: Theme.cardRadius
    color: Theme.surfaceContainerHighest

    SequentialAnimation on opacity {
        running: block.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0.2; to: 0.6; duration: 1200; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.6; to: 0.2; duration: 1200; easing.type: Easing.InOutQuad }
    }
}
