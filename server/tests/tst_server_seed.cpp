/*
 * Tests the server's seeding helpers: CPF and CNPJ check digits, reading demo accounts from a
 * settings file, the demo seed, the bulk seed, generated PNG pictures and gazetteer place look-up.
 * Each seed test builds a fresh TestServer, reads the accounts from the shipped demo.ini, turns
 * pictures off and runs seedDemo before checking row counts, SQL invariants and API replies. The
 * counts helper snapshots row counts per table, so a second seedDemo run or a seedBulk run can be
 * compared with the first. The bulk seed depends on the demo fleet: on an empty server it fails.
 */
#include "test_server.h"

#include "gazetteer.h"
#include "seed.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace veloma::server;
using namespace veloma::server::test;

class TstServerSeed : public QObject
{
    Q_OBJECT

private:
    // The path is fixed at compile time from VELOMA_SOURCE_DIR, so every test reads the demo.ini
    // in the source tree.
    static QString demoIni() { return QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini"); }

    // Snapshots row counts for the listed tables, keyed by table name; a std::map compares whole
    // with ==, so only tables in this list are checked when the seed is run twice.
    static std::map<QString, qint64> counts(TestServer& s)
    {
        std::map<QString, qint64> out;
        for (const char* t : {"users", "vehicles", "drivers", "trips", "tracking_points", "fuel_records", "schedules", "fines",
                              "documents", "accidents", "reservations", "fuel_stations", "parts", "templates", "workshops",
                              "inspections", "budgets", "notifications", "audit_log"})
            out[QString::fromLatin1(t)] = s.count(QString::fromLatin1(t));
        return out;
    }

private Q_SLOTS:
    void cpfCheckDigits_data()
    {
        // The rows cover a formatted and an unformatted valid number, a wrong last check digit,
        // ten digits, and a repeated digit whose check digits are arithmetically correct, so it
        // must be refused by a separate rule.
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "529.982.247-25" << true;
        QTest::newRow("valid, digits only") << "11144477735" << true;
        QTest::newRow("wrong check digit") << "529.982.247-24" << false;
        QTest::newRow("all the same digit") << "111.111.111-11" << false;
        QTest::newRow("too short") << "1234567890" << false;
    }
    void cpfCheckDigits()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, valid);
        QCOMPARE(isValidCpf(cpf), valid);
    }

    void generatedNumbersCarryTheirCheckDigits()
    {
        // The generators take only the base digits (nine for a CPF, twelve for a CNPJ), append
        // both check digits and add the punctuation; the CPF result matches the valid row above,
        // so the generator and isValidCpf agree.
        QCOMPARE(cpfFromBase(QStringLiteral("529982247")), QStringLiteral("529.982.247-25"));
        QCOMPARE(cnpjFromBase(QStringLiteral("112223330001")), QStringLiteral("11.222.333/0001-81"));
    }

    void demoAccountsComeFromTheSettingsFile()
    {
        QString error;
        // The shipped file must give exactly three accounts, in ADMIN, DRIVER, MAINTENANCE order,
        // each with a password and an email holding '@'; QVERIFY2 prints the reader's error when
        // the count is off.
        const auto accounts = readDemoAccounts(demoIni(), &error);
        QVERIFY2(accounts.size() == 3, qPrintable(error));
        QStringList roles;
        for (const auto& a : accounts) {
            roles << a.role;
            QVERIFY(!a.password.isEmpty());
            QVERIFY(a.email.contains(QLatin1Char('@')));
        }
        QCOMPARE(roles, (QStringList{"ADMIN", "DRIVER", "MAINTENANCE"}));
        // A missing file does not throw: it gives an empty list and fills the error text.
        QVERIFY(readDemoAccounts(QStringLiteral("/nao/existe.ini"), &error).empty());
        QVERIFY(!error.isEmpty());
    }

    // A demo account is an account like any other: its password must pass the same rule.
    void demoAccountWithAWeakPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("password");
        // Each row gives a different role, to show that the password rule applies to every role
        // and not only to the administrator.
        QTest::newRow("administrator, nine characters") << "ADMIN" << "Demo@2026";
        QTest::newRow("driver, six digits") << "DRIVER" << "123456";
    }
    void demoAccountWithAWeakPasswordIsRefused()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        // QTemporaryDir removes the folder when the test ends; the ini uses the QSettings array
        // layout (size plus keys prefixed with the 1-based index and a backslash), holding one
        // account.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.ini"));
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[demo]\nsize=1\n1\\role=%1\n1\\name=Conta Demo\n1\\email=conta@veloma.demo\n"
                                 "1\\password=%2\n").arg(role, password).toUtf8());
        ini.close();
        QString error;
        // One refused password empties the whole result rather than skipping that account, and the
        // error must say the password was refused.
        QVERIFY(readDemoAccounts(path, &error).empty());
        QVERIFY2(error.contains(QLatin1String("password refused")), qPrintable(error));
    }

    void demoSeedIsBelievableAndRunsOnce()
    {
        // seedDemo runs twice with the same accounts; both calls must succeed and the counts must
        // not change, so the second run has to recognise existing demo data and add nothing.
        TestServer s;
        QString error;
        const auto accounts = readDemoAccounts(demoIni(), &error);
        SeedOptions options;
        options.images = false;
        QVERIFY2(seedDemo(s.server(), accounts, options, &error), qPrintable(error));
        const auto first = counts(s);
        QVERIFY2(seedDemo(s.server(), accounts, options, &error), qPrintable(error));
        QVERIFY(first == counts(s));

        // The three demo accounts and three more drivers' accounts (linked, blocked, not linked).
        QCOMPARE(first.at(QStringLiteral("users")), 6);
        // The fleet size is a range, not an exact number, so the seed may produce anywhere from 38
        // to 42 vehicles.
        QVERIFY(first.at(QStringLiteral("vehicles")) >= 38 && first.at(QStringLiteral("vehicles")) <= 42);
        QCOMPARE(first.at(QStringLiteral("drivers")), 25);
        // Every other table must get at least one row; the table name is the failure message.
        for (const char* t : {"trips", "tracking_points", "fuel_records", "schedules", "fines", "documents", "accidents",
                              "reservations", "fuel_stations", "parts", "templates", "workshops", "inspections", "budgets",
                              "notifications", "audit_log"})
            QVERIFY2(first.at(QString::fromLatin1(t)) > 0, t);

        Db& db = s.server().db();
        // Mercosul plate layout: three letters, a digit, a letter, two digits, as in ABC1D23.
        const QRegularExpression mercosul(QStringLiteral("^[A-Z]{3}[0-9][A-Z][0-9]{2}$"));
        for (const Row& v : db.rows(QStringLiteral("SELECT plate FROM vehicles")))
            QVERIFY2(mercosul.match(v.s("plate")).hasMatch(), qPrintable(v.s("plate")));
        for (const Row& d : db.rows(QStringLiteral("SELECT document FROM drivers")))
            QVERIFY2(isValidCpf(d.s("document")), qPrintable(d.s("document")));

        // Every account signs in with the settings' password; the driver is linked to his record.
        for (const auto& a : accounts) {
            // Each account must sign in with its settings password; no token is passed because
            // login needs none.
            const Reply r = s.post(QStringLiteral("/api/auth/login"), QString(),
                                   Json{{"email", str(a.email)}, {"password", str(a.password)}});
            QCOMPARE(r.status, 200);
            // Only the driver account carries a driverId, and through its token it must see its
            // own driver record, some trips and some unread notifications.
            if (a.role == QLatin1String("DRIVER")) {
                QVERIFY(r.json["driverId"].is_number_integer());
                const QString token = qstr(r.json["token"].get<std::string>());
                QVERIFY(s.get(QStringLiteral("/api/drivers/me"), token).json["name"] == str(a.name));
                QVERIFY(s.get(QStringLiteral("/api/trips?size=1000"), token).json["totalElements"].get<int>() > 0);
                QVERIFY(s.get(QStringLiteral("/api/notifications/unread?role=DRIVER"), token).json.size() > 0);
            }
        }
        // One second after the server clock is the upper bound for the "nothing in the future"
        // checks, leaving a margin for rows stamped at the seed moment; the bound is compared with
        // the stored timestamps in SQL.
        const QString now = isoDateTime(s.server().now().addSecs(1));
        // The seed must leave at least one case of each kind that needs attention: a trip under
        // way, a pending fuel record, an expired document, a vehicle past its maintenance interval
        // and an unread notice for each role.
        QVERIFY(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE status = 'IN_PROGRESS'")) > 0);
        QVERIFY(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fuel_records WHERE status = 'PENDING'")) > 0);
        QVERIFY(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM documents WHERE expiry_date < ?"),
                             {isoDate(s.server().now().date())}) > 0);
        QVERIFY(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM vehicles WHERE status <> 'INACTIVE'"
                                            " AND current_km >= last_maintenance_km + maintenance_interval_km")) > 0);
        for (const char* role : {"ADMIN", "MAINTENANCE", "DRIVER"})
            QVERIFY2(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE read_at IS NULL AND target_role = ?"),
                                  {QString::fromLatin1(role)}) > 0, role);
        // Nothing is dated in the future, trips end after they start, odometers move forward.
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE started_at > ? OR finished_at > ?"), {now, now}), 0);
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM fuel_records WHERE created_at > ?"), {now}), 0);
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE created_at > ?"), {now}), 0);
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE end_km < start_km OR finished_at < started_at")), 0);
        // Completed trips leave in working hours and are back the same day, whatever the time of seeding.
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips WHERE status = 'COMPLETED' AND"
                                             " (substr(started_at, 12, 2) < '06' OR substr(started_at, 12, 2) > '17'"
                                             " OR substr(finished_at, 1, 10) <> substr(started_at, 1, 10))")), 0);
        // No trip may end past its vehicle's current odometer, so current_km is at least every
        // trip's end_km.
        QCOMPARE(db.scalarInt(QStringLiteral("SELECT COUNT(*) FROM trips t JOIN vehicles v ON v.id = t.vehicle_id"
                                             " WHERE t.end_km > v.current_km")), 0);
        // Seeded places are places the route estimate knows.
        const Gazetteer g = Gazetteer::demo();
        // Every distinct destination must be found by Gazetteer::demo(), the same list the look-up
        // tests below use.
        for (const Row& t : db.rows(QStringLiteral("SELECT DISTINCT destination FROM trips")))
            QVERIFY2(g.find(t.s("destination")), qPrintable(t.s("destination")));
    }

    // The demo driver signs in free to start a trip; the live map still shows other drivers under way.
    void demoDriverStartsFreeWhileOthersDrive()
    {
        TestServer s;
        QString error;
        const auto accounts = readDemoAccounts(demoIni(), &error);
        SeedOptions options;
        options.images = false;
        QVERIFY2(seedDemo(s.server(), accounts, options, &error), qPrintable(error));
        // find_if gives end() when no account has the role; both results are checked before they
        // are dereferenced.
        const auto driver = std::find_if(accounts.begin(), accounts.end(),
                                         [](const DemoAccount& a) { return a.role == QLatin1String("DRIVER"); });
        const auto admin = std::find_if(accounts.begin(), accounts.end(),
                                        [](const DemoAccount& a) { return a.role == QLatin1String("ADMIN"); });
        QVERIFY(driver != accounts.end() && admin != accounts.end());
        const QString token = s.login(driver->email, driver->password);
        const QString adminToken = s.login(admin->email, admin->password);
        QVERIFY(!token.isEmpty() && !adminToken.isEmpty());

        // The demo driver starts out AVAILABLE with no trip under way, yet the administrator's
        // live map shows at least two active trips, none of them driven by him.
        const Json me = s.get(QStringLiteral("/api/drivers/me"), token).json;
        QVERIFY(me["status"] == "AVAILABLE");
        QCOMPARE(s.get(QStringLiteral("/api/trips?status=IN_PROGRESS"), token).json["totalElements"].get<int>(), 0);
        const Json live = s.get(QStringLiteral("/api/trips/active-locations"), adminToken).json;
        QVERIFY(live.size() >= 2);
        for (const Json& trip : live)
            QVERIFY(trip["driverName"] != str(driver->name));

        // Picks the ACTIVE vehicle with the lowest id; one() gives an empty result when there is
        // none, which the next check catches.
        const auto vehicle = s.server().db().one(QStringLiteral("SELECT id FROM vehicles WHERE status = 'ACTIVE' ORDER BY id"));
        QVERIFY(vehicle);
        // Starting a trip must succeed with 201, so the seed left this driver and this vehicle
        // free to be used.
        const Reply started = s.post(QStringLiteral("/api/trips"), token,
                                     Json{{"vehicleId", vehicle->i("id")}, {"origin", "Garagem Municipal"},
                                          {"destination", "CEMEI Pequeno Principe"}});
        QVERIFY2(started.status == 201, started.body.constData());
    }

    // seedBulk must add exactly the requested number, here 50, to trips, fuel records and drivers,
    // on top of the demo seed.
    void bulkSeedAddsTheAskedNumber()
    {
        TestServer s;
        QString error;
        SeedOptions options;
        options.images = false;
        QVERIFY(seedDemo(s.server(), readDemoAccounts(demoIni(), &error), options, &error));
        const auto before = counts(s);
        QVERIFY2(seedBulk(s.server(), 50, &error), qPrintable(error));
        QCOMPARE(s.count(QStringLiteral("trips")), before.at(QStringLiteral("trips")) + 50);
        QCOMPARE(s.count(QStringLiteral("fuel_records")), before.at(QStringLiteral("fuel_records")) + 50);
        QCOMPARE(s.count(QStringLiteral("drivers")), before.at(QStringLiteral("drivers")) + 50);
    }

    // Without the demo seed there is no fleet, so seedBulk fails, fills the error text and writes
    // no trips.
    void bulkSeedNeedsAFleet()
    {
        TestServer s;
        QString error;
        QVERIFY(!seedBulk(s.server(), 5, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(s.count(QStringLiteral("trips")), 0);
    }

    void generatedPicturesArePng()
    {
        // The standard eight-byte PNG file signature, built with an explicit length because it
        // holds control bytes.
        const QByteArray magic("\x89PNG\r\n\x1a\n", 8);
        QVERIFY(odometerPicture(123456).startsWith(magic));
        QVERIFY(receiptPicture(40.5, 240.9, 7).startsWith(magic));
        // detectImageExtension must recognise the generated bytes as PNG.
        QVERIFY(detectImageExtension(odometerPicture(1)) == QLatin1String("png"));
    }

    void gazetteerFindsTypedPlaces_data()
    {
        // Look-up ignores case, accents and surrounding blanks, accepts an alias, and drops text
        // after a comma; a partial match counts only when it fits one place, so "UBS" matches
        // nothing, and unknown or empty text gives no place.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("place");
        QTest::newRow("exact") << "Rodoviaria" << "Rodoviaria";
        QTest::newRow("alias, lower case") << "hospital" << "Hospital Municipal Santa Rita";
        QTest::newRow("accents and blanks") << "  Secretaria de Saúde " << "Secretaria de Saude";
        QTest::newRow("reverse look-up text") << "UBS Vila Nova, Vila Nova" << "UBS Vila Nova";
        QTest::newRow("single partial match") << "tratamento" << "Estacao de Tratamento de Agua";
        QTest::newRow("ambiguous partial") << "UBS" << "";
        QTest::newRow("unknown") << "Lua" << "";
        QTest::newRow("empty") << "" << "";
    }
    void gazetteerFindsTypedPlaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, place);
        const Gazetteer g = Gazetteer::demo();
        const Place* p = g.find(text);
        // A null result becomes an empty QString so it compares equal to the empty expected name.
        QCOMPARE(p ? p->name : QString(), place);
    }
};

// A core application is enough, since these tests need no display.
QTEST_GUILESS_MAIN(TstServerSeed)
#include "tst_server_seed.moc"
