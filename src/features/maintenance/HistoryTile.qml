import QtQuick
import QtQuick.Layouts
import Veloma.Theme

// One completed schedule: "{plate} - {service}", the workshop, the lines it has (cost, km, date,
// checklist, notes) and the workshop's rating.
Rectangle {
    id: row
    required property var history

    objectName: "historyTile_" + row.history.key
    implicitHeight: content.implicitHeight + 24
    radius: Theme.cardRadius
    color: Theme.surfaceContainerLow
    border.width: 1
    border.color: Theme.line

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignTop
            name: "fact_check"
            size: 24
            color: Theme.green
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { Layout.fillWidth: true; text: row.history.title; elide: Text.ElideRight; font: Theme.titleSmall; color: Theme.ink }
            Text { Layout.fillWidth: true; text: row.history.workshop; elide: Text.ElideRight; font: Theme.bodySmall; color: Theme.muted }
            Repeater {
                model: [row.history.costLine, row.history.kmLine, row.history.dateLine, row.history.checklistLine]
                delegate: Text {
                    id: line
                    required property string modelData
                    Layout.fillWidth: true
                    visible: line.modelData !== ""
                    text: line.modelData
                    font: Theme.bodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            Text {
                Layout.fillWidth: true
                visible: row.history.notes !== ""
                text: row.history.notes
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySmall.pixelSize
                font.italic: true
                color: Theme.muted
            }
        }
        Row {
            Layout.alignment: Qt.AlignTop
            visible: row.history.rating > 0
            spacing: 2
            Icon { name: "star"; size: 18; color: "#F5A623" }
            Text { text: String(row.history.rating); font: Theme.labelLarge; color: Theme.ink }
        }
    }
}
