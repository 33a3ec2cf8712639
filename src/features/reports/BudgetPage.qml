pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Reports

// "Orcamento por Secretaria": each department's monthly fuel budget against this month's spending,
// with the total, and the dialog that defines a budget.
ListPageFrame {
    id: page
    objectName: "budgetPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Orcamento por Secretaria"
    subtitle: pageState.monthText
    status: pageState.status
    emptyIcon: "account_balance_wallet"
    addText: "Definir orcamento"
    onAddClicked: pageState.openNew()

    BudgetPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        Rectangle {
            objectName: "totalCard"
            width: parent ? parent.width : 0
            implicitHeight: totalColumn.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            ColumnLayout {
                id: totalColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 12
                spacing: 8
                Text { text: "Total do mes"; font: Theme.titleSmall; color: Theme.ink }
                BudgetBar { Layout.fillWidth: true; fraction: pageState.totalFraction; level: pageState.totalLevel }
                Text {
                    objectName: "totalText"
                    text: pageState.totalText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: Theme.badgeText(pageState.totalLevel)
                }
            }
        }
    ]

    ListView {
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        model: pageState.budgets
        delegate: ItemDelegate {
            id: row
            required property string department
            required property string percentText
            required property string amountsText
            required property double fraction
            required property int level
            width: ListView.view.width - 32
            padding: 12
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.department
            onClicked: pageState.openEdit(row.department)
            background: Rectangle {
                radius: Theme.cardRadius
                color: row.down ? Theme.selection : Theme.surface
                border.width: 1
                border.color: Theme.line
            }
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text { Layout.fillWidth: true; text: row.department; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.Bold; color: Theme.ink; elide: Text.ElideRight }
                    BudgetBar { Layout.fillWidth: true; fraction: row.fraction; level: row.level }
                    Text { text: row.amountsText; font: Theme.bodySmall; color: Theme.muted }
                }
                Text {
                    text: row.percentText
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.ExtraBold
                    color: Theme.badgeText(row.level)
                }
            }
        }
    }

    BudgetDialog { budgetForm: pageState.form; onConfirmed: pageState.save() }

    component BudgetBar: Rectangle {
        id: bar
        property real fraction
        property int level
        implicitHeight: 10
        radius: 5
        color: Theme.surfaceContainerHigh
        Rectangle {
            width: parent.width * bar.fraction
            height: parent.height
            radius: 5
            color: Theme.badgeText(bar.level)
        }
    }
}
