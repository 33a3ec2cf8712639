// The compliance registers against a real veloma-server with the demo data: a fine recorded through
// its dialog carries the driver of the vehicle on that day and is then marked paid; a document lands
// in its expiry group; an accident recorded at a past moment names who was driving then; a driver's
// reservation is approved by the administrator and an overlapping request is refused.

#include "e2e_client.h"
#include "features/accidents/accident_form.h"
#include "features/accidents/accidents_page_state.h"
#include "features/documents/document_form.h"
#include "features/documents/documents_page_state.h"
#include "features/fines/fine_form.h"
#include "features/fines/fines_page_state.h"
#include "features/reservations/reservation_form.h"
#include "features/reservations/reservations_page_state.h"
#include "scripted_server.h"
#include "server_process.h"
#include "shared/widgets/badge_level.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates the spy only when called, so it catches a loadFinished emitted while it waits (the wait
// runs the event loop), not one that came earlier; it gives false when none arrives within 10
// seconds.
bool waitForLoad(PagedListModel* model)
{
    QSignalSpy loaded(model, &PagedListModel::loadFinished);
    return loaded.wait(10000);
}

// A finished trip of the demo data that lies wholly in the past, on an active vehicle, and is the
// only trip of its vehicle that day (so that "the driver that day" names one person).
std::optional<Trip> lonelyFinishedTrip(const AppStore& store)
{
    // Skips a trip with no start or finish, no driver, a finish later than now, or a start and
    // finish on different dates.
    for (const Trip& t : store.trips()) {
        if (!t.startedAt() || !t.finishedAt() || t.driver().isEmpty() || *t.finishedAt() > QDateTime::currentDateTime()
            || t.startedAt()->date() != t.finishedAt()->date())
            continue;
        // Finds the trip's vehicle by plate; a plate with no vehicle, or an inactive vehicle,
        // rules the trip out.
        const auto vehicle = std::find_if(store.vehicles().begin(), store.vehicles().end(),
                                          [&](const Vehicle& v) { return v.plate() == t.plate(); });
        if (vehicle == store.vehicles().end() || !vehicle->isActive())
            continue;
        // Counts the trips of that plate that started on the same date, the trip itself included,
        // so 1 means it is alone; with a second trip that day the count is 2 and the trip is
        // skipped. Trips with no start time are not counted.
        int sameDay = 0;
        for (const Trip& other : store.trips()) {
            if (other.plate() == t.plate() && other.startedAt() && other.startedAt()->date() == t.startedAt()->date())
                ++sameDay;
        }
        if (sameDay == 1)
            return t;
    }
    // With no fitting trip the callers' QVERIFY on has_value fails the test before anything
    // dereferences the optional.
    return std::nullopt;
}

} // namespace

