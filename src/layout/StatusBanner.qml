import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Layout

// Connection banner: offline, records the server refused, records waiting to be sent (with
// "SINCRONIZAR"), or a short "Conectado"; no height when there is nothing to say. With records
// queued or refused, a tap asks for the outbox.
Rectangle {
    id: banner
    objectName: "statusBanner"

    property bool online: true
    property int pendingCount: 0
    property int failedCount: 0
    property int otherUsersCount: 0
    property alias flashDuration: bannerState.flashDuration
    readonly property alias state: bannerState
    signal synchronizeRequested()
    signal outboxRequested()

    StatusBannerState {
        id: bannerState
        online: banner.online
        pendingCount: banner.pendingCount
        failedCount: banner.failedCount
        otherUsersCount: banner.otherUsersCount
    }

    readonly property bool shown: bannerState.kind !== StatusBannerState.None
    // Two lines at most when the message and its actions do not fit side by side on a phone.
    implicitHeight: shown ? Math.max(44, row.implicitHeight + 12) : 0
    clip: true
    color: bannerState.kind === StatusBannerState.Offline || bannerState.kind === StatusBannerState.Failed ? Theme.error
         : bannerState.kind === StatusBannerState.Pending ? Theme.primary
         : bannerState.kind === StatusBannerState.OtherUsers ? Theme.secondary
         : Theme.tertiary

    Behavior on implicitHeight { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Behavior on color { ColorAnimation { duration: 300 } }

    // Behind the row, so that "SINCRONIZAR" keeps its own clicks.
    MouseArea {
        objectName: "outboxOpener"
        anchors.fill: parent
        enabled: banner.shown && bannerState.opensOutbox
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        activeFocusOnTab: enabled
        Accessible.role: Accessible.Button
        Accessible.name: "Pendencias de envio"
        Accessible.onPressAction: banner.outboxRequested()
        Keys.onReturnPressed: banner.outboxRequested()
        Keys.onSpacePressed: banner.outboxRequested()
        onClicked: banner.outboxRequested()
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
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
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppButton {
            objectName: "syncButton"
            visible: bannerState.syncActionVisible
            kind: "text"
            labelColor: Theme.white
            // Tight, so the message keeps its whole text on a phone-wide window.
            leftPadding: 8
            rightPadding: 8
            text: bannerState.actionLabel
            Accessible.name: bannerState.actionLabel
            onClicked: banner.synchronizeRequested()
        }
        Icon {
            objectName: "outboxChevron"
            // On a phone "SINCRONIZAR" needs the room; the banner still opens the outbox.
            visible: bannerState.opensOutbox && (!bannerState.syncActionVisible || banner.width >= 480)
            name: "chevron_right"
            size: 20
            color: Theme.white
        }
    }
}
