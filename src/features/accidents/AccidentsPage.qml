pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Widgets
import Veloma.Data
import Veloma.Accidents

// "Acidentes e Sinistros": the fleet's accidents, newest first, searched on the server; a new one is
// registered at the moment it happened, and the server names who was driving then.
ListPageFrame {
    id: page
    objectName: "accidentsPage"
    required property AppStore store
    readonly property alias controller: pageState

    title: "Acidentes e Sinistros"
    status: pageState.status
    emptyIcon: "car_crash"
    addText: "Registrar acidente"
    onAddClicked: pageState.openNew()

    AccidentsPageState {
        id: pageState
        store: page.store
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        SearchField {
            objectName: "searchField"
            width: parent ? parent.width : 0
            placeholderText: "Buscar por placa, motorista, local ou BO"
            text: pageState.searchText
            onEdited: (text) => pageState.searchText = text
        }
    ]

    ListView {
        id: list
        objectName: "accidentList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.accidents
        ScrollBar.vertical: ScrollBar {}

        delegate: AccidentCard {
            width: list.width - list.leftMargin - list.rightMargin
        }
    }

    AccidentDialog {
        accidentForm: pageState.form
        onConfirmed: pageState.save()
    }
}
