pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Vehicles

// The sheet of one vehicle over the register: "Ficha", "Viagens", "Combustivel", "Custos" and
// "Revisoes", read from the store when it opens.
Rectangle {
    id: profile
    objectName: "vehicleProfile"
    required property AppStore store
    required property string vehicleKey
    readonly property alias profileState: profileState
    signal backRequested()

    color: Theme.page

    VehicleProfileState {
        id: profileState
        store: profile.store
        vehicleKey: profile.vehicleKey
    }

    // Taps do not reach the list below.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            ToolButton {
                objectName: "backButton"
                Accessible.name: "Voltar"
                contentItem: Icon { name: "arrow_back"; size: 24; color: Theme.ink }
                onClicked: profile.backRequested()
            }
            Text {
                Layout.fillWidth: true
                text: profileState.plate
                font: Theme.titleLarge
                color: Theme.ink
            }
        }

        TabBar {
            id: tabs
            objectName: "profileTabs"
            Layout.fillWidth: true
            Repeater {
                model: profileState.tabLabels
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            // "Ficha"
            Tab {
                Image {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 180
                    visible: profileState.photoSource !== ""
                    source: profileState.photoSource
                    sourceSize.width: 800
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                InfoCard { objectName: "dataCard"; title: "Dados do Veiculo"; rows: profileState.dataRows }
                InfoCard { objectName: "acquisitionCard"; title: "Aquisicao"; rows: profileState.acquisitionRows }
                InfoCard {
                    objectName: "deactivationCard"
                    title: "Desmobilizacao"
                    rows: profileState.deactivationRows
                    fill: Theme.errorContainer
                    ink: Theme.onErrorContainer
                }
            }

            // "Viagens"
            Tab {
                Muted { visible: profileState.trips.count === 0; text: "Nenhuma viagem registrada" }
                Repeater {
                    model: profileState.trips
                    History { iconName: "route" }
                }
            }

            // "Combustivel"
            Tab {
                Muted { visible: profileState.fuelRecords.count === 0; text: "Nenhum abastecimento" }
                Repeater {
                    model: profileState.fuelRecords
                    History { iconName: "local_gas_station" }
                }
            }

            // "Custos"
            Tab {
                Repeater {
                    model: profileState.costCards
                    RecordRow {
                        id: costRow
                        required property string icon
                        required property string colorName
                        required title
                        required amount
                        iconName: costRow.icon
                        tone: costRow.colorName === "tertiary" ? Theme.tertiary
                            : costRow.colorName === "primary" ? Theme.primary
                            : costRow.colorName === "secondary" ? Theme.secondary : "#E67E22"
                    }
                }
                Muted {
                    objectName: "costsNote"
                    Layout.topMargin: 0
                    wrapMode: Text.WordWrap
                    visible: profileState.costsNote !== ""
                    text: profileState.costsNote
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }
                Rectangle {
                    objectName: "totalCost"
                    Layout.fillWidth: true
                    implicitHeight: totalColumn.implicitHeight + 32
                    radius: Theme.cardRadius
                    color: Theme.primaryContainer
                    ColumnLayout {
                        id: totalColumn
                        anchors.centerIn: parent
                        Text { Layout.alignment: Qt.AlignHCenter; text: "Custo Total (TCO)"; font.family: Theme.fontFamily; font.bold: true; font.pixelSize: 15; color: Theme.onPrimaryContainer }
                        Text { Layout.alignment: Qt.AlignHCenter; text: profileState.totalCost; font.family: Theme.fontFamily; font.pixelSize: 28; font.weight: Font.Black; color: Theme.onPrimaryContainer }
                    }
                }
            }

            // "Revisoes"
            Tab {
                Text { text: "Revisoes"; font: Theme.titleMedium; color: Theme.ink }
                Muted { visible: profileState.schedules.count === 0; text: "Nenhuma revisao agendada" }
                Repeater {
                    model: profileState.schedules
                    History {
                        id: schedule
                        iconName: schedule.settled ? "check_circle" : "schedule"
                        tone: schedule.settled ? Theme.green : "#E67E22"
                    }
                }
                Text { Layout.topMargin: 12; text: "Multas"; font: Theme.titleMedium; color: Theme.ink }
                Muted { visible: profileState.fines.count === 0; text: "Nenhuma multa" }
                Repeater {
                    model: profileState.fines
                    History {
                        id: fine
                        iconName: fine.settled ? "check_circle" : "warning"
                        tone: fine.settled ? Theme.green : Theme.red
                    }
                }
            }
        }
    }

    // A row of a history: the model's title, subtitle, status badge and level.
    component History: RecordRow {
        id: history
        required property string status
        required property bool settled
        required title
        required subtitle
        required level
        badge: history.status
    }

    component Tab: Flickable {
        id: tab
        default property alias content: tabColumn.data
        contentHeight: tabColumn.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: tabColumn
            x: 16
            y: 16
            width: Math.min(tab.width - 32, 900)
            spacing: 8
        }
    }

    component Muted: Text {
        Layout.fillWidth: true
        Layout.topMargin: 24
        horizontalAlignment: Text.AlignHCenter
        font: Theme.bodyMedium
        color: Theme.muted
    }

    component InfoCard: Rectangle {
        id: infoCard
        property string title
        property RecordListModel rows
        property color fill: Theme.surface
        property color ink: Theme.ink
        Layout.fillWidth: true
        visible: infoRows.count > 0
        implicitHeight: infoColumn.implicitHeight + 24
        radius: Theme.cardRadius
        color: infoCard.fill
        border.width: 1
        border.color: Theme.line
        ColumnLayout {
            id: infoColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 6
            Text { text: infoCard.title; font: Theme.titleSmall; color: infoCard.ink }
            Repeater {
                id: infoRows
                model: infoCard.rows
                RowLayout {
                    id: infoRow
                    required property string label
                    required property string value
                    Layout.fillWidth: true
                    Text { Layout.preferredWidth: 120; text: infoRow.label; font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.muted }
                    Text { Layout.fillWidth: true; text: infoRow.value; font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold; color: infoCard.ink; wrapMode: Text.WordWrap }
                }
            }
        }
    }

    component RecordRow: Rectangle {
        id: recordRow
        property string iconName
        property string title
        property string subtitle
        property string badge
        property int level: BadgeLevel.Ok
        property string amount
        property color tone: Theme.primary
        Layout.fillWidth: true
        implicitHeight: Math.max(56, rowLayout.implicitHeight + 20)
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.margins: 10
            spacing: 12
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Qt.rgba(recordRow.tone.r, recordRow.tone.g, recordRow.tone.b, 0.12)
                Icon { anchors.centerIn: parent; name: recordRow.iconName; size: 20; color: recordRow.tone }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: recordRow.title; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold; color: Theme.ink; elide: Text.ElideRight }
                Text { Layout.fillWidth: true; visible: recordRow.subtitle !== ""; text: recordRow.subtitle; font: Theme.bodySmall; color: Theme.muted; elide: Text.ElideRight }
            }
            StatusBadge { visible: recordRow.badge !== ""; text: recordRow.badge; level: recordRow.level }
            Text { visible: recordRow.amount !== ""; text: recordRow.amount; font.family: Theme.fontFamily; font.pixelSize: 16; font.bold: true; color: recordRow.tone }
        }
    }
}
