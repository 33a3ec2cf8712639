import QtQuick
import Veloma.Theme

// The card every chart and list of the dashboard sits in: a title above, the content below.
Rectangle {
    id: card
    property string title
    property real contentHeight: 250
    default property alias content: body.data

    implicitHeight: titleText.implicitHeight + 12 + card.contentHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.outlineVariant
    border.width: 1

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        text: card.title
        font: Theme.titleMedium
        color: Theme.onSurface
        elide: Text.ElideRight
    }
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleText.bottom
        anchors.topMargin: 12
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: card.contentHeight
    }
}
