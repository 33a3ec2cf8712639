import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Layout

// Connection banner: offline, records waiting to be sent (with "SINCRONIZAR"), or a short
// "Conectado"; no height when there is nothing to say.
Rectangle {
    id: banner
    objectName: "statusBanner"

    property bool online: true
    property int pendingCount: 0
    property int otherUsersCount: 0
    property alias flashDuration: bannerState.flashDuration
    readonly property alias state: bannerState
    signal synchronizeRequested()

    StatusBannerState {
        id: bannerState
        online: banner.online
        pendingCount: banner.pendingCount
        otherUsersCount: banner.otherUsersCount
    }

    readonly property bool shown: bannerState.kind !== StatusBannerState.None
    implicitHeight: shown ? 44 : 0
    clip: true
    color: bannerState.kind === StatusBannerState.Offline ? Theme.error
         : bannerState.kind === StatusBannerState.Pending ? Theme.primary
         : bannerState.kind === StatusBannerState.OtherUsers ? Theme.secondary
         : Theme.tertiary

    Behavior on implicitHeight { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Behavior on color { ColorAnimation { duration: 300 } }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 10
        opacity: banner.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }

        Icon {
            name: bannerState.icon
            size: 20
            color: Theme.white
        }
        Text {
            objectName: "statusBannerText"
            Layout.fillWidth: true
            text: bannerState.text
            color: Theme.white
            font: Theme.labelLarge
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "syncButton"
            visible: bannerState.kind === StatusBannerState.Pending
            kind: "text"
            labelColor: Theme.white
            // Tight, so the message keeps its whole text on a phone-wide window.
            leftPadding: 8
            rightPadding: 8
            text: bannerState.actionLabel
            Accessible.name: bannerState.actionLabel
            onClicked: banner.synchronizeRequested()
        }
    }
}
