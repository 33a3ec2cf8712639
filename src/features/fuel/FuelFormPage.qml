pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Fuel

// "Abastecer": the driver registers a refuelling, online or saved on the device for later.
Rectangle {
    id: page
    objectName: "fuelFormPage"
    required property AppStore store
    required property DeviceFacilities device
    property string userName
    property var userDriverId: null
    readonly property alias controller: pageState

    color: Theme.page
    Material.accent: Theme.primary

    FuelFormPageState {
        id: pageState
        store: page.store
        device: page.device
        userName: page.userName
        userDriverId: page.userDriverId
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageTitle {
            // Over the form's column, however wide the window.
            Layout.preferredWidth: Math.min(page.width - 32, 640)
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            title: "Abastecer"
        }

        FuelFormView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !pageState.success
            controller: pageState
            onScanRequested: page.openScanner()
        }

        Item {
            objectName: "fuelSuccess"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pageState.success
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 12
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "check_circle"
                    size: 88
                    color: Theme.green
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Registrado!"
                    font: Theme.headlineSmall
                    color: Theme.ink
                }
                Text {
                    objectName: "successText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: pageState.successText
                    font: Theme.bodyLarge
                    color: Theme.muted
                }
                AppButton {
                    objectName: "newRefuelling"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12
                    iconName: "add"
                    text: "Novo Abastecimento"
                    onClicked: pageState.resetForm()
                }
            }
        }
    }

    // The receipt reader covers the page while it is open; it exists (and holds the camera) only then.
    property NfeQrScanner scanner: null

    function openScanner() {
        if (!page.scanner)
            page.scanner = scannerComponent.createObject(page, { device: page.device })
    }

    function closeScanner() {
        if (page.scanner) {
            page.scanner.destroy()
            page.scanner = null
        }
    }

    Component {
        id: scannerComponent
        NfeQrScanner {
            anchors.fill: parent
            z: 10
            onScanned: rawText => {
                pageState.applyScan(rawText)
                page.closeScanner()
            }
            onClosed: page.closeScanner()
        }
    }
}
