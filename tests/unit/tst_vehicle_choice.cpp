/*
 * Checks the vehicle picker: which vehicles it offers, how it turns typed odometer text into a km
 * value, and how its choice follows a store. The static helpers activeVehicles and parseKm are
 * tested alone through data rows. The store tests build a FixtureStore with a scripted GET
 * /api/vehicles answer, start it as a driver and only then hand its store to a VehicleChoice.
 * After each scripted refresh they wait for vehiclesChanged before reading the choice, because the
 * reload ends later than refresh returns.
 */
#include "shared/widgets/vehicle_choice.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot pair named X_data and X feeds QTest rows into one test function; choosing and
// choiceFollowsTheStore run once each.
class TestVehicleChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void activeVehicles_data();
    void activeVehicles();
    void parseKm_data();
    void parseKm();
    void choosing();
    void choiceFollowsTheStore();
};

void TestVehicleChoice::activeVehicles_data()
{
    // Each row gives a status text and whether one vehicle with that status survives
    // activeVehicles; of these three only "Ativo" does.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("offered");
    QTest::newRow("active") << "Ativo" << true;
    QTest::newRow("under maintenance") << "Revisao" << false;
    QTest::newRow("inactive") << "Inativo" << false;
}

void TestVehicleChoice::activeVehicles()
{
    QFETCH(QString, status);
    QFETCH(bool, offered);
    // A bare Data with only plate and status set is enough, so the decision here rests on status
    // alone.
    Vehicle::Data d;
    d.plate = QStringLiteral("AAA0A00");
    d.status = status;
    // A one-vehicle list gives size 1 when the vehicle is offered and 0 otherwise, e.g. 0 for the
    // "Revisao" row.
    QCOMPARE(VehicleChoice::activeVehicles({Vehicle(d)}).size(), offered ? 1 : 0);
}

void TestVehicleChoice::parseKm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("km"); // -1: refused
    // Only plain digits, with optional blanks around them, are accepted: "48210" and " 48210 "
    // both give 48210 and zero is a valid reading, while a sign, a dot, letters or blanks alone
    // are refused.
    QTest::newRow("whole number") << "48210" << 48210;
    QTest::newRow("blanks around") << " 48210 " << 48210;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("blank") << "   " << -1;
    QTest::newRow("letters") << "12a" << -1;
    QTest::newRow("decimal") << "12.5" << -1;
    QTest::newRow("thousands separator") << "48.210" << -1;
    QTest::newRow("negative") << "-3" << -1;
    // A value past the int range, 99999999999, is refused.
    QTest::newRow("too large") << "99999999999" << -1;
}

void TestVehicleChoice::parseKm()
{
    QFETCH(QString, text);
    QFETCH(int, km);
    // The -1 marker becomes std::nullopt, so refused rows expect an empty optional and accepted
    // rows the exact km.
    QCOMPARE(VehicleChoice::parseKm(text), km < 0 ? std::nullopt : std::optional<int>(km));
}

void TestVehicleChoice::choosing()
{
    // The explicit answer below replaces the fixture's vehicle list, so the test controls exactly
    // three vehicles.
    FixtureStore fx(u"fuel_form.json"_s);
    fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, QJsonDocument::fromJson(R"([
        { "id": 1, "plate": "ABC1D23", "brand": "Fiat", "model": "Strada", "currentKm": 48210, "status": "ACTIVE" },
        { "id": 2, "plate": "GHI7J89", "brand": "Chevrolet", "model": "Onix", "currentKm": 91000, "status": "INACTIVE" },
        { "id": 3, "plate": "DEF4G56", "brand": "Volkswagen", "model": "Gol", "currentKm": 30500, "status": "ACTIVE" }])")
                                                          .toVariant());
    // Started before setStore, so the labels below can be read at once without waiting.
    fx.start(UserRole::driver);
    VehicleChoice choice;
    choice.setStore(fx.store());
    // Labels join plate, brand and model. The INACTIVE Onix is left out, so index 1 is the Gol,
    // not the second JSON entry.
    QCOMPARE(choice.labels(), QStringList({u"ABC1D23 - Fiat Strada"_s, u"DEF4G56 - Volkswagen Gol"_s}));
    // With active vehicles present the first one is chosen at once, and its currentKm fills the km
    // text.
    QCOMPARE(choice.currentIndex(), 0);
    QCOMPARE(choice.kmText(), u"48210"_s);

    // Choosing another row refills the km text from that vehicle's currentKm, 30500.
    choice.setCurrentIndex(1);
    QCOMPARE(choice.plate(), u"DEF4G56"_s);
    QCOMPARE(choice.kmText(), u"30500"_s);
    QCOMPARE(choice.km(), std::optional<int>(30500));
    // km() parses the current text, so it follows the typed 30555 rather than the stored reading.
    choice.setKmText(u"30555"_s);
    QCOMPARE(choice.km(), std::optional<int>(30555));
    // refillKm drops the typed value and restores the chosen vehicle's 30500.
    choice.refillKm();
    QCOMPARE(choice.kmText(), u"30500"_s);

    // An inactive or unknown plate chooses nothing.
    choice.choose(u"GHI7J89"_s);
    QCOMPARE(choice.currentIndex(), -1);
    // Clearing the choice also clears the km text, and vehicle() is empty.
    QCOMPARE(choice.kmText(), QString());
    QVERIFY(!choice.vehicle());
    // Out of range: nothing changes.
    choice.setCurrentIndex(0);
    choice.setCurrentIndex(7);
    QCOMPARE(choice.plate(), u"ABC1D23"_s);
}

