/*
 * Tests the accidents page state against a fixture store and its scripted server. It covers the
 * card texts and badge level built from one accident's JSON and the listing of the server's
 * records. It also covers the new-accident form's time checks, request body, success message and
 * failure handling. Page bundles a fixture started as administrator with a state whose first load
 * has finished.
 */
#include "features/accidents/accident_form.h"
#include "features/accidents/accidents_page_state.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"/api/accidents"_s;

// Turns JSON text into the QVariant form that the fixture's answer() takes.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

struct Page
{
    FixtureStore fx{u"accidents.json"_s};
    AccidentsPageState state;

    Page()
    {
        fx.start(UserRole::admin);
        // The spy exists before setStore, so the load that setStore starts cannot finish unseen.
        QSignalSpy loaded(state.accidents(), &PagedListModel::loadFinished);
        state.setStore(fx.store());
        loaded.wait(5000);
    }
    AccidentForm& form() { return *state.form(); }
};

} // namespace

class TestAccidentsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected"); // title, vehicleLine, driverLine, date, report
        QTest::addColumn<int>("level");
        QTest::newRow("with everything")
            << QByteArray(R"({"id":1,"accidentDate":"2026-12-14T17:40:00","locationDescription":"Av. Brasil","hasVictims":false,)"
                          R"("policeReportNumber":"2026-45","vehicle":{"plate":"ABC1D23"},"driver":{"name":"Joao"}})")
            << QStringList{u"Av. Brasil"_s, u"Veiculo: ABC1D23"_s, u"Motorista: Joao"_s, u"14/12/2026 17:40"_s, u"BO: 2026-45"_s}
            << int(BadgeLevel::Warning);
        // A numeric report number prints as digits, a missing place becomes "Sem local", a missing
        // driver an empty line, and victims raise the level to Danger.
        QTest::newRow("victims, no place, report as a number")
            << QByteArray(R"({"id":2,"accidentDate":"2026-12-03T08:15:00","hasVictims":true,"policeReportNumber":4512,)"
                          R"("vehicle":{"plate":"QRT4E56"}})")
            << QStringList{u"Sem local"_s, u"Veiculo: QRT4E56"_s, QString(), u"03/12/2026 08:15"_s, u"BO: 4512"_s}
            << int(BadgeLevel::Danger);
        // Without a date the date text is "---", and with hasVictims absent the level stays
        // Warning.
        QTest::newRow("neither vehicle nor driver nor date")
            << QByteArray(R"({"id":3,"locationDescription":"Garagem"})")
            << QStringList{u"Garagem"_s, QString(), QString(), u"---"_s, QString()} << int(BadgeLevel::Warning);
    }
    void cardTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QFETCH(int, level);
        // cardOf is static, so cards are checked without a store or server.
        const QVariantMap card = AccidentsPageState::cardOf(Accident::fromJson(Json::parse(json.constData())));
        const QStringList got{card.value(u"title"_s).toString(), card.value(u"vehicleLine"_s).toString(),
                              card.value(u"driverLine"_s).toString(), card.value(u"date"_s).toString(),
                              card.value(u"report"_s).toString()};
        QCOMPARE(got, expected);
        QCOMPARE(card.value(u"level"_s).toInt(), level);
    }

    void listsThePagesOfTheServer()
    {
        Page page;
        // The fixture holds three accidents, reflected in both the count text and the model.
        QCOMPARE(page.state.status()->countText(), u"3 acidentes"_s);
        QCOMPARE(page.state.accidentModel().records().size(), 3);
    }

    void registersAtThePastMomentGiven()
    {
        Page page; // now is 15/12/2026 10:00
        page.state.openNew();
        AccidentForm& form = page.form();
        QCOMPARE(form.vehicleLabels(), (QStringList{u"ABC1D23 - Fiat Strada"_s, u"QRT4E56 - Renault Master"_s}));
        // A new form starts at the fixture's current day and time, which is already allowed for
        // saving.
        QCOMPARE(form.day()->date(), QDate(2026, 12, 15));
        QCOMPARE(form.time(), u"10:00"_s);
        QVERIFY(form.canSave());

        // Later today is the future.
        form.setTime(u"11:30"_s);
        // A later time on the current day is refused with the future message, and saveTask returns
        // false.
        QCOMPARE(form.timeError(), u"O momento nao pode estar no futuro"_s);
        QVERIFY(!runTask(page.state.saveTask()));
        // An hour beyond 23 is a format error, with its own text, and it disables saving.
        form.setTime(u"25:00"_s);
        QCOMPARE(form.timeError(), u"Hora invalida"_s);
        QVERIFY(!form.canSave());

        // pick reports whether the day was accepted; an earlier day makes a late evening time
        // valid.
        QVERIFY(form.day()->pick(QDate(2026, 12, 11)));
        // "23h10" is accepted and sent as 23:10:00, as the body below shows.
        form.setTime(u"23h10"_s);
        form.setVehicleIndex(1);
        form.setLocation(u" Av. Brasil "_s);
        form.setHasVictims(true);
        page.fx.answer(u"POST"_s, kPath, 201,
                       jsonValue(R"({"id":99,"accidentDate":"2026-12-11T23:10:00","locationDescription":"Av. Brasil",)"
                                 R"("hasVictims":true,"vehicle":{"plate":"QRT4E56"},"driver":{"id":6,"name":"Marcia Lopes"}})"));
        QSignalSpy messages(&page.state, &AccidentsPageState::message);
        QSignalSpy loaded(page.state.accidents(), &PagedListModel::loadFinished);
        QVERIFY(runTask(page.state.saveTask()));
        // Empty description and damage are sent as "", the missing report as null, the trimmed
        // location, and the chosen vehicle's id, so index 1 gives vehicleId 2.
        QCOMPARE(page.fx.server().requests("POST", kPath).first().body,
                 QByteArray(R"({"accidentDate":"2026-12-11T23:10:00","locationDescription":"Av. Brasil","description":"",)"
                            R"("vehicleDamage":"","hasVictims":true,"policeReportNumber":null,"vehicleId":2})"));
        // The message names the driver from the server's answer, which the form never had.
        QCOMPARE(messages.first().first().toString(), u"Acidente registrado; motorista no momento: Marcia Lopes"_s);
        // A successful save reloads the list, seen as a further loadFinished.
        QVERIFY(loaded.wait(5000));
    }

    void failedRegistrationKeepsTheDialog()
    {
        Page page;
        page.state.openNew();
        page.form().setDescription(u"Colisao lateral"_s);
        page.form().setReportNumber(u"BO-77"_s);
        // The server's 422 message is shown after "Erro ao salvar: ", and the typed entries stay.
        page.fx.answer(u"POST"_s, kPath, 422, QVariantMap{{u"message"_s, u"Veiculo 2 esta inativo"_s}});
        QVERIFY(!runTask(page.state.saveTask()));
        QVERIFY(page.form().isOpen());
        QCOMPARE(page.form().errorText(), u"Erro ao salvar: Veiculo 2 esta inativo"_s);
        QCOMPARE(page.form().description(), u"Colisao lateral"_s);
        QCOMPARE(page.form().reportNumber(), u"BO-77"_s);
    }

    void withoutActiveVehiclesNothingIsSent()
    {
        FixtureStore fx(u"accidents.json"_s);
        // Set before start, this replaces the vehicles answer with one inactive vehicle, so the
        // form offers nothing.
        fx.setRoutes({{u"GET /api/vehicles"_s, jsonValue(R"([{"id":3,"plate":"MNO7P89","status":"INACTIVE"}])")}});
        fx.start(UserRole::admin);
        AccidentsPageState state;
        state.setStore(fx.store());
        state.openNew();
        QVERIFY(state.form()->vehicleLabels().isEmpty());
        QVERIFY(!state.form()->canSave());
        QVERIFY(!runTask(state.saveTask()));
        // The refusal is client-side: no POST reaches the server.
        QCOMPARE(fx.server().requests("POST", kPath).size(), 0);
    }
};

QTEST_MAIN(TestAccidentsPage)
#include "tst_accidents_page.moc"
