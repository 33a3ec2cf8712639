pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Trips

// One trip in the shared sheet: its figures, the observations, the start and end in the web maps,
// its recorded route and the odometer photo.
AdaptiveSheet {
    id: sheet
    objectName: "adminTripDetail"
    required property AdminTripsPageState controller
    // Whether "Ver rota completa no mapa" leads anywhere.
    property bool routeAvailable: false
    readonly property var detail: sheet.controller.detail
    readonly property int level: sheet.detail.level ?? BadgeLevel.Neutral
    readonly property var photoLink: sheet.detail.photo ?? ({})

    maximumWidth: 560
    accessibleName: "Viagem"

    RowLayout {
        width: parent.width
        spacing: 12
        Text {
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: "Viagem"
            font: Theme.titleLarge
            color: Theme.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        StatusBadge {
            objectName: "detailStatus"
            text: sheet.detail.status ?? ""
            level: sheet.level
        }
    }

    StatusBadge {
        objectName: "detailWarning"
        visible: (sheet.detail.warning ?? "") !== ""
        text: sheet.detail.warning ?? ""
        level: BadgeLevel.Danger
    }

    Flow {
        objectName: "detailMetrics"
        width: parent.width
        spacing: 16
        Repeater {
            model: sheet.detail.metrics ?? []
            DetailMetric {
                required property var modelData
                label: modelData.label
                value: modelData.value
            }
        }
    }

    Heading {
        visible: (sheet.detail.observations ?? "") !== ""
        text: "Observacoes"
    }
    Text {
        objectName: "observations"
        width: parent.width
        visible: (sheet.detail.observations ?? "") !== ""
        text: sheet.detail.observations ?? ""
        font: Theme.bodyMedium
        color: Theme.ink
        wrapMode: Text.Wrap
    }

    Heading {
        text: "Localizacao"
    }
    MapButton {
        objectName: "startMapButton"
        which: "start"
        link: sheet.detail.startMap ?? ({})
    }
    MapButton {
        objectName: "endMapButton"
        which: "end"
        link: sheet.detail.endMap ?? ({})
    }

    AppButton {
        objectName: "routeButton"
        width: parent.width
        visible: sheet.routeAvailable
        kind: "tonal"
        iconName: "timeline"
        text: "Ver rota completa no mapa"
        enabled: sheet.detail.canShowRoute === true
        onClicked: sheet.controller.showRoute()
    }

    Heading {
        text: "Odometro"
    }
    AppButton {
        objectName: "photoButton"
        width: parent.width
        visible: (sheet.photoLink.reference ?? "") !== ""
        kind: "outlined"
        iconName: "image"
        text: sheet.photoLink.buttonText ?? ""
        onClicked: photo.show(sheet.photoLink.address ?? "", sheet.photoLink.title ?? "")
    }
    Rectangle {
        objectName: "photoMissing"
        visible: (sheet.photoLink.reference ?? "") === ""
        width: parent.width
        implicitHeight: emptyText.implicitHeight + 24
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
        Text {
            id: emptyText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 12
            text: sheet.photoLink.emptyText ?? ""
            font: Theme.bodyMedium
            color: Theme.muted
            wrapMode: Text.WordWrap
        }
    }

    FullScreenPhoto {
        id: photo
    }

    component Heading: Text {
        width: parent ? parent.width : 0
        topPadding: 12
        font: Theme.titleSmall
        color: Theme.ink
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // A position in the web maps: the label when the trip has it, "{label} indisponivel" disabled
    // otherwise.
    component MapButton: AppButton {
        property string which
        property var link: ({})
        width: parent ? parent.width : 0
        kind: "outlined"
        iconName: "place"
        text: link.text ?? ""
        enabled: link.available === true
        labelColor: enabled ? Theme.brandBlue : Theme.muted
        onClicked: sheet.controller.openInMaps(which)
    }
}
