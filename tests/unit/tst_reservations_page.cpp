/*
 * Exercises the reservations page state and its form against a scripted HTTP fixture. Pure helpers
 * for status badges, allowed actions, card texts and time parsing are checked with data rows. Page
 * then loads the list as a driver or an administrator and drives the form and the approve and
 * cancel tasks. Each scenario checks both what the state shows and which requests reached the
 * fixture server, so a zero request count proves a refusal made locally. The save scenarios call
 * fillValid first to reach a form that can be sent.
 */
#include "features/reservations/reservation_form.h"
#include "features/reservations/reservations_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Collection path, used both to script answers and to inspect or count the requests the fixture
// server received.
const QString kPath = u"/api/v1/reservations"_s;

// Parses JSON text into the QVariant shape that fx.answer accepts as a response body.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// Builds a Reservation from literal JSON, so card tests can leave fields out and check the
// fallbacks.
Reservation reservation(const char* json)
{
    return Reservation::fromJson(Json::parse(json));
}

// The page over tests/fixtures/reservations.json, as a driver (id 5) or as an administrator.
struct Page
{
    // Each Page owns its own fixture server and store, seeded from the reservations fixture file.
    FixtureStore fx{u"reservations.json"_s};
    ReservationsPageState state;

    // The spy is created before setStore so the loadFinished of the first load cannot be missed.
    // Driver mode and id are set before the store, so that load already carries driverId=5, which
    // driverSeesHisOwnAndRequests later reads back.
    explicit Page(bool driver)
    {
        fx.start(driver ? UserRole::driver : UserRole::admin);
        QSignalSpy loaded(state.reservations(), &PagedListModel::loadFinished);
        if (driver) {
            state.setDriverMode(true);
            state.setDriverId(5);
        }
        state.setStore(fx.store());
        loaded.wait(5000);
    }
    ReservationForm& form() { return *state.form(); }
    // Parses the query string of the most recent GET to the collection path; it relies on at least
    // one such request, which the constructor's load provides.
    QUrlQuery lastQuery() { return QUrlQuery(fx.server().requests("GET", kPath).last().query); }
    // Opens a new request with every field valid: the reason has stray spaces, vehicle index 1 is
    // the second offered vehicle (QRT4E56, sent as vehicleId 2), and the two times use two
    // accepted shapes, 8:00 and 12h30, on the same day.
    void fillValid()
    {
        state.openNew();
        form().setReason(u"  Visita a Escola Rural "_s);
        form().setVehicleIndex(1);
        form().startDate()->pick(QDate(2026, 12, 18));
        form().setStartTime(u"8:00"_s);
        form().endDate()->pick(QDate(2026, 12, 18));
        form().setEndTime(u"12h30"_s);
    }
};

} // namespace

class TestReservationsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Any status outside the four known ones is shown verbatim with a warning badge, and an empty
    // status reads as pending.
    void statusLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("level");
        QTest::newRow("approved") << "APPROVED" << "Aprovada" << int(BadgeLevel::Ok);
        QTest::newRow("cancelled") << "CANCELLED" << "Cancelada" << int(BadgeLevel::Danger);
        QTest::newRow("in use") << "IN_USE" << "Em uso" << int(BadgeLevel::Info);
        QTest::newRow("pending") << "PENDING" << "Pendente" << int(BadgeLevel::Warning);
        QTest::newRow("absent") << "" << "Pendente" << int(BadgeLevel::Warning);
        QTest::newRow("other text") << "REJECTED" << "REJECTED" << int(BadgeLevel::Warning);
    }
    void statusLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(int, level);
        QCOMPARE(ReservationsPageState::statusLabel(status), label);
        QCOMPARE(ReservationsPageState::statusLevel(status), level);
    }

    // Admins approve only pending reservations and cancel pending or approved ones. Drivers never
    // approve and may cancel only their own pending reservation, matched by owner id against
    // driver 5.
    void actionsBySide_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("driverMode");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("admin, pending") << "PENDING" << 5 << false << true << true;
        QTest::newRow("admin, approved") << "APPROVED" << 5 << false << false << true;
        QTest::newRow("admin, cancelled") << "CANCELLED" << 5 << false << false << false;
        QTest::newRow("driver, his pending") << "PENDING" << 5 << true << false << true;
        QTest::newRow("driver, his approved") << "APPROVED" << 5 << true << false << false;
        QTest::newRow("driver, another's pending") << "PENDING" << 6 << true << false << false;
    }
    void actionsBySide()
    {
        QFETCH(QString, status);
        QFETCH(int, owner);
        QFETCH(bool, driverMode);
        QFETCH(bool, approve);
        QFETCH(bool, cancel);
        const Reservation r(Reservation::Data{.id = 9, .title = u"T"_s, .status = status, .driverId = owner});
        QCOMPARE(ReservationsPageState::canApprove(r, driverMode), approve);
        // canCancel receives the signed-in driver id only in driver mode; the admin rows pass no
        // id.
        QCOMPARE(ReservationsPageState::canCancel(r, driverMode, driverMode ? std::optional<int>(5) : std::nullopt), cancel);
    }

    // Without a title the card falls back to "Reserva #" plus the id. The vehicle line joins plate
    // and model with an em dash. The period prints both ends as dd/MM/yyyy HH:mm joined by an
    // arrow, so 2026-12-12T09:00:00 becomes 12/12/2026 09:00.
    void cardTexts()
    {
        const QVariantMap untitled = ReservationsPageState::cardOf(
            reservation(R"({"id":53,"status":"CANCELLED","vehicle":{"plate":"ABC1D23","model":"Strada"},)"
                        R"("driver":{"id":5,"name":"Joao"},"startDatetime":"2026-12-12T09:00:00","endDatetime":"2026-12-12T11:05:00"})"),
            false, std::nullopt);
        QCOMPARE(untitled.value(u"title"_s).toString(), u"Reserva #53"_s);
        QCOMPARE(untitled.value(u"vehicleLine"_s).toString(), u"ABC1D23 \u2014 Strada"_s);
        QCOMPARE(untitled.value(u"driver"_s).toString(), u"Joao"_s);
        QCOMPARE(untitled.value(u"period"_s).toString(), u"12/12/2026 09:00 \u2192 12/12/2026 11:05"_s);
        // With no vehicle object the line reads N/A, and the unknown status REJECTED passes
        // through as its own text.
        const QVariantMap withoutVehicle =
            ReservationsPageState::cardOf(reservation(R"({"id":54,"title":"Reuniao","status":"REJECTED"})"), true, 5);
        QCOMPARE(withoutVehicle.value(u"vehicleLine"_s).toString(), u"N/A"_s);
        QCOMPARE(withoutVehicle.value(u"driver"_s).toString(), QString()); // the driver knows it is his
        QCOMPARE(withoutVehicle.value(u"statusText"_s).toString(), u"REJECTED"_s);
    }

    // Accepts hh:mm, h:mm, bare hours, an h separator and four compact digits; hour 24, minute 60
    // and words give no time.
    void readTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("hh:mm") << "08:30" << QTime(8, 30);
        QTest::newRow("h:mm") << "8:05" << QTime(8, 5);
        QTest::newRow("hours alone") << "14" << QTime(14, 0);
        QTest::newRow("8h30") << "8h30" << QTime(8, 30);
        QTest::newRow("compact") << "0830" << QTime(8, 30);
        QTest::newRow("hour 24") << "24:00" << QTime();
        QTest::newRow("minute 60") << "10:60" << QTime();
        QTest::newRow("words") << "meio-dia" << QTime();
    }
    void readTime()
    {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        // value_or turns a rejected text into an invalid QTime, so the rejected rows compare
        // against QTime().
        QCOMPARE(ReservationForm::readTime(text).value_or(QTime()), expected);
    }

    // Every row keeps fillValid's start of 2026-12-18 08:00 and moves only the end. The end must
    // be strictly later, so 08:00 fails and 08:01 passes. 2027-01-18 08:01 lies past the 30-day
    // limit.
    void periodIsCheckedBeforeSending_data()
    {
        QTest::addColumn<QDate>("endDay");
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<QString>("error");
        QTest::newRow("end before start") << QDate(2026, 12, 18) << "07:59" << "O fim deve ser depois do inicio";
        QTest::newRow("end equal to start") << QDate(2026, 12, 18) << "08:00" << "O fim deve ser depois do inicio";
        QTest::newRow("end on an earlier day") << QDate(2026, 12, 17) << "23:00" << "O fim deve ser depois do inicio";
        QTest::newRow("longer than 30 days") << QDate(2027, 1, 18) << "08:01" << "A reserva pode durar no maximo 30 dias";
        QTest::newRow("one minute later") << QDate(2026, 12, 18) << "08:01" << "";
    }
    void periodIsCheckedBeforeSending()
    {
        QFETCH(QDate, endDay);
        QFETCH(QString, endTime);
        QFETCH(QString, error);
        Page page(true);
        page.fillValid();
        // The pick must succeed, otherwise the row would be checking fillValid's end day instead
        // of its own.
        QVERIFY(page.form().endDate()->pick(endDay));
        page.form().setEndTime(endTime);
        QCOMPARE(page.form().periodError(), error);
        QCOMPARE(page.form().canSave(), error.isEmpty());
        // An invalid period must fail the save task locally, with no POST reaching the server.
        if (!error.isEmpty()) {
            QVERIFY(!runTask(page.state.saveTask()));
            QCOMPARE(page.fx.server().requests("POST", kPath).size(), 0);
        }
    }

    // As driver 5 the list is filtered by driverId and an empty hint is offered. A successful
    // request sends the trimmed reason, the vehicle, the driver and both ends as ISO local times.
    // It then closes the form, reports "Reserva solicitada" and reloads the list.
    void driverSeesHisOwnAndRequests()
    {
        Page page(true);
        QCOMPARE(page.lastQuery().queryItemValue(u"driverId"_s), u"5"_s);
        QVERIFY(page.state.driverMode());
        QVERIFY(!page.state.emptyHint().isEmpty());

        page.fillValid();
        // Only active vehicles are offered.
        QCOMPARE(page.form().vehicleLabels(), (QStringList{u"ABC1D23 \u2014 Strada"_s, u"QRT4E56 \u2014 Master"_s}));
        QVERIFY(page.form().canSave());
        // The 201 reply is scripted before saving so that the POST finds it.
        page.fx.answer(u"POST"_s, kPath, 201,
                       jsonValue(R"({"id":60,"title":"Visita a Escola Rural","status":"PENDING","vehicle":{"id":2,"plate":"QRT4E56"},)"
                                 R"("driver":{"id":5,"name":"Joao"},"startDatetime":"2026-12-18T08:00:00","endDatetime":"2026-12-18T12:30:00"})"));
        QSignalSpy messages(&page.state, &ReservationsPageState::message);
        // Both spies are attached before the save, so the message and the reload it triggers are
        // caught.
        QSignalSpy loaded(page.state.reservations(), &PagedListModel::loadFinished);
        QVERIFY(runTask(page.state.saveTask()));
        QCOMPARE(page.fx.server().requests("POST", kPath).first().body,
                 QByteArray(R"({"title":"Visita a Escola Rural","vehicleId":2,"driverId":5,)"
                            R"("startDatetime":"2026-12-18T08:00:00","endDatetime":"2026-12-18T12:30:00"})"));
        QVERIFY(!page.form().isOpen());
        QCOMPARE(messages.first().first().toString(), u"Reserva solicitada"_s);
        QVERIFY(loaded.wait(5000));
    }

    // A 409 is shown inside the form as "Erro ao salvar: " plus the server message. Every field
    // keeps the text as typed, including the untrimmed reason and 12h30, so the request can be
    // corrected and sent again.
    void refusedRequestKeepsTheDialog()
    {
        Page page(true);
        page.fillValid();
        page.fx.answer(u"POST"_s, kPath, 409, QVariantMap{{u"message"_s, u"Veiculo ja reservado neste periodo"_s}});
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.form().isOpen());
        QCOMPARE(page.form().errorText(), u"Erro ao salvar: Veiculo ja reservado neste periodo"_s);
        QCOMPARE(page.form().reason(), u"  Visita a Escola Rural "_s);
        QCOMPARE(page.form().vehicleIndex(), 1);
        QCOMPARE(page.form().endTime(), u"12h30"_s);
    }

    // Admins get an unfiltered list, no empty hint and no new-request form. The cancelled filter
    // asks for both CANCELLED and REJECTED.
    void administratorsFilterAndApprove()
    {
        Page page(false);
        QVERIFY(!page.lastQuery().hasQueryItem(u"driverId"_s));
        QVERIFY(page.state.emptyHint().isEmpty());
        page.state.openNew(); // no requests from the administrators' tab
        QVERIFY(!page.form().isOpen());

        QSignalSpy loaded(page.state.reservations(), &PagedListModel::loadFinished);
        page.state.setStatusFilter(ReservationsPageState::CancelledReservations);
        QVERIFY(loaded.wait(5000));
        // FullyDecoded turns a percent-encoded comma back into ',' before the comparison.
        QCOMPARE(page.lastQuery().queryItemValue(u"status"_s, QUrl::FullyDecoded), u"CANCELLED,REJECTED"_s);

        // Answers are scripted per reservation id. Reservation 52 also has an approve answer, so
        // the zero request count below shows the state refused on its own rather than for lack of
        // a reply.
        page.fx.answer(u"POST"_s, u"/api/v1/reservations/51/approve"_s, 200, jsonValue(R"({"id":51,"status":"APPROVED"})"));
        page.fx.answer(u"POST"_s, u"/api/v1/reservations/52/approve"_s, 200, jsonValue(R"({"id":52,"status":"APPROVED"})"));
        page.fx.answer(u"POST"_s, u"/api/v1/reservations/52/cancel"_s, 409, QVariantMap{{u"message"_s, u"Ja iniciada"_s}});
        QSignalSpy messages(&page.state, &ReservationsPageState::message);
        QVERIFY(runTask(page.state.approveTask(u"51"_s)));
        QCOMPARE(messages.last().first().toString(), u"Reserva aprovada"_s);
        // An approved reservation is not approved again; a refused cancel is said.
        QVERIFY(!runTask(page.state.approveTask(u"52"_s)));
        QCOMPARE(page.fx.server().requests("POST", u"/api/v1/reservations/52/approve"_s).size(), 0);
        // A refused cancel is reported with the server message, and the busy flag for that id is
        // cleared afterwards.
        QVERIFY(!runTask(page.state.cancelTask(u"52"_s)));
        QCOMPARE(messages.last().first().toString(), u"Erro ao cancelar: Ja iniciada"_s);
        QVERIFY(!page.state.isBusy(u"52"_s));
    }
};

QTEST_MAIN(TestReservationsPage)
#include "tst_reservations_page.moc"
