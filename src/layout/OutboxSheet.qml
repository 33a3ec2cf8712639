pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Layout

// The user's queued records in the shared sheet: what waits, what is being sent, what the server
// refused and why; a refused record can be sent again, any record not on its way discarded.
AdaptiveSheet {
    id: sheet
    objectName: "outboxSheet"

    property AppStore store
    readonly property alias outbox: outboxState

    title: outboxState.title
    maximumWidth: 640

    OutboxState {
        id: outboxState
        store: sheet.store
    }

    ErrorBanner {
        objectName: "outboxError"
        width: parent.width
        text: outboxState.errorText
    }

    EmptyState {
        objectName: "outboxEmpty"
        width: parent.width
        visible: outboxState.count === 0
        iconName: "cloud_done"
        title: outboxState.emptyText
    }

    ListView {
        id: list
        objectName: "outboxList"
        width: parent.width
        height: contentHeight
        visible: outboxState.count > 0
        interactive: false
        model: outboxState.rows

        delegate: Item {
            id: row
            required property int index
            required property string clientId
            required property string description
            required property string stateLabel
            required property int badgeLevel
            required property string madeAtText
            required property string failure
            required property bool canRetry
            required property bool canDiscard
            width: ListView.view.width
            implicitHeight: rowContent.implicitHeight + 24
            Accessible.role: Accessible.ListItem
            Accessible.name: row.description + ", " + row.stateLabel

            ColumnLayout {
                id: rowContent
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Text {
                        objectName: "outboxDescription"
                        Layout.fillWidth: true
                        text: row.description
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }
                    StatusBadge {
                        objectName: "outboxState"
                        text: row.stateLabel
                        level: row.badgeLevel
                    }
                }
                Text {
                    objectName: "outboxFailure"
                    Layout.fillWidth: true
                    visible: row.failure !== ""
                    text: row.failure
                    font: Theme.bodyMedium
                    color: Theme.error
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: row.madeAtText
                        font: Theme.bodyMedium
                        color: Theme.muted
                    }
                    AppButton {
                        objectName: "outboxRetry"
                        visible: row.canRetry
                        enabled: !outboxState.busy
                        kind: "tonal"
                        iconName: "refresh"
                        text: "Tentar de novo"
                        onClicked: outboxState.retry(row.clientId)
                    }
                    AppButton {
                        objectName: "outboxDiscard"
                        visible: row.canDiscard
                        enabled: !outboxState.busy
                        kind: "text"
                        labelColor: Theme.error
                        // Flush with the state chip above it.
                        rightPadding: 0
                        leftPadding: 12
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        text: "Descartar"
                        onClicked: confirm.ask(row.clientId, outboxState.discardTitle, outboxState.discardQuestion,
                                               "Descartar", true)
                    }
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.line
                visible: row.index < outboxState.count - 1
            }
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "discardDialog"
        onConfirmed: (key) => outboxState.discard(key)
    }
}
