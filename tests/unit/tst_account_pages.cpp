/*
 * Tests the account area: the profile's password change and its identity texts, and the driver
 * history. The password tests cover client-side refusals, the role-dependent length rule, the
 * request body, and the success and failure texts. The history tests cover how trips and fuel
 * records are selected and how their tiles read. Profile wraps a fixture store started as a driver
 * with a ProfilePageState bound to that store and user. Its helpers fill the password form and
 * count POSTs to the password path, so a count of zero shows a refusal made before sending.
 */
#include "data/api_exception.h"
#include "features/account/driver_history_state.h"
#include "features/account/profile_page_state.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPasswordPath = u"/api/users/2/password"_s;

// Turns JSON text into the QVariant form that the fixture's answer() takes.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// User id 2 with the driver role; an empty driverId leaves no driver link, so history matches by
// name.
AppUser driverUser(std::optional<int> driverId, const QString& name)
{
    return AppUser(2, name, u"m@veloma.demo"_s, UserRole::driver, driverId);
}

// Reads the filter model's shown rows as ids in row order; a record without an id gives 0.
template<typename List>
QList<int> shownIds(RecordFilterModel* model)
{
    QList<int> ids;
    for (int row = 0; row < model->count(); ++row)
        ids << model->get(row).value<List>().id().value_or(0);
    return ids;
}

// The profile's state over a real store, signed in as the fixture's driver.
struct Profile
{
    FixtureStore fx{u"driver_history.json"_s};
    ProfilePageState state;

    Profile()
    {
        fx.start(UserRole::driver);
        // The store is set before the fixture's user, so the length rule in force is the driver's.
        state.setStore(fx.store());
        state.setUser(fx.user());
    }
    PasswordForm& form() { return *state.passwordForm(); }
    // Opens the form before typing, as the dialog would.
    void fill(const QString& current, const QString& next, const QString& confirmation)
    {
        form().openNew();
        form().setCurrentPassword(current);
        form().setNewPassword(next);
        form().setConfirmation(confirmation);
    }
    int sent() { return fx.server().count("POST", kPasswordPath); }
};

} // namespace

class TestAccountPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Profile ----------------------------------------------------------------------------------

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // tooShortMessage(false) is the non-administrator text, matching the driver the profile
        // runs as.
        const QString tooShort = PasswordForm::tooShortMessage(false);
        QTest::newRow("seven characters") << "Demo@2026" << "abc1234" << "abc1234" << tooShort;
        QTest::newRow("empty") << "Demo@2026" << "" << "" << tooShort;
        // The server refuses blanks only: the client says so before sending.
        QTest::newRow("eight blanks") << "Demo@2026" << "        " << "        " << tooShort;
        // A trailing blank makes the confirmation differ: entries are compared as typed, not
        // trimmed.
        QTest::newRow("confirmation with a trailing blank") << "Demo@2026" << "abc12345" << "abc12345 "
                                                            << PasswordForm::mismatchMessage();
        // When both rules fail, the length message is the one shown.
        QTest::newRow("short wins over mismatch") << "Demo@2026" << "abc" << "xyz" << tooShort;
        // A missing current password has its own message even when the new one is valid.
        QTest::newRow("no current password") << "" << "abc12345" << "abc12345"
                                             << PasswordForm::currentMissingMessage();
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        Profile p;
        p.fill(current, next, confirmation);
        // Each row must be refused locally: false result, message in the open form, nothing sent,
        // the typed password kept and saving off.
        QVERIFY(!runTask(p.state.changePasswordTask()));
        QCOMPARE(p.form().errorText(), message);
        QVERIFY(p.form().isOpen());
        QCOMPARE(p.sent(), 0);
        QCOMPARE(p.form().newPassword(), next);
        QVERIFY(!p.form().saving());
    }

    // Eight characters are enough for a driver; the body carries the new and the current password,
    // the form closes with its entries forgotten and the snack bar says so.
    void acceptedChangeSendsBothPasswords()
    {
        Profile p;
        // A 204 with no body is the server's acceptance.
        p.fx.answer(u"POST"_s, kPasswordPath, 204, QVariant());
        // An inner blank counts as a character, so this eight-character entry passes.
        p.fill(u"Demo@2026"_s, u"abc 1234"_s, u"abc 1234"_s);
        QSignalSpy saving(&p.form(), &FormState::savingChanged);
        QSignalSpy messages(&p.state, &ProfilePageState::message);
        QVERIFY(runTask(p.state.changePasswordTask()));
        // savingChanged fires twice, once when sending starts and once when it ends.
        QCOMPARE(saving.count(), 2);
        // The body carries the new password as password and the old one as currentPassword.
        QCOMPARE(p.fx.server().requests("POST", kPasswordPath).first().body,
                 QByteArray(R"({"password":"abc 1234","currentPassword":"Demo@2026"})"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), u"Senha alterada com sucesso!"_s);
        // After success the form closes and its three entries and error are cleared.
        QVERIFY(!p.form().isOpen());
        QCOMPARE(p.form().errorText(), QString());
        QCOMPARE(p.form().currentPassword(), QString());
        QCOMPARE(p.form().newPassword(), QString());
        QCOMPARE(p.form().confirmation(), QString());
        QVERIFY(!p.form().saving());
    }

    // The length rule follows the signed-in user's role: ten characters for an administrator.
    void lengthRuleFollowsTheRole_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("message");   // empty: may be sent
        // Seven and eight characters test the driver's limit of 8; nine and ten test the
        // administrator's limit of 10.
        QTest::newRow("driver, seven") << false << "Xy7#pq2" << "A senha deve ter pelo menos 8 caracteres.";
        QTest::newRow("driver, eight") << false << "Xy7#pq2L" << "";
        QTest::newRow("administrator, nine") << true << "Xy7#pq2Lm"
                                             << "A senha de um administrador deve ter pelo menos 10 caracteres.";
        QTest::newRow("administrator, ten") << true << "Xy7#pq2Lmz" << "";
    }
    void lengthRuleFollowsTheRole()
    {
        QFETCH(bool, administrator);
        QFETCH(QString, next);
        QFETCH(QString, message);
        Profile p;
        // Replacing the user switches the length rule through its role.
        p.state.setUser(AppUser(2, u"Ana Paula Ribeiro"_s, u"admin@veloma.demo"_s,
                                administrator ? UserRole::admin : UserRole::driver, std::nullopt));
        p.fx.answer(u"POST"_s, kPasswordPath, 204, QVariant());
        p.fill(u"Frota@Demo2026"_s, next, next);
        // A row with an empty message must succeed and send one request; any other row fails with
        // nothing sent.
        QCOMPARE(runTask(p.state.changePasswordTask()), message.isEmpty());
        QCOMPARE(p.sent(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            QCOMPARE(p.form().errorText(), message);
    }

    // The server's own reason for refusing a password is shown in the form's banner, as it came.
    void serverRefusalIsShownInTheForm()
    {
        Profile p;
        // A 422 with a message puts that message in the banner without a prefix.
        p.fx.answer(u"POST"_s, kPasswordPath, 422,
                    QVariantMap{{u"message"_s, u"A senha e baseada em uma palavra de dicionario."_s}});
        p.fill(u"Demo@2026"_s, u"password123"_s, u"password123"_s);
        QVERIFY(!runTask(p.state.changePasswordTask()));
        QVERIFY(p.form().isOpen());
        QCOMPARE(p.form().errorText(), u"A senha e baseada em uma palavra de dicionario."_s);
    }

    // Cancelling forgets what was typed: the next opening starts empty.
    void cancelForgetsTheEntries()
    {
        Profile p;
        // The entries mismatch, so the save is refused and the form stays open with entries and an
        // error to forget.
        p.fill(u"Demo@2026"_s, u"abc123"_s, u"abc12"_s);
        QVERIFY(!runTask(p.state.changePasswordTask()));
        p.form().cancel();
        QVERIFY(!p.form().isOpen());
        p.form().openNew();
        QCOMPARE(p.form().currentPassword(), QString());
        QCOMPARE(p.form().newPassword(), QString());
        QCOMPARE(p.form().errorText(), QString());
    }

    void failedChangeKeepsTheFields_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Only a 422 with a message passes it through; a 500, a 409 or a 422 without one gets the
        // fixed text.
        QTest::newRow("wrong current password") << 422 << QByteArray(R"({"message":"Senha atual incorreta."})")
                                                << "Senha atual incorreta.";
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"Falha interna"})")
                                      << "Erro ao alterar senha. Verifique os dados.";
        QTest::newRow("refusal without a message") << 422 << QByteArray("{}")
                                                   << "Erro ao alterar senha. Verifique os dados.";
        QTest::newRow("conflict") << 409 << QByteArray(R"({"message":"Conflito"})")
                                  << "Erro ao alterar senha. Verifique os dados.";
    }
    void failedChangeKeepsTheFields()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Profile p;
        p.fx.answer(u"POST"_s, kPasswordPath, status, jsonValue(body));
        // The wrong current password is still sent, since checking it is left to the server.
        p.fill(u"errada"_s, u"abc12345"_s, u"abc12345"_s);
        QSignalSpy messages(&p.state, &ProfilePageState::message);
        QVERIFY(!runTask(p.state.changePasswordTask()));
        // One request per attempt; on failure no snack message appears and every entry is kept.
        QCOMPARE(p.sent(), 1);
        QCOMPARE(p.form().errorText(), message);
        QVERIFY(p.form().isOpen());
        QCOMPARE(messages.size(), 0);
        QCOMPARE(p.form().currentPassword(), u"errada"_s);
        QCOMPARE(p.form().newPassword(), u"abc12345"_s);
        QCOMPARE(p.form().confirmation(), u"abc12345"_s);
        QVERIFY(!p.form().saving());
    }

    void noServerGivesTheFixedText()
    {
        // An ApiException with status 0 also gets the fixed text instead of its own message.
        QCOMPARE(ProfilePageState::failureText(ApiException(0, u"Sem conexao"_s)),
                 u"Erro ao alterar senha. Verifique os dados."_s);
    }

    void identity_data()
    {
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("role");
        // The initial is the first letter after leading blanks, upper-cased; role strings are read
        // regardless of case.
        QTest::newRow("lower-case first letter")
            << QVariant(QVariantMap{{u"name"_s, u"  joao"_s}, {u"role"_s, u"driver"_s}}) << "J" << "Motorista";
        // A user without a name gets "U".
        QTest::newRow("empty name") << QVariant(QVariantMap{{u"id"_s, 1}, {u"role"_s, u"ADMIN"_s}}) << "U"
                                    << "Administrador";
        // An AppUser wrapped in a QVariant is accepted as well as a map.
        QTest::newRow("maintenance") << QVariant::fromValue(AppUser(3, u"Rui"_s, u"r@x"_s, UserRole::maintenance, {}))
                                     << "R" << "Manutencao";
    }
    void identity()
    {
        QFETCH(QVariant, user);
        QFETCH(QString, initial);
        QFETCH(QString, role);
        ProfilePageState state;
        state.setUserFromQml(user);
        QCOMPARE(state.initial(), initial);
        QCOMPARE(state.roleLabel(), role);
    }

    // ---- History ----------------------------------------------------------------------------------

    // The store's records of the driver, by id or by name, in the store's order, following the store.
    void selectsTheDriversRecords()
    {
        FixtureStore fx(u"driver_history.json"_s);
        fx.start(UserRole::driver);
        DriverHistoryState state;
        state.setStore(fx.store());
        state.setUser(fx.user());
        // The fixture's user has a driver link, so records are chosen by that driver id.
        QCOMPARE(shownIds<Trip>(state.trips()), (QList<int>{11, 13}));
        QCOMPARE(shownIds<FuelRecord>(state.fuelRecords()), (QList<int>{3, 5, 6}));

        // Without the driver link, only the name matches.
        state.setUser(driverUser(std::nullopt, u"Maria Fernanda Alves"_s));
        QCOMPARE(shownIds<Trip>(state.trips()), (QList<int>{12}));
        QCOMPARE(shownIds<FuelRecord>(state.fuelRecords()), (QList<int>{4}));

        // A reload follows: a new trip of his shows in its place, emptied fuel records empty the tab.
        state.setUser(fx.user());
        // The reload puts 15 before 11 and drops 12, which belongs to another driver, so the shown
        // order is the server's.
        fx.answer(u"GET"_s, u"/api/trips"_s, 200, jsonValue(R"([
            {"id": 15, "driver": {"id": 5, "name": "Joao Carlos Souza"}, "origin": "A", "destination": "B", "startKm": 1},
            {"id": 12, "driver": {"id": 6, "name": "Maria Fernanda Alves"}, "origin": "C", "destination": "D", "startKm": 2},
            {"id": 11, "driver": {"id": 5, "name": "Joao Carlos Souza"}, "origin": "E", "destination": "F", "startKm": 3}])"));
        fx.answer(u"GET"_s, u"/api/fuel-records"_s, 200, QVariantList());
        // The state follows the store's refresh by itself; nothing is set on it again.
        runTask(fx.store()->refreshOperations(UserRole::driver));
        QCOMPARE(shownIds<Trip>(state.trips()), (QList<int>{15, 11}));
        QVERIFY(state.fuelEmpty());
    }

    void tripTile_data()
    {
        QTest::addColumn<QVariant>("endKm");
        QTest::addColumn<QString>("observations");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("obs");
        // Without endKm the trip is in progress, and the end, total and observation lines are
        // empty.
        QTest::newRow("in progress") << QVariant() << "" << "Em andamento" << "" << "" << "";
        // Total is endKm minus startKm: 48100 - 48000 = 100 km.
        QTest::newRow("finished") << QVariant(48100) << "Pneu calibrado" << "Concluida" << "Km final: 48100"
                                  << "Total: 100 km" << "Obs: Pneu calibrado";
        // Blank-only observations give no line, and zero distance still prints "Total: 0 km".
        QTest::newRow("blank observations") << QVariant(48000) << "   " << "Concluida" << "Km final: 48000"
                                            << "Total: 0 km" << "";
    }
    void tripTile()
    {
        QFETCH(QVariant, endKm);
        QFETCH(QString, observations);
        QFETCH(QString, status);
        QFETCH(QString, endText);
        QFETCH(QString, total);
        QFETCH(QString, obs);
        Trip::Data d;
        d.id = 1;
        d.origin = u"Garagem"_s;
        d.destination = u"Prefeitura"_s;
        d.purpose = u"Vistoria"_s;
        d.startKm = 48000;
        // Optional fields are set only when the row gives them, so absent stays distinct from zero
        // or empty.
        if (endKm.isValid())
            d.endKm = endKm.toInt();
        if (!observations.isEmpty())
            d.observations = observations;
        const QVariantMap tile = DriverHistoryState::tripTileOf(Trip(d));
        // The route joins origin and destination with an arrow.
        QCOMPARE(tile.value(u"route"_s).toString(), u"Garagem \u2192 Prefeitura"_s);
        QCOMPARE(tile.value(u"inProgress"_s).toBool(), !endKm.isValid());
        QCOMPARE(tile.value(u"statusText"_s).toString(), status);
        QCOMPARE(tile.value(u"startKm"_s).toString(), u"Km inicial: 48000"_s);
        QCOMPARE(tile.value(u"endKm"_s).toString(), endText);
        QCOMPARE(tile.value(u"total"_s).toString(), total);
        QCOMPARE(tile.value(u"observations"_s).toString(), obs);
    }

    void fuelTile_data()
    {
        QTest::addColumn<double>("liters");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<bool>("approved");
        // Litres are rounded to one decimal (40.456 gives 40.5) and the total to two (119.999
        // gives 120.00), with the parts joined by a middle dot.
        QTest::newRow("approved") << 40.456 << 250.0 << "Cadastrado" << u"40.5 L \u00b7 R$ 250.00 \u00b7 48050 km"_s
                                  << true;
        // 12.04 litres shows as 12.0 L, keeping the trailing zero.
        QTest::newRow("pending") << 12.04 << 71.5 << "Pendente" << u"12.0 L \u00b7 R$ 71.50 \u00b7 48050 km"_s << false;
        QTest::newRow("rejected") << 20.0 << 119.999 << "Rejeitado" << u"20.0 L \u00b7 R$ 120.00 \u00b7 48050 km"_s
                                  << false;
    }
    void fuelTile()
    {
        QFETCH(double, liters);
        QFETCH(double, total);
        QFETCH(QString, status);
        QFETCH(QString, figures);
        QFETCH(bool, approved);
        FuelRecord::Data d;
        d.id = 1;
        d.plate = u"ABC1D23"_s;
        d.liters = liters;
        d.total = total;
        d.odometerKm = 48050;
        d.status = status;
        const QVariantMap tile = DriverHistoryState::fuelTileOf(FuelRecord(d));
        QCOMPARE(tile.value(u"plate"_s).toString(), u"ABC1D23"_s);
        QCOMPARE(tile.value(u"figures"_s).toString(), figures);
        QCOMPARE(tile.value(u"status"_s).toString(), status);
        // Among these statuses only "Cadastrado" counts as approved, and the status text passes
        // through unchanged.
        QCOMPARE(tile.value(u"approved"_s).toBool(), approved);
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
