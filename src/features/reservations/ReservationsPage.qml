pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Veloma.Widgets
import Veloma.Data
import Veloma.Reservations

// "Reservas". For a driver (driverMode, with his id): his reservations, "Solicitar" and the cancelling of a
// pending one. For administrators: every reservation, approved or cancelled from its card.
ListPageFrame {
    id: page
    objectName: "reservationsPage"
    required property AppStore store
    // The driver's page (his reservations and requests) rather than the administrators' tab.
    property bool driverMode: false
    property var driverId: null
    readonly property alias controller: pageState

    title: "Reservas"
    subtitle: pageState.driverMode ? "Seus pedidos de veiculo e a resposta da administracao."
                                   : "Pedidos de veiculo dos motoristas para aprovar ou cancelar."
    status: pageState.status
    emptyIcon: "calendar_month"
    emptyMessage: pageState.emptyHint
    addText: pageState.driverMode ? "Solicitar" : ""
    onAddClicked: pageState.openNew()

    ReservationsPageState {
        id: pageState
        store: page.store
        driverMode: page.driverMode
        driverId: page.driverId
        onMessage: (text) => page.SnackBar.show(text)
    }

    toolbar: [
        FilterChips {
            objectName: "statusFilters"
            width: parent ? parent.width : 0
            labels: pageState.statusFilterLabels
            currentIndex: pageState.statusFilter
            onChosen: (index) => pageState.statusFilter = index
        }
    ]

    ListView {
        id: list
        objectName: "reservationList"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        bottomMargin: page.addButtonClearance
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: pageState.reservations
        ScrollBar.vertical: ScrollBar {}

        delegate: ReservationCard {
            id: card
            width: list.width - list.leftMargin - list.rightMargin
            onApproveClicked: pageState.approve(card.key)
            onCancelClicked: confirm.ask(card.key, "Cancelar reserva?", card.card.cancelPrompt ?? "", "Cancelar reserva", true)
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "cancelReservationDialog"
        onConfirmed: (key) => pageState.cancel(key)
    }

    ReservationDialog {
        reservationForm: pageState.form
        onConfirmed: pageState.save()
    }
}
