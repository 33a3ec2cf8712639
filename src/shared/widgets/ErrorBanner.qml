import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// A failure shown inside a form or sheet: error icon and text in the error container. Hidden while
// the text is empty.
Rectangle {
    id: banner
    property string text

    visible: banner.text !== ""
    implicitWidth: 320
    implicitHeight: visible ? row.implicitHeight + 24 : 0
    radius: 10
    color: Theme.errorContainer
    border.color: Theme.red
    border.width: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: banner.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Icon {
            name: "error_outline"
            size: 20
            color: Theme.red
            Layout.alignment: Qt.AlignTop
        }
        Text {
            objectName: "errorBannerText"
            Layout.fillWidth: true
            text: banner.text
            color: Theme.onErrorContainer
            font: Theme.bodyMedium
            wrapMode: Text.WordWrap
        }
    }
}
