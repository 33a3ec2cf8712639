import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// A page heading: title, optional action at its right (aligned to the top), subtitle below.
Item {
    id: root
    property string title
    property string subtitle
    default property alias action: actionSlot.data

    implicitHeight: column.implicitHeight + 20
    implicitWidth: 320

    RowLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: root.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headlineMedium.pixelSize
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.3
                color: Theme.ink
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.Heading
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                font: Theme.bodyLarge
                color: Qt.rgba(0, 0, 0, 0.54)
                wrapMode: Text.WordWrap
            }
        }
        Row {
            id: actionSlot
            Layout.alignment: Qt.AlignTop
        }
    }
}
