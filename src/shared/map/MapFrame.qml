pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Map

// A TileMap with its furniture: zoom buttons at the bottom right and the attribution line at the
// bottom left. Layers and markers declared inside go onto the map (above the tiles).
Item {
    id: frame
    default property alias content: tileMap.data
    readonly property alias map: tileMap
    property alias controller: tileMap.controller
    property alias backgroundColor: tileMap.backgroundColor
    // Space kept free at the bottom (a panel over the map) for the buttons and the attribution.
    property real bottomInset: 0
    signal backgroundTapped(real latitude, real longitude)

    TileMap {
        id: tileMap
        objectName: "tileMap"
        anchors.fill: parent
        focus: true
        onBackgroundTapped: (latitude, longitude) => frame.backgroundTapped(latitude, longitude)
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        anchors.bottomMargin: 12 + frame.bottomInset
        spacing: 8
        Repeater {
            model: [{ icon: "add", label: "Aproximar" }, { icon: "remove", label: "Afastar" }]
            delegate: RoundButton {
                id: zoomButton
                required property var modelData
                required property int index
                width: 40
                height: 40
                padding: 0
                // Tab reaches them; a click leaves the keyboard with the map (+, -, arrows).
                focusPolicy: Qt.TabFocus
                Accessible.name: zoomButton.modelData.label
                background: Rectangle {
                    radius: 20
                    color: zoomButton.down ? Theme.chip : Theme.white
                    border.color: Theme.line
                }
                contentItem: Icon {
                    name: zoomButton.modelData.icon
                    size: 22
                    color: Theme.ink
                }
                onClicked: zoomButton.index === 0 ? frame.map.zoomIn() : frame.map.zoomOut()
            }
        }
    }

    Text {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        anchors.bottomMargin: 4 + frame.bottomInset
        visible: tileMap.attribution !== ""
        text: tileMap.attribution
        font: Theme.labelSmall
        color: Theme.muted
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -3
            color: Qt.rgba(1, 1, 1, 0.75)
        }
    }
}
