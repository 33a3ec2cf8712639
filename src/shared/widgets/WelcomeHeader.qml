import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The greeting band of the signed-in shell: avatar with initials, "{greeting}, {first name}", the
// subtitle and the given actions at the right end.
Rectangle {
    id: root
    // The signed-in AppUser (read-only).
    property var user
    property string subtitle
    default property alias actions: actionRow.data
    readonly property alias headerState: headerState

    implicitHeight: 78
    implicitWidth: 400
    color: Theme.white

    WelcomeHeaderState {
        id: headerState
        name: root.user ? root.user.name : ""
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        spacing: 14

        Item {
            Layout.preferredWidth: 46
            Layout.preferredHeight: 46
            Rectangle {
                // soft brand-blue shadow
                anchors.fill: avatar
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                radius: 14
                color: Qt.rgba(Theme.brandBlue.r, Theme.brandBlue.g, Theme.brandBlue.b, 0.18)
            }
            Rectangle {
                id: avatar
                anchors.fill: parent
                radius: 14
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.brightBlue }
                    GradientStop { position: 1; color: Theme.brandBlue }
                }
                Text {
                    anchors.centerIn: parent
                    text: headerState.initials
                    color: Theme.white
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: headerState.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 19
                    font.weight: Font.ExtraBold
                    color: Theme.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon {
                    name: "waving_hand"
                    size: 19
                    color: "#F2B01E"
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.muted
                elide: Text.ElideRight
            }
        }

        Row {
            id: actionRow
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
