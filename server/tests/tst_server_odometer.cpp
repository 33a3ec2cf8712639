#include "test_server.h"

#include <QTest>

using namespace veloma::server;
using namespace veloma::server::test;
using namespace Qt::StringLiterals;

// Readings that raise a vehicle's km are checked for plausibility where they arrive, and an
// administrator can bring a mistyped km back down with a reason kept in the audit trail.
class TstServerOdometer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> s;

    const Fixture& f() const { return s->fixture(); }

    qint64 vehicleKm(qint64 id)
    {
        return s->server().db().scalarInt(QStringLiteral("SELECT current_km FROM vehicles WHERE id = ?"), {id});
    }

private Q_SLOTS:
    void init()
    {
        s = std::make_unique<TestServer>([](ServerConfig& c) {
            c.maxSpeedKmh = 150;
            c.tripKmAllowance = 10;
            c.maxRefuelJumpKm = 2000;
        });
        s->seedFixture();
    }
    void cleanup() { s.reset(); }

    void tripEndKm_data()
    {
        QTest::addColumn<int>("minutes");     // between start and finish
        QTest::addColumn<int>("endKm");       // the trip starts at 1000
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("within two hours") << 120 << 1310 << QString();
        QTest::newRow("a km beyond two hours")
            << 120 << 1311 << u"Km final 1.311 nao e plausivel: em 2 h o veiculo rodaria no maximo 310 km (ate 1.310 km)."_s;
        QTest::newRow("a digit too many")
            << 120 << 10250 << u"Km final 10.250 nao e plausivel: em 2 h o veiculo rodaria no maximo 310 km (ate 1.310 km)."_s;
        QTest::newRow("the allowance at once") << 0 << 1010 << QString();
        QTest::newRow("beyond it at once")
            << 0 << 1011 << u"Km final 1.011 nao e plausivel: em 0 min o veiculo rodaria no maximo 10 km (ate 1.010 km)."_s;
        QTest::newRow("minutes shown") << 90 << 2000
            << u"Km final 2.000 nao e plausivel: em 1 h 30 min o veiculo rodaria no maximo 235 km (ate 1.235 km)."_s;
    }
    void tripEndKm()
    {
        QFETCH(int, minutes);
        QFETCH(int, endKm);
        QFETCH(QString, refusal);
        const qint64 trip = s->startTrip(f().driverTokenA, f().vehicle1, std::nullopt);
        QVERIFY(trip);
        s->advanceClock(qint64(minutes) * 60);
        // Signed in afresh: the clock may have run past the first token.
        const QString token = s->login(QStringLiteral("ana@test.local"));
        const Reply r = s->post(QStringLiteral("/api/trips/%1/finish").arg(trip), token, Json{{"endKm", endKm}});
        QCOMPARE(r.status, refusal.isEmpty() ? 200 : 422);
        QCOMPARE(r.status == 422 ? r.message() : QString(), refusal);
        QCOMPARE(vehicleKm(f().vehicle1), refusal.isEmpty() ? qint64(endKm) : qint64(1000));
    }

    void refuelKm_data()
    {
        QTest::addColumn<int>("odometerKm"); // the vehicle is at 1000
        QTest::addColumn<QString>("refusal");
        QTest::newRow("2,000 above") << 3000 << QString();
        QTest::newRow("2,001 above")
            << 3001 << u"Km do odometro 3.001 nao e plausivel: o veiculo esta com 1.000 km e um abastecimento aceita no maximo 2.000 km a mais (ate 3.000 km)."_s;
        QTest::newRow("below the vehicle's") << 900 << QString();
    }
    void refuelKm()
    {
        QFETCH(int, odometerKm);
        QFETCH(QString, refusal);
        const Reply r = s->post(QStringLiteral("/api/fuel-records"), f().driverTokenA,
                                Json{{"vehicleId", f().vehicle1}, {"odometerKm", odometerKm}, {"fuelType", "DIESEL"},
                                     {"liters", 20.0}, {"totalValue", 120.0}});
        QCOMPARE(r.status, refusal.isEmpty() ? 201 : 422);
        QCOMPARE(r.status == 422 ? r.message() : QString(), refusal);
        QCOMPARE(s->count(QStringLiteral("fuel_records")), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(vehicleKm(f().vehicle1), refusal.isEmpty() ? std::max<qint64>(1000, odometerKm) : qint64(1000));
    }

    void settingsComeFromTheConfiguration()
    {
        TestServer strict([](ServerConfig& c) {
            c.maxSpeedKmh = 60;
            c.tripKmAllowance = 0;
            c.maxRefuelJumpKm = 100;
        });
        const Fixture& fx = strict.seedFixture();
        const qint64 trip = strict.startTrip(fx.driverTokenA, fx.vehicle1, std::nullopt);
        strict.advanceClock(60 * 60);
        const QString token = strict.login(QStringLiteral("ana@test.local"));
        const Reply finish = strict.post(QStringLiteral("/api/trips/%1/finish").arg(trip), token, Json{{"endKm", 1061}});
        QCOMPARE(finish.message(), u"Km final 1.061 nao e plausivel: em 1 h o veiculo rodaria no maximo 60 km (ate 1.060 km)."_s);
        const Reply fuel = strict.post(QStringLiteral("/api/fuel-records"), token,
                                       Json{{"vehicleId", fx.vehicle1}, {"odometerKm", 1101}, {"fuelType", "DIESEL"},
                                            {"liters", 20.0}, {"totalValue", 120.0}});
        QCOMPARE(fuel.status, 422);
        QCOMPARE(strict.post(QStringLiteral("/api/trips/%1/finish").arg(trip), token, Json{{"endKm", 1060}}).status, 200);
    }

    void correctKm_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("lower, with a reason") << "admin" << QByteArray(R"({"currentKm":45300,"reason":"Digitado 95000"})") << 200 << QString();
        QTest::newRow("no reason") << "admin" << QByteArray(R"({"currentKm":45300,"reason":"  "})") << 422
                                   << u"Informe o motivo da correcao"_s;
        QTest::newRow("not lower") << "admin" << QByteArray(R"({"currentKm":95000,"reason":"x"})") << 422
                                   << u"A correcao so reduz o km (hoje 95.000 km); para aumentar, edite o veiculo"_s;
        QTest::newRow("negative") << "admin" << QByteArray(R"({"currentKm":-1,"reason":"x"})") << 422
                                  << u"Km atual nao pode ser negativo"_s;
        QTest::newRow("a driver") << "driver" << QByteArray(R"({"currentKm":45300,"reason":"x"})") << 403 << QString();
        QTest::newRow("maintenance staff") << "maint" << QByteArray(R"({"currentKm":45300,"reason":"x"})") << 403 << QString();
    }
    void correctKm()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        // A mistyped refuelling raised the vehicle far above its true reading.
        s->server().db().exec(QStringLiteral("UPDATE vehicles SET current_km = 95000 WHERE id = ?"), {f().vehicle1});
        const qint64 audits = s->count(QStringLiteral("audit_log"));
        const QString token = who == u"admin" ? f().adminToken : who == u"driver" ? f().driverTokenA : f().maintToken;
        const Reply r = s->requestRaw("POST", QStringLiteral("/api/vehicles/%1/correct-km").arg(f().vehicle1), token, body,
                                      "application/json");
        QCOMPARE(r.status, status);
        if (!refusal.isEmpty())
            QCOMPARE(r.message(), refusal);
        const bool taken = status == 200;
        QCOMPARE(vehicleKm(f().vehicle1), taken ? 45300 : 95000);
        QCOMPARE(s->count(QStringLiteral("audit_log")), audits + (taken ? 1 : 0));
        if (taken) {
            QCOMPARE(r.json["currentKm"].get<qint64>(), 45300);
            const QString description = s->server().db().one(
                QStringLiteral("SELECT description FROM audit_log ORDER BY id DESC"), {})->s("description");
            QCOMPARE(description, u"Km de ABC1D23 corrigido de 95.000 para 45.300 km: Digitado 95000"_s);
        }
    }

    // The plain edit still never lowers the km.
    void editKeepsRefusingALowerKm()
    {
        Json vehicle = s->get(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken).json;
        vehicle["currentKm"] = 999;
        const Reply r = s->put(QStringLiteral("/api/vehicles/%1").arg(f().vehicle1), f().adminToken, vehicle);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.message(), u"Km atual nao pode ser menor que o registrado (1000 km)"_s);
        QCOMPARE(vehicleKm(f().vehicle1), 1000);
    }
};

QTEST_MAIN(TstServerOdometer)
#include "tst_server_odometer.moc"
