/*
 * Tests the fines page in two layers. Table-driven rows cover the pure helpers: FineForm's amount
 * reading, its probable-trip lookup and FinesPageState::cardOf. Behavioural tests run the page
 * state over a FixtureStore whose server answers from a fixture and records every request. Page
 * starts the store as admin, attaches it and waits for the first list load, so each of those tests
 * begins with exactly one page query recorded. POST answers are set with fx.answer before a task
 * runs, and runTask reports whether that task succeeded.
 */
#include "features/fines/fine_form.h"
#include "features/fines/fines_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The list GETs and the fine POSTs both use this path, and the pay route extends it with the fine
// id.
const QString kPath = QStringLiteral("/api/fines");

// driverId is derived from the id, so trip(2, ...) gets driver 20. An invalid start or end is left
// unset, which is how rows build open trips or trips without a start.
Trip trip(int id, const QString& plate, const char* driver, const QDateTime& start, const QDateTime& end = {})
{
    Trip::Data d;
    d.id = id;
    d.plate = plate;
    d.driver = QString::fromUtf8(driver);
    d.driverId = id * 10;
    if (start.isValid())
        d.startedAt = start;
    if (end.isValid())
        d.finishedAt = end;
    return Trip(std::move(d));
}

// Every moment falls in one fixed month, so rows vary only the day and hour. The minute defaults
// to 0, which makes at(11, 0) the midnight that opens day 11.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// The page state over a real store answering from tests/fixtures/fines.json.
struct Page
{
    FixtureStore fx{QStringLiteral("fines.json")};
    FinesPageState state;

    // The spy exists before setStore so that the first load's signal is watched. The wait result
    // is not checked here; filtersGoToTheServer confirms the load through queries().
    Page()
    {
        fx.start(UserRole::admin);
        QSignalSpy loaded(state.fines(), &PagedListModel::loadFinished);
        state.setStore(fx.store());
        loaded.wait(5000);
    }
    FineForm& form() { return *state.form(); }
    // The store also fetches fines on its own without a page item, so filtering on that item
    // leaves only the page's paged requests.
    QStringList queries()
    {
        QStringList out;
        for (const RecordedRequest& r : fx.server().requests("GET", kPath)) {
            if (QUrlQuery(r.query).hasQueryItem(QStringLiteral("page"))) // the page's, not the store's own load
                out << r.query;
        }
        return out;
    }
    // The status is read fully decoded from the newest page query, so it can be compared with
    // plain text.
    QString lastStatusSent()
    {
        return QUrlQuery(queries().last()).queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    }
    QStringList titles()
    {
        QStringList out;
        for (const FineRecord& f : state.fineModel().records())
            out << f.infraction();
        return out;
    }
    // Unlike the constructor, this fails the calling test when no load finishes within five
    // seconds.
    void waitForLoad()
    {
        QSignalSpy loaded(state.fines(), &PagedListModel::loadFinished);
        QVERIFY(loaded.wait(5000));
    }
};

// This turns a JSON body into the QVariant form that fx.answer takes.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

} // namespace

class TestFinesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A value of -1 marks rows with no amount, and empty text is valid yet yields none. A point
    // followed by three digits must read as thousands ("1.500" gives 1500), while two digits read
    // as decimals ("150.75").
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value"); // -1: no amount
        QTest::newRow("decimal comma") << "150,75" << true << 150.75;
        QTest::newRow("decimal point") << "150.75" << true << 150.75;
        QTest::newRow("thousands and comma") << "1.234,56" << true << 1234.56;
        QTest::newRow("thousands alone") << "1.500" << true << 1500.0;
        QTest::newRow("blanks around") << "  88 " << true << 88.0;
        QTest::newRow("empty") << "" << true << -1.0;
        QTest::newRow("words") << "cento e vinte" << false << -1.0;
        QTest::newRow("two commas") << "1,2,3" << false << -1.0;
        QTest::newRow("sign") << "-5" << false << -1.0;
        // Thousands groups must have three digits, so "12.34,5" is refused.
        QTest::newRow("misplaced thousands") << "12.34,5" << false << -1.0;
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const FineForm::AmountReading reading = FineForm::readAmount(text);
        QCOMPARE(reading.valid, valid);
        // value_or(-1) lets an absent amount match the -1 rows.
        QCOMPARE(reading.value.value_or(-1.0), value);
    }

    // Every row looks for plate ABC1D23 on day 11, and a trip counts when its span overlaps that
    // day with both midnights excluded. A trip from 22:00 on day 10 to 02:00 on day 11 matches,
    // while one ending exactly at 00:00 on day 11 does not. An open trip counts only if it started
    // on the day itself.
    void probableTrip_data()
    {
        QTest::addColumn<QList<Trip>>("trips");
        QTest::addColumn<int>("expected"); // trip id, 0 for none
        const QString plate = QStringLiteral("ABC1D23");
        QTest::newRow("across the previous midnight") << QList<Trip>{trip(1, plate, "Ana", at(10, 22), at(11, 2))} << 1;
        QTest::newRow("ended exactly at midnight") << QList<Trip>{trip(1, plate, "Ana", at(10, 20), at(11, 0))} << 0;
        QTest::newRow("started exactly at the next midnight") << QList<Trip>{trip(1, plate, "Ana", at(12, 0), at(12, 3))} << 0;
        QTest::newRow("open, started on the day") << QList<Trip>{trip(1, plate, "Ana", at(11, 10))} << 1;
        QTest::newRow("open, started the day before") << QList<Trip>{trip(1, plate, "Ana", at(10, 10))} << 0;
        QTest::newRow("another vehicle") << QList<Trip>{trip(1, QStringLiteral("QRT4E56"), "Ana", at(11, 10), at(11, 12))} << 0;
        // The first match in list order wins, not the earliest: trip 2 starts later than trip 1
        // yet is returned.
        QTest::newRow("two matches: the first listed")
            << QList<Trip>{trip(2, plate, "Bruno", at(11, 14), at(11, 15)), trip(1, plate, "Ana", at(11, 8), at(11, 9))} << 2;
        QTest::newRow("without a start") << QList<Trip>{trip(1, plate, "Ana", QDateTime())} << 0;
    }
    void probableTrip()
    {
        QFETCH(QList<Trip>, trips);
        QFETCH(int, expected);
        const std::optional<Trip> found = FineForm::probableTrip(trips, QStringLiteral("ABC1D23"), QDate(2026, 12, 11));
        // A match without an id would show -1, which keeps it apart from the 0 used for no match.
        QCOMPARE(found ? found->id().value_or(-1) : 0, expected);
    }

    // The rows fix how a card is built. The amount is shown with two decimals after a point (88
    // gives "R$ 88.00"), and the date as day/month/year. Without a driver the vehicle line is just
    // the plate, with no separator. A null location becomes an empty string. A paid fine gets the
    // Ok level, the check icon and no mark-paid action.
    void cardOf_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("open, with driver and place")
            << QByteArray(R"({"id":31,"vehicle":{"plate":"ABC1D23"},"driver":{"name":"Joao"},"fineDate":"2026-03-05","amount":195.2,)"
                          R"("infraction":"Avanco de sinal","location":"Av. Brasil","paid":false})")
            << QVariantMap{{u"key"_s, u"31"_s}, {u"title"_s, u"Avanco de sinal"_s}, {u"vehicleLine"_s, u"ABC1D23 \u2022 Joao"_s},
                           {u"location"_s, u"Av. Brasil"_s}, {u"amount"_s, u"R$ 195.20"_s}, {u"date"_s, u"05/03/2026"_s}, {u"paid"_s, false},
                           {u"level"_s, int(BadgeLevel::Danger)}, {u"icon"_s, u"warning"_s}, {u"statusText"_s, u"Em aberto"_s},
                           {u"canMarkPaid"_s, true}};
        QTest::newRow("paid, no driver, no place")
            << QByteArray(R"({"id":33,"vehicle":{"plate":"MNO7P89"},"fineDate":"2025-11-20","amount":88,)"
                          R"("infraction":"Estacionamento","location":null,"paid":true})")
            << QVariantMap{{u"key"_s, u"33"_s}, {u"title"_s, u"Estacionamento"_s}, {u"vehicleLine"_s, u"MNO7P89"_s}, {u"location"_s, u""_s},
                           {u"amount"_s, u"R$ 88.00"_s}, {u"date"_s, u"20/11/2025"_s}, {u"paid"_s, true}, {u"level"_s, int(BadgeLevel::Ok)},
                           {u"icon"_s, u"check_circle"_s}, {u"statusText"_s, u"Paga"_s}, {u"canMarkPaid"_s, false}};
    }
    void cardOf()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, expected);
        // QVariantMap equality needs exactly these keys, so an extra or missing key in the card
        // fails the row.
        QCOMPARE(FinesPageState::cardOf(FineRecord::fromJson(Json::parse(json.constData()))), expected);
    }

    // The filter travels to the server as the status query item. The default is open fines, sent
    // as OPEN, and the count text shows three fines after that first load.
    void filtersGoToTheServer()
    {
        Page page;
        QCOMPARE(page.queries().size(), 1);
        QCOMPARE(page.lastStatusSent(), QStringLiteral("OPEN"));
        QCOMPARE(page.state.status()->countText(), QStringLiteral("3 multas"));

        page.state.setPaidFilter(FinesPageState::PaidFines);
        page.waitForLoad();
        QCOMPARE(page.lastStatusSent(), QStringLiteral("PAID"));

        // All fines drops the status item entirely rather than sending it empty.
        page.state.setPaidFilter(FinesPageState::AllFines);
        page.waitForLoad();
        QVERIFY(!QUrlQuery(page.queries().last()).hasQueryItem(QStringLiteral("status")));
    }

    // The form starts on the first plate, in the fixture's vehicle order, and shows no driver
    // until the chosen plate and date match a trip.
    void dialogNamesTheProbableDriverAndSavesTheFine()
    {
        Page page;
        page.state.openNew();
        FineForm& form = page.form();
        QVERIFY(form.isOpen());
        QCOMPARE(form.plateLabels(), (QStringList{u"ABC1D23"_s, u"QRT4E56"_s, u"MNO7P89"_s}));
        QCOMPARE(form.plateIndex(), 0);
        QCOMPARE(form.fineDate()->date(), QDate(2026, 12, 15));
        QVERIFY(form.probableDriverText().isEmpty());
        QVERIFY(!form.canSave());

        // Picking day 11 finds the trip for plate 0 and names its driver. Switching to plate 1
        // clears the text, so the lookup reruns for every plate and date change.
        QVERIFY(form.fineDate()->pick(QDate(2026, 12, 11)));
        QCOMPARE(form.probableDriverText(), QStringLiteral("Motorista provavel: Joao Carlos Souza"));
        form.setPlateIndex(1);
        QVERIFY(form.probableDriverText().isEmpty());
        form.setPlateIndex(0);

        // The blanks around the infraction are trimmed before sending, as the POST body checked
        // below shows.
        form.setInfraction(QStringLiteral("  Avanco de sinal  "));
        form.setAmount(QStringLiteral("abc"));
        QCOMPARE(form.amountError(), QStringLiteral("Valor invalido"));
        QVERIFY(!form.canSave());
        // An invalid amount blocks the task before any request is made.
        QVERIFY(!runTask(page.state.saveTask()));
        QCOMPARE(page.fx.server().requests("POST", kPath).size(), 0);

        form.setAmount(QStringLiteral("150,75"));
        QVERIFY(form.canSave());
        // The server answers 201 with the created fine. Its id, 40, must then head the store's
        // fine list.
        page.fx.answer(u"POST"_s, kPath, 201,
                       jsonValue(R"({"id":40,"vehicle":{"plate":"ABC1D23"},"driver":{"id":5,"name":"Joao Carlos Souza"},"fineDate":"2026-12-11",)"
                                 R"("amount":150.75,"infraction":"Avanco de sinal","location":null,"paid":false})"));
        QSignalSpy messages(&page.state, &FinesPageState::message);
        QVERIFY(runTask(page.state.saveTask()));
        QVERIFY(!form.isOpen());
        const Json sent = Json::parse(page.fx.server().requests("POST", kPath).first().body.constData());
        // vehicleId comes from the chosen plate and driverId from the probable trip's driver.
        // "150,75" goes out as the number 150.75, the infraction is trimmed, and location is null
        // because none was typed.
        QCOMPARE(QByteArray::fromStdString(sent.dump()),
                 QByteArray(R"({"vehicleId":1,"driverId":5,"fineDate":"2026-12-11","amount":150.75,)"
                            R"("infraction":"Avanco de sinal","location":null})"));
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Multa registrada para Joao Carlos Souza"));
        QCOMPARE(page.fx.store()->fines().first().id(), std::optional<int>(40));
        // A successful save triggers a second page query.
        page.waitForLoad(); // the list is asked again
        QCOMPARE(page.queries().size(), 2);
    }

    // On a 422 the dialog stays open and saving is cleared. The server's message follows the "Erro
    // ao salvar: " prefix, and every typed field is kept for another try.
    void failedSaveKeepsTheDialog()
    {
        Page page;
        page.state.openNew();
        page.form().setInfraction(QStringLiteral("Excesso de velocidade"));
        page.form().setAmount(QStringLiteral("130,16"));
        page.form().setLocation(QStringLiteral("BR-356"));
        page.fx.answer(u"POST"_s, kPath, 422, QVariantMap{{u"message"_s, u"Data da multa no futuro"_s}});
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.form().isOpen());
        QVERIFY(!page.form().saving());
        QCOMPARE(page.form().errorText(), QStringLiteral("Erro ao salvar: Data da multa no futuro"));
        QCOMPARE(page.form().infraction(), QStringLiteral("Excesso de velocidade"));
        QCOMPARE(page.form().amount(), QStringLiteral("130,16"));
        QCOMPARE(page.form().location(), QStringLiteral("BR-356"));
    }

    void withoutVehiclesNothingIsSent()
    {
        FixtureStore fx(QStringLiteral("fines.json"));
        // The empty vehicles route overrides the fixture, leaving the form with no plate and index
        // -1. The form then refuses to save even though the infraction and amount are valid.
        fx.setRoutes({{QStringLiteral("GET /api/vehicles"), QVariantList{}}});
        fx.start(UserRole::admin);
        FinesPageState state;
        state.setStore(fx.store());
        state.openNew();
        QVERIFY(state.form()->plateLabels().isEmpty());
        QCOMPARE(state.form()->plateIndex(), -1);
        state.form()->setInfraction(QStringLiteral("Avanco de sinal"));
        state.form()->setAmount(QStringLiteral("10"));
        QVERIFY(!state.form()->canSave());
        QVERIFY(!runTask(state.saveTask()));
        QCOMPARE(fx.server().requests("POST", kPath).size(), 0);
    }

    // listRequests counts the page queries expected afterwards: a successful payment reloads the
    // list (2), a refused one does not (1).
    void markPaid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("listRequests");
        QTest::newRow("marked") << 200 << "Multa marcada como paga" << 2;
        QTest::newRow("refused") << 500 << "Erro ao marcar como paga: Falha no servidor" << 1;
    }
    void markPaid()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, listRequests);
        Page page;
        const QString payPath = QStringLiteral("/api/fines/31/pay");
        page.fx.answer(u"POST"_s, payPath, status,
                       status == 200 ? jsonValue(R"({"id":31,"vehicle":{"plate":"ABC1D23"},"amount":195.23,"paid":true})")
                                     : QVariant(QVariantMap{{u"message"_s, u"Falha no servidor"_s}}));
        QSignalSpy messages(&page.state, &FinesPageState::message);
        QSignalSpy loaded(page.state.fines(), &PagedListModel::loadFinished);
        // The task result follows the answer status. Either way exactly one pay POST and one
        // message occur, and the fine's busy flag is cleared afterwards.
        QCOMPARE(runTask(page.state.markPaidTask(QStringLiteral("31"))), status == 200);
        QCOMPARE(page.fx.server().requests("POST", payPath).size(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QVERIFY(!page.state.isBusy(QStringLiteral("31")));
        // The wait is only needed when a reload is expected; otherwise the count must stay at the
        // initial load.
        if (listRequests > 1)
            QVERIFY(loaded.wait(5000));
        QCOMPARE(page.queries().size(), listRequests);
        // A paid fine has nothing to mark.
        QVERIFY(!runTask(page.state.markPaidTask(QStringLiteral("33"))));
    }
};

QTEST_MAIN(TestFinesPage)
#include "tst_fines_page.moc"
