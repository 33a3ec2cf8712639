// snapshot: banners widths=400,1280 height=380 settle=700
import QtQuick
import QtQuick.Layouts
import Veloma.Layout

// The shell's banners in each of their states, one under the other.
Item {
    id: scene
    property var fixtures
    property var params

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        StatusBanner {
            Layout.fillWidth: true
            online: false
            pendingCount: 2
        }
        StatusBanner {
            Layout.fillWidth: true
            pendingCount: 3
        }
        StatusBanner {
            Layout.fillWidth: true
            failedCount: 2
        }
        // Offline first, then back online with nothing pending: the "Conectado" flash.
        StatusBanner {
            id: flashing
            Layout.fillWidth: true
            online: false
            flashDuration: 60000
            Component.onCompleted: flashing.online = true
        }
        ActiveTripBanner {
            Layout.fillWidth: true
            text: "Viagem em andamento: Secretaria de Saude, Centro -> Escola Rural Sitio Grande, Sitio Grande"
        }
    }
}
