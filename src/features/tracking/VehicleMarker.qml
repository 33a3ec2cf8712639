import QtQuick
import Veloma.Theme

// A vehicle on the live map: a pill in its colour with the plate after an icon (an arrow turned to the
// bearing while moving, a pause sign when stopped, no signal when silent), a short stem below.
// card: an entry of LiveMapPageState.vehicles.
Item {
    id: marker
    required property var card
    signal tapped()

    width: 116
    height: 54

    // Reachable from the keyboard and named for screen readers like the legend's chips.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Veiculo " + marker.card.plate
    Accessible.onPressAction: marker.tapped()
    Keys.onSpacePressed: marker.tapped()
    Keys.onReturnPressed: marker.tapped()

    // A soft shadow, larger for the selected vehicle.
    Rectangle {
        x: pill.x + 1
        y: pill.y + (marker.card.selected ? 3 : 2)
        width: pill.width
        height: pill.height
        radius: pill.radius
        color: Qt.rgba(0, 0, 0, marker.card.selected ? 0.35 : 0.22)
    }
    Rectangle {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: Math.min(parent.width, row.implicitWidth + 20)
        height: 32
        radius: 16
        color: marker.card.markerColor
        border.color: "white"
        border.width: marker.card.selected ? 2 : 0
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Icon {
                name: marker.card.iconName
                size: 16
                color: "white"
                rotation: marker.card.moving ? marker.card.bearing : 0
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: marker.card.plate
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: pill.bottom
        width: 2
        height: 6
        color: marker.card.markerColor
    }
    // "sem sinal ha {n} min" under a silent vehicle.
    Rectangle {
        visible: marker.card.stale
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: pill.bottom
        anchors.topMargin: 8
        width: signalLabel.implicitWidth + 12
        height: signalLabel.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.9)
        border.color: Theme.line
        Text {
            id: signalLabel
            anchors.centerIn: parent
            text: marker.card.signalText
            font: Theme.labelSmall
            color: Theme.muted
        }
    }
    TapHandler {
        onTapped: marker.tapped()
    }
}
