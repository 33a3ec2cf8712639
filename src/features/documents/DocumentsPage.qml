pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Documents

// "Documentos": the fleet's documents with an expiry, the expired first, then those due within 30
// days, then the ones up to date, each group under its header; a new document is recorded in a dialog.
ListPageFrame {
    id: page
    objectName: "documentsPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Documentos"
    subtitle: "IPVA, seguro, licenca e outros vencimentos da frota."
    status: pageState.status
    emptyIcon: "description"
    addText: "Novo documento"
    onAddClicked: pageState.openNew()

    DocumentsPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        FilterChips {
            objectName: "groupFilters"
            width: parent ? parent.width : 0
            labels: pageState.groupFilterLabels
            currentIndex: pageState.groupFilter
            onChosen: (index) => pageState.groupFilter = index
        }
    ]

    ListView {
        id: list
        objectName: "documentList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.documents
        ScrollBar.vertical: ScrollBar {}

        section.property: "section"
        section.delegate: Item {
            id: header
            required property string section
            width: list.width - list.leftMargin - list.rightMargin
            height: 40
            Text {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: header.section
                font: Theme.titleSmall
                color: Theme.muted
                Accessible.role: Accessible.Heading
                Accessible.name: header.section
            }
        }

        delegate: DocumentCard {
            width: list.width - list.leftMargin - list.rightMargin
        }
    }

    DocumentDialog {
        documentForm: pageState.form
        onConfirmed: pageState.save()
    }
}
