import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veloma.Theme
import Veloma.Widgets

// A photo shown over the whole window on black, zoomable and movable with fingers, wheel or mouse.
// Call show(reference, title); Escape or the back arrow closes it. Only web, inline and the app's own
// saved photos are loaded (FullScreenPhotoState); anything else shows the failure text.
Popup {
    id: viewer
    property string reference
    property string title
    // Server base for relative references; empty uses the installation's default.
    property string baseUrl
    readonly property alias photoState: photoState
    readonly property bool failed: !photoState.allowed || image.status === Image.Error

    function show(reference, title) {
        viewer.reference = reference
        viewer.title = title
        image.scale = 1
        image.x = 0
        image.y = 0
        viewer.open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: "black" }
    // Fades only: a scaled entrance would show the page behind around a shrunken black frame.
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    FullScreenPhotoState {
        id: photoState
        reference: viewer.reference
        baseUrl: viewer.baseUrl
    }

    Item {
        anchors.fill: parent
        Rectangle {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            color: "black"
            z: 2
            ToolButton {
                id: back
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Voltar"
                ToolTip.text: "Voltar"
                ToolTip.visible: hovered
                contentItem: Icon { name: "arrow_back"; color: "white" }
                onClicked: viewer.close()
            }
            Text {
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: viewer.title
                color: "white"
                font: Theme.titleLarge
                elide: Text.ElideRight
            }
        }

        Item {
            id: stage
            anchors.top: topBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true

            Image {
                id: image
                width: stage.width
                height: stage.height
                source: photoState.source
                visible: !viewer.failed
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                transformOrigin: Item.Center

                PinchHandler {
                    minimumScale: 1
                    maximumScale: 8
                }
                DragHandler {
                    enabled: image.scale > 1
                }
                WheelHandler {
                    target: null
                    onWheel: (event) => {
                        const factor = event.angleDelta.y > 0 ? 1.2 : 1 / 1.2
                        image.scale = Math.max(1, Math.min(8, image.scale * factor))
                        if (image.scale === 1) {
                            image.x = 0
                            image.y = 0
                        }
                    }
                }
                TapHandler {
                    onDoubleTapped: {
                        image.scale = image.scale > 1 ? 1 : 2.5
                        image.x = 0
                        image.y = 0
                    }
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: !viewer.failed && image.status === Image.Loading
                visible: running
                Material.accent: "white"
            }

            Column {
                objectName: "photoFailure"
                anchors.centerIn: parent
                spacing: 12
                visible: viewer.failed
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "broken_image"
                    size: 64
                    color: Qt.rgba(1, 1, 1, 0.54)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: photoState.failureText
                    color: Qt.rgba(1, 1, 1, 0.54)
                    font: Theme.bodyLarge
                }
            }
        }
    }
}
