import QtQuick

// The baseline: a plain list of `count` cards of the same height as the register's, three texts each,
// no model of ours; what flicking costs on this machine and display whatever the page does.
Item {
    id: scene
    property int count: 5000
    property bool grid: false
    readonly property bool ready: true

    ListView {
        objectName: "vehicleList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        clip: true
        model: scene.count
        delegate: Rectangle {
            required property int index
            width: ListView.view.width
            height: 132
            radius: 12
            color: "#ffffff"
            border.color: "#e2e8f0"
            Column {
                x: 16; y: 16
                spacing: 6
                Text { text: "BNC" + (1000 + index) ; font.pixelSize: 18; font.bold: true }
                Text { text: "Fiat Strada - Saude"; font.pixelSize: 14; color: "#64748b" }
                Text { text: (10000 + index * 13) + " km"; font.pixelSize: 14 }
            }
        }
    }
}
