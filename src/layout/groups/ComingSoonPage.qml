import QtQuick
import Veloma.Widgets

// Stand-in for a page that arrives in a later version.
Rectangle {
    id: page
    property string title
    property string iconName: "construction"
    objectName: "comingSoon_" + title
    color: "transparent"

    EmptyState {
        anchors.fill: parent
        iconName: page.iconName
        title: page.title
        message: "Em breve: esta tela estara disponivel em uma proxima versao."
    }
}