class TestE2eCompliance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One server with the default options (demo seed, cheap hashes) serves every test of the class
    // over m_dir; each test signs in with its own documents folder. The tests are skipped when the
    // binary is not executable, and lastError is shown when the server does not come up.
    void initTestCase()
    {
        m_server = std::make_unique<ServerProcess>(ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN)), m_dir.path());
        if (!m_server->binaryExists())
            QSKIP("veloma-server is not built");
        QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    }

    void fineFindsTheDriverAndIsPaid()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        const std::optional<Trip> trip = lonelyFinishedTrip(admin.store());
        QVERIFY(trip.has_value());

        FinesPageState page;
        page.setStore(&admin.store());
        QVERIFY(waitForLoad(page.fines()));
        page.openNew();
        FineForm& form = *page.form();
        // indexOf gives -1 when the plate is not among the labels.
        form.setPlateIndex(int(form.plateLabels().indexOf(trip->plate())));
        // Picking the trip's day lets the form look up who drove that vehicle then; since the trip
        // is the plate's only one that day, the text names exactly its driver.
        QVERIFY(form.fineDate()->pick(trip->startedAt()->date()));
        QCOMPARE(form.probableDriverText(), u"Motorista provavel: "_s + trip->driver());
        form.setInfraction(u"Estacionar em local proibido"_s);
        form.setAmount(u"195,23"_s);
        QVERIFY(runTask(page.saveTask()));
        // Assumes the store puts the newly saved fine first.
        const FineRecord saved = admin.store().fines().first();
        QCOMPARE(saved.driverName().value_or(QString()), trip->driver());
        // The amount typed with a decimal comma, "195,23", comes back as 195.23.
        QCOMPARE(saved.amount(), 195.23);

        // It is listed among the open fines; marked paid, it leaves them.
        QVERIFY(waitForLoad(page.fines()));
        // The model's records are keyed by the fine's id as text.
        const QString key = QString::number(*saved.id());
        QVERIFY(page.fineModel().records().indexOfKey(key) >= 0);
        // Marking it paid reloads the list, hence the wait before checking that the open-fines
        // view no longer holds it.
        QVERIFY(runTask(page.markPaidTask(key)));
        QVERIFY(waitForLoad(page.fines()));
        QCOMPARE(page.fineModel().records().indexOfKey(key), -1);
        // Switching to the paid filter reloads again, and only then does the fine show up.
        page.setPaidFilter(FinesPageState::PaidFines);
        QVERIFY(waitForLoad(page.fines()));
        QVERIFY(page.fineModel().records().indexOfKey(key) >= 0);
    }

    void documentLandsInItsExpiryGroup()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        DocumentsPageState page;
        page.setStore(&admin.store());
        page.openNew();
        page.form()->setTypeIndex(1); // "Seguro"
        page.form()->setObservation(u"Apolice E2E"_s);
        QVERIFY(page.form()->expiryDate()->pick(QDate::currentDate().addDays(10)));
        QVERIFY(runTask(page.saveTask()));
        // Assumes the new document is the last one in the store.
        const VehicleDocument saved = admin.store().documents().last();
        QCOMPARE(saved.description().value_or(QString()), u"Apolice E2E"_s);
        // The card is computed against today, so an expiry 10 days ahead gives the badge "10d" and
        // the Warning level.
        const QVariantMap card = DocumentsPageState::cardOf(saved, QDate::currentDate());
        QCOMPARE(card.value(u"badge"_s).toString(), u"10d"_s);
        QCOMPARE(card.value(u"level"_s).toInt(), int(BadgeLevel::Warning));
    }

    void accidentAtAPastMomentNamesThatMomentsDriver()
    {
        QTemporaryDir docs;
        E2eClient admin(m_server->baseUrl(), docs.path());
        runTask(admin.signIn(u"ADMIN"_s));
        const std::optional<Trip> trip = lonelyFinishedTrip(admin.store());
        QVERIFY(trip.has_value());
        // Start plus half the trip's length in seconds: a trip from 08:00 to 10:00 lasts 7200 s,
        // and half of that gives 09:00. The trip lies within one date, so the middle does too.
        const QDateTime middle = trip->startedAt()->addSecs(trip->startedAt()->secsTo(*trip->finishedAt()) / 2);

        AccidentsPageState page;
        page.setStore(&admin.store());
        QVERIFY(waitForLoad(page.accidents()));
        page.openNew();
        AccidentForm& form = *page.form();
        int index = -1;
        // Labels begin with the plate and " - "; if several match, the last one wins, and index
        // stays -1 when none does.
        for (int i = 0; i < form.vehicleLabels().size(); ++i) {
            if (form.vehicleLabels().at(i).startsWith(trip->plate() + u" - "_s))
                index = i;
        }
        QVERIFY(index >= 0);
        form.setVehicleIndex(index);
        QVERIFY(form.day()->pick(middle.date()));
        // The time is given as HH:mm, so the seconds of the middle are dropped.
        form.setTime(middle.time().toString(u"HH:mm"_s));
        form.setLocation(u"Cruzamento E2E"_s);
        QSignalSpy messages(&page, &AccidentsPageState::message);
        QVERIFY(runTask(page.saveTask()));
        // The first message of the save names the driver the server found for that moment.
        QCOMPARE(messages.first().first().toString(), u"Acidente registrado; motorista no momento: "_s + trip->driver());
    }

    void reservationIsApprovedAndAnOverlapRefused()
    {
        QTemporaryDir driverDocs, adminDocs;
        E2eClient driver(m_server->baseUrl(), driverDocs.path());
        runTask(driver.signIn(u"DRIVER"_s));
        E2eClient admin(m_server->baseUrl(), adminDocs.path());
        runTask(admin.signIn(u"ADMIN"_s));

        ReservationsPageState mine;
        mine.setDriverMode(true);
        mine.setDriverId(optionalToVariant(driver.user().driverId()));
        mine.setStore(&driver.store());
        QVERIFY(waitForLoad(mine.reservations()));
        // Both requests use this one day.
        const QDate day = QDate::currentDate().addDays(200);
        // Each call opens a fresh form and picks vehicle index 0, so both requests are for the
        // same vehicle; it answers what saveTask answered.
        const auto request = [&](const QString& reason, const QString& from, const QString& to) {
            mine.openNew();
            ReservationForm& form = *mine.form();
            form.setReason(reason);
            form.setVehicleIndex(0);
            form.startDate()->pick(day);
            form.setStartTime(from);
            form.endDate()->pick(day);
            form.setEndTime(to);
            return runTask(mine.saveTask());
        };
        QVERIFY(request(u"Visita E2E"_s, u"08:00"_s, u"12:00"_s));
        QVERIFY(waitForLoad(mine.reservations()));
        // Assumes the driver's new reservation comes first in the reloaded list.
        const Reservation requested = mine.reservationModel().records().at(0);
        QCOMPARE(requested.title(), u"Visita E2E"_s);
        QCOMPARE(requested.status(), u"PENDING"_s);

        ReservationsPageState office;
        office.setStore(&admin.store());
        QVERIFY(waitForLoad(office.reservations()));
        const QString key = QString::number(*requested.id());
        // The administrator's list holds the driver's request under the same id key.
        QVERIFY(office.reservationModel().records().indexOfKey(key) >= 0);
        QVERIFY(runTask(office.approveTask(key)));
        QVERIFY(waitForLoad(office.reservations()));
        // Looks the row up again after the reload, since approving may change the order.
        const qsizetype row = office.reservationModel().records().indexOfKey(key);
        QCOMPARE(office.reservationModel().records().at(row).status(), u"APPROVED"_s);

        // The same vehicle two hours later overlaps: refused, the dialog keeps its entries.
        QVERIFY(!request(u"Outra visita"_s, u"10:00"_s, u"14:00"_s));
        // The refused dialog stays open with the server's message and the reason typed.
        QVERIFY(mine.form()->isOpen());
        QCOMPARE(mine.form()->errorText(), u"Erro ao salvar: Veiculo ja reservado neste periodo"_s);
        QCOMPARE(mine.form()->reason(), u"Outra visita"_s);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(TestE2eCompliance)
#include "tst_e2e_compliance.moc"
