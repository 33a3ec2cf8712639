import QtQuick
import QtTest
import Veloma.Fines
import Veloma.Reservations
import Veloma.Documents
import Veloma.Accidents
import Veloma.Scoring
import Veloma.Testing

TestCase {
    id: testCase
    name: "CompliancePages"
    width: 400
    height: 760
    when: windowShown

    readonly property Item host: testCase.parent

    FixtureStore { id: fines; fixture: "fines.json" }
    FixtureStore { id: reservationsAdmin; fixture: "reservations.json" }
    FixtureStore { id: reservationsDriver; fixture: "reservations.json"; role: "driver" }
    FixtureStore {
        id: noReservations
        fixture: "reservations.json"
        role: "driver"
        routes: ({ "GET /api/v1/reservations": { content: [], totalElements: 0, totalPages: 0, number: 0, size: 20, last: true } })
    }
    FixtureStore { id: documents; fixture: "documents.json" }
    FixtureStore { id: accidents; fixture: "accidents.json" }
    FixtureStore { id: scoring; fixture: "scoring.json" }

    Component { id: finesComponent; FinesPage { width: testCase.width; height: testCase.height } }
    Component { id: reservationsComponent; ReservationsPage { width: testCase.width; height: testCase.height } }
    Component { id: documentsComponent; DocumentsPage { width: testCase.width; height: testCase.height } }
    Component { id: accidentsComponent; AccidentsPage { width: testCase.width; height: testCase.height } }
    Component { id: scoringComponent; ScoringPage { width: testCase.width; height: testCase.height } }

    function open(component, fixture, extra) {
        tryVerify(() => fixture.ready)
        const properties = Object.assign({ store: fixture.store }, extra ?? {})
        const page = createTemporaryObject(component, host, properties)
        verify(page)
        tryVerify(() => !page.status.loading)
        return page
    }

    function test_finesCardsAndDialog() {
        const page = open(finesComponent, fines)
        tryCompare(findChild(page, "countText"), "text", "3 multas")
        tryVerify(() => findChild(page, "fineCard_31") !== null)
        const open31 = findChild(page, "fineCard_31")
        compare(findChild(open31, "fineVehicle").text, "ABC1D23 \u2022 Joao Carlos Souza")
        const paid = findChild(page, "fineCard_33")
        verify(!findChild(paid, "markPaidButtonNarrow").visible)
        verify(findChild(open31, "markPaidButtonNarrow").visible)

        page.controller.openNew()
        const dialog = findChild(page, "fineDialog")
        tryVerify(() => dialog.opened)
        const form = page.controller.form
        form.fineDate.pick(new Date(2026, 11, 11))
        const driver = findChild(dialog.contentItem, "probableDriver")
        tryVerify(() => driver.visible)
        compare(driver.Accessible.name, "Motorista provavel: Joao Carlos Souza")
        form.amount = "doze"
        tryVerify(() => findChild(dialog.contentItem, "amountError").visible)
        verify(!findChild(dialog.contentItem, "confirmButton").enabled)
    }

    function test_reservationsBySide_data() {
        return [
            { tag: "administrators", fixture: reservationsAdmin, driverMode: false, driverId: null, add: false, approve: true },
            { tag: "driver", fixture: reservationsDriver, driverMode: true, driverId: 5, add: true, approve: false }
        ]
    }
    function test_reservationsBySide(data) {
        const page = open(reservationsComponent, data.fixture, { driverMode: data.driverMode, driverId: data.driverId })
        tryVerify(() => findChild(page, "reservationCard_51") !== null)
        compare(findChild(page, "addButton") !== null && findChild(page, "addButton").visible, data.add)
        const pending = findChild(page, "reservationCard_51")
        compare(findChild(pending, "approveButton").visible, data.approve)
        verify(findChild(pending, "cancelReservationButton").visible)
        compare(findChild(findChild(page, "reservationCard_53"), "reservationTitle").text, "Reserva #53")
        compare(findChild(findChild(page, "reservationCard_54"), "reservationStatus").text, "REJECTED")
    }

    function test_driverEmptyStateHasTheHint() {
        const page = open(reservationsComponent, noReservations, { driverMode: true, driverId: 5 })
        const empty = findChild(page, "emptyState")
        tryVerify(() => empty.visible)
        compare(empty.title, "Nenhuma reserva encontrada")
        compare(empty.message, "Toque em Solicitar para pedir um veiculo")
    }

    function test_documentsInGroups() {
        const page = open(documentsComponent, documents)
        tryVerify(() => findChild(page, "documentCard_73") !== null)
        compare(findChild(findChild(page, "documentCard_73"), "expiryBadge").text, "Vencido")
        tryVerify(() => findChild(page, "documentCard_72") !== null)
        compare(findChild(findChild(page, "documentCard_72"), "expiryBadge").text, "1d")
        compare(findChild(page, "countText").text, "5 documentos")
    }

    function test_accidentsCards() {
        const page = open(accidentsComponent, accidents)
        tryVerify(() => findChild(page, "accidentCard_93") !== null)
        compare(findChild(findChild(page, "accidentCard_93"), "accidentTitle").text, "Sem local")
        verify(!findChild(findChild(page, "accidentCard_93"), "accidentDriver").visible)
        verify(findChild(findChild(page, "accidentCard_91"), "reportChip").visible)
    }

    function test_scoringInTheServersOrder() {
        const page = open(scoringComponent, scoring)
        tryVerify(() => findChild(page, "scoreCard_6") !== null)
        compare(findChild(page, "countText").text, "4 motoristas")
        compare(findChild(findChild(page, "scoreCard_9"), "tierChip").text, "RUIM")
    }
}
