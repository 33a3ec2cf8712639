pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtMultimedia
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// "Escanear NFC-e": the camera's live view with an aiming square; the first receipt QR code seen is
// handed back with scanned(rawText). Without a camera a picture of the code is chosen instead.
// closed(): the user left without a code.
Rectangle {
    id: page
    objectName: "nfeQrScanner"
    required property DeviceFacilities device
    readonly property alias controller: pageState

    signal scanned(string rawText)
    signal closed()

    color: "black"

    NfeQrScannerState {
        id: pageState
        device: page.device
        onScanned: (rawText) => page.scanned(rawText)
    }

    Component.onCompleted: pageState.startCamera(videoOutput)

    Rectangle {
        id: titleBar
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: "black"
        z: 2

        ToolButton {
            id: closeButton
            objectName: "closeButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Fechar"
            ToolTip.text: "Fechar"
            ToolTip.visible: hovered
            contentItem: Icon { name: "close"; color: "white" }
            onClicked: {
                pageState.stopCamera()
                page.closed()
            }
        }
        Text {
            objectName: "title"
            anchors.left: closeButton.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Escanear NFC-e"
            color: "white"
            font: Theme.titleLarge
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
    }

    Item {
        id: view
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        clip: true

        VideoOutput {
            id: videoOutput
            objectName: "cameraView"
            anchors.fill: parent
            visible: pageState.cameraAvailable
            fillMode: VideoOutput.PreserveAspectCrop
        }

        Rectangle {
            id: aim
            objectName: "aimingSquare"
            anchors.centerIn: parent
            width: 260
            height: 260
            radius: 16
            color: "transparent"
            border.width: 3
            border.color: "white"
            opacity: 0.9
        }

        Column {
            objectName: "imageChoice"
            anchors.centerIn: aim
            width: aim.width - 24
            spacing: 16
            visible: !pageState.cameraAvailable

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "no_photography"
                size: 40
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            AppButton {
                objectName: "readImageButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Ler QR de uma imagem"
                iconName: "image"
                busy: pageState.readingImage
                enabled: !pageState.readingImage && !pageState.resultReturned
                onClicked: pageState.readImage()
            }
        }

        Text {
            objectName: "message"
            anchors.top: aim.bottom
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 480)
            visible: pageState.message !== ""
            text: pageState.message
            color: "white"
            font: Theme.bodyLarge
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            padding: 12
            Rectangle {
                anchors.fill: parent
                z: -1
                radius: 12
                color: Qt.rgba(0.72, 0.11, 0.11, 0.85)
            }
        }

        Column {
            objectName: "hint"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 32, 420)
            spacing: 8

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "qr_code_scanner"
                size: 40
                color: "white"
            }
            Text {
                objectName: "hintText"
                width: parent.width
                text: "Aponte para o QR Code da nota fiscal"
                color: "white"
                font: Theme.titleMedium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }
}
