pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Layout

// Bottom sheet with the user's queued records: what waits, what is being sent, what the server
// refused and why; a refused record can be sent again, any record not on its way discarded.
Drawer {
    id: sheet
    objectName: "outboxSheet"

    property AppStore store
    readonly property alias outbox: outboxState

    edge: Qt.BottomEdge
    dragMargin: 0 // opened by the banner only
    width: parent ? parent.width : 400
    height: Math.min(parent ? parent.height * 0.8 : 640, content.implicitHeight + 24)
    modal: true

    OutboxState {
        id: outboxState
        store: sheet.store
    }

    background: Rectangle {
        color: Theme.white
        radius: Theme.sheetRadius
        Rectangle { // square off the bottom corners
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Theme.sheetRadius
            color: Theme.white
        }
    }

    ColumnLayout {
        id: content
        // A readable column on wide windows, the whole width on phones.
        width: Math.min(parent.width, 760)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: outboxState.title

        Rectangle { // drag handle
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: Theme.outline
        }

        Text {
            objectName: "outboxTitle"
            Layout.fillWidth: true
            Layout.margins: 16
            text: outboxState.title
            font: Theme.titleLarge
            color: Theme.ink
        }

        Rectangle {
            objectName: "outboxError"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            visible: outboxState.errorText !== ""
            implicitHeight: errorLabel.implicitHeight + 16
            radius: 8
            color: Theme.errorContainer
            Text {
                id: errorLabel
                anchors.fill: parent
                anchors.margins: 8
                text: outboxState.errorText
                font: Theme.bodyMedium
                color: Theme.onErrorContainer
                wrapMode: Text.WordWrap
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 32
            Layout.bottomMargin: 40
            visible: outboxState.count === 0
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "cloud_done"
                size: 56
                color: Theme.faint
            }
            Text {
                objectName: "outboxEmpty"
                Layout.alignment: Qt.AlignHCenter
                text: outboxState.emptyText
                font: Theme.bodyLarge
                color: Theme.muted
            }
        }

        ListView {
            id: list
            objectName: "outboxList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            visible: outboxState.count > 0
            clip: true
            model: outboxState
            boundsBehavior: Flickable.StopAtBounds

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
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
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
                            onClicked: confirm.ask(row.clientId)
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
    }

    Dialog {
        id: confirm
        objectName: "discardDialog"
        property string clientId
        function ask(id) {
            confirm.clientId = id
            confirm.open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 400)
        modal: true
        contentItem: Text {
            objectName: "discardQuestion"
            text: outboxState.discardQuestion
            font: Theme.bodyLarge
            color: Theme.ink
            wrapMode: Text.WordWrap
        }
        footer: Item {
            implicitHeight: buttons.implicitHeight + 16
            RowLayout {
                id: buttons
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.rightMargin: 12
                spacing: 8
                AppButton {
                    objectName: "discardCancel"
                    kind: "text"
                    text: "Cancelar"
                    onClicked: confirm.close()
                }
                AppButton {
                    objectName: "discardConfirm"
                    kind: "text"
                    labelColor: Theme.error
                    text: "Descartar"
                    onClicked: {
                        outboxState.discard(confirm.clientId)
                        confirm.close()
                    }
                }
            }
        }
    }
}