void TestVehicleChoice::choiceFollowsTheStore()
{
    // Only id, plate, currentKm and status are scripted; the choice needs nothing else here.
    FixtureStore fx(u"trips.json"_s);
    fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, QJsonDocument::fromJson(R"([
        { "id": 1, "plate": "ABC1D23", "currentKm": 48210, "status": "ACTIVE" },
        { "id": 3, "plate": "DEF4G56", "currentKm": 30500, "status": "ACTIVE" }])")
                                                          .toVariant());
    fx.start(UserRole::driver);
    VehicleChoice choice;
    choice.setStore(fx.store());
    // choose takes a plate; the km text is then overwritten by hand to see whether polls keep it.
    choice.choose(u"DEF4G56"_s);
    choice.setKmText(u"30555"_s);

    // Still active after a poll: the choice and the typed km stay.
    QSignalSpy vehicles(fx.store(), &AppStore::vehiclesChanged);
    fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, QJsonDocument::fromJson(R"([
        { "id": 1, "plate": "ABC1D23", "currentKm": 48300, "status": "ACTIVE" },
        { "id": 3, "plate": "DEF4G56", "currentKm": 30500, "status": "ACTIVE" }])")
                                                          .toVariant());
    // Another vehicle's km changed, but the chosen one is still active, so both plate and typed km
    // must stay.
    fx.refresh();
    QTRY_VERIFY(vehicles.count() > 0);
    QCOMPARE(choice.plate(), u"DEF4G56"_s);
    QCOMPARE(choice.kmText(), u"30555"_s);

    // The chosen vehicle leaves for maintenance: the first active one is chosen, with its km.
    vehicles.clear();
    fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, QJsonDocument::fromJson(R"([
        { "id": 1, "plate": "ABC1D23", "currentKm": 48300, "status": "ACTIVE" },
        { "id": 3, "plate": "DEF4G56", "currentKm": 30500, "status": "MAINTENANCE" }])")
                                                          .toVariant());
    fx.refresh();
    QTRY_VERIFY(vehicles.count() > 0);
    // DEF4G56 is no longer active, so the choice falls back to the first active vehicle, ABC1D23,
    // and the typed km is replaced by its new reading 48300.
    QCOMPARE(choice.plate(), u"ABC1D23"_s);
    QCOMPARE(choice.kmText(), u"48300"_s);

    // No active vehicle left: nothing chosen, no km.
    vehicles.clear();
    fx.answer(u"GET"_s, u"/api/vehicles"_s, 200, QJsonDocument::fromJson(R"([
        { "id": 1, "plate": "ABC1D23", "currentKm": 48300, "status": "INACTIVE" }])")
                                                          .toVariant());
    fx.refresh();
    QTRY_VERIFY(vehicles.count() > 0);
    // With the only vehicle inactive nothing is offered, and plate and km text read as empty
    // strings.
    QVERIFY(!choice.hasVehicles());
    QCOMPARE(choice.plate(), QString());
    QCOMPARE(choice.kmText(), QString());
}

QTEST_MAIN(TestVehicleChoice)
#include "tst_vehicle_choice.moc"
