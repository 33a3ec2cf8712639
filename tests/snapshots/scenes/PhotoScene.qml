import QtQuick
import Veloma.Widgets

Item {
    property var fixtures
    property var params
    FullScreenPhoto {
        id: viewer
    }
    Component.onCompleted: viewer.show(params.reference, "Foto do odometro")
}
