import QtQuick
import Veloma.Theme

// How far a vehicle has run towards its next maintenance: red when overdue, orange when near.
Rectangle {
    id: track
    required property var figures
    property real barHeight: 5

    implicitHeight: track.barHeight
    radius: track.barHeight / 2
    color: Theme.surfaceContainerHigh

    Rectangle {
        objectName: "maintenanceFill"
        width: parent.width * track.figures.progress
        height: parent.height
        radius: parent.radius
        color: track.figures.overdue ? Theme.error : (track.figures.near ? "#E67E22" : Theme.primary)
    }
}
