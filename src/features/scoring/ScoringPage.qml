pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Scoring

// "Ranking de Motoristas": the drivers in the server's order, each with his place on the tier's
// colour, his department and score, and the tier chip.
ListPageFrame {
    id: page
    objectName: "scoringPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Ranking de Motoristas"
    subtitle: "Pontuacao dos ultimos 90 dias: velocidade, quilometragem, multas e acidentes."
    status: pageState.status
    emptyIcon: "leaderboard"

    ScoringPageState {
        id: pageState
        store: page.store
    }

    ListView {
        id: list
        objectName: "scoreList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 16
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.scores
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property string key
            required property var card
            readonly property int level: row.card.level ?? BadgeLevel.Neutral
            objectName: "scoreCard_" + row.key
            width: list.width - list.leftMargin - list.rightMargin
            topPadding: 12
            bottomPadding: 12
            leftPadding: 16
            rightPadding: 16
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: (row.card.position ?? "") + ". " + (row.card.name ?? "") + ", " + (row.card.tier ?? "")
            background: Rectangle {
                radius: Theme.cardRadius
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
            }
            contentItem: RowLayout {
                spacing: 14
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.badgeText(row.level)
                    Text {
                        anchors.centerIn: parent
                        text: row.card.position ?? ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: Theme.white
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.card.name ?? ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.card.subtitle ?? ""
                        font: Theme.bodyMedium
                        color: Theme.muted
                        elide: Text.ElideRight
                    }
                }
                Label {
                    objectName: "tierChip"
                    text: row.card.tier ?? ""
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.white
                    background: Rectangle {
                        radius: 8
                        color: Theme.badgeText(row.level)
                    }
                }
            }
        }
    }
}
