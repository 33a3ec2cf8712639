/*
 * Qt Test cases for the people pages: the users page, the drivers page and their link, driver and
 * password dialogs. Data-driven slots check the static label, menu and validation helpers row by
 * row with no store. The other slots build a FixtureStore from the people fixture, start it as an
 * administrator and attach a fresh page state. Each of them registers server answers with
 * fx.answer before the task that sends the request, then drives it with runTask. Outcomes are read
 * from the fake server's recorded requests, the store's lists, the form's fields and QSignalSpy
 * captures of the page's message signals.
 */
#include "features/people/driver_form.h"
#include "features/people/drivers_page_state.h"
#include "features/people/link_form.h"
#include "features/people/account_password_form.h"
#include "features/people/people_rows_model.h"
#include "features/people/users_page_state.h"
#include "fixture_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The recorded body is raw bytes. Parsing it lets a test compare it with a literal by meaning
// rather than by byte layout.
Json bodyOf(const RecordedRequest& request)
{
    return Json::parse(request.body.toStdString());
}

// Both sides of a body check go through the same parse-and-dump round trip. Whitespace and line
// breaks in a test literal therefore don't matter, and QCOMPARE prints readable text when the
// bodies differ.
QString dumped(const Json& json)
{
    return QString::fromStdString(json.dump());
}

ManagedUser account(const QString& role, std::optional<int> driverId, bool active = true)
{
    return ManagedUser({.id = 9, .name = u"Joana"_s, .email = u"j@x.com"_s, .role = role, .driverId = driverId, .active = active});
}

// Keeps only each menu entry's "action" string, in menu order. An entry without that key
// contributes an empty string, so a malformed entry shows up in the comparison instead of being
// skipped.
QStringList actionsOf(const QVariantList& menu)
{
    QStringList out;
    for (const QVariant& e : menu)
        out << e.toMap().value(u"action"_s).toString();
    return out;
}

// Error answers carry their text under "message". Pages show it after a prefix, so "Recusado"
// reaches the user as "Erro: Recusado".
QVariantMap message(const QString& text)
{
    return {{u"message"_s, text}};
}

} // namespace

// QTEST_MAIN runs every private slot as a test. Each slot named X_data fills a table whose rows X
// reads back with QFETCH, and X runs once per row.
class TestPeoplePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last row pins the fallback: a role with no translation is shown as its own raw text
    // rather than as an empty label.
    void roleAndWorkStatusLabels_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("roleLabel");
        QTest::newRow("admin") << u"ADMIN"_s << u"Administrador"_s;
        QTest::newRow("driver") << u"DRIVER"_s << u"Motorista"_s;
        QTest::newRow("maintenance") << u"MAINTENANCE"_s << u"Manutencao"_s;
        QTest::newRow("other role, its own text") << u"AUDITOR"_s << u"AUDITOR"_s;
    }
    // The work-status checks don't use the fetched columns, so they simply run again on every row.
    // A null status maps to "Disponivel", the same label as AVAILABLE.
    void roleAndWorkStatusLabels()
    {
        QFETCH(QString, role);
        QFETCH(QString, roleLabel);
        QCOMPARE(UsersPageState::roleLabel(role), roleLabel);
        QCOMPARE(UsersPageState::workStatusLabel(u"ON_TRIP"_s), u"Em viagem"_s);
        QCOMPARE(UsersPageState::workStatusLabel(u"OFF"_s), u"De folga"_s);
        QCOMPARE(UsersPageState::workStatusLabel(u"AVAILABLE"_s), u"Disponivel"_s);
        QCOMPARE(UsersPageState::workStatusLabel(QString()), u"Disponivel"_s);
    }

    // The letter is the first non-blank character, upper-cased: "  beatriz" gives "B". Empty or
    // blank-only names fall back to the second argument.
    void badgeLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("name") << u"marcos almeida"_s << u"M"_s;
        QTest::newRow("blanks before") << u"  beatriz"_s << u"B"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blanks only") << u"   "_s << u"?"_s;
    }
    void badgeLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(DriversPageState::badgeLetter(name, u"?"_s), letter);
    }

    // driverId is a QVariant so that an invalid value can stand for "no linked driver" in the
    // table; the test body turns it into std::nullopt.
    void linkedDriverLine_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("driverId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        // Only a driver-role account with no link gets the warning. A link to an id missing from
        // the names hash falls back to "#<id>". An administrator gets empty text even when an id
        // is set.
        QTest::newRow("driver account, no link")
            << u"DRIVER"_s << QVariant() << u"Motorista nao vinculado \u2014 toque em \"Vincular motorista\"."_s << true;
        QTest::newRow("linked to a known driver") << u"DRIVER"_s << QVariant(10) << u"Vinculado a: Marcos"_s << false;
        QTest::newRow("linked to a driver not in the list") << u"DRIVER"_s << QVariant(77) << u"Vinculado ao motorista #77"_s << false;
        QTest::newRow("not a driver account") << u"ADMIN"_s << QVariant(10) << QString() << false;
    }
    void linkedDriverLine()
    {
        QFETCH(QString, role);
        QFETCH(QVariant, driverId);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        // The hash knows only id 10, so id 77 exercises the fallback line.
        const QHash<int, QString> names{{10, u"Marcos"_s}};
        const auto line = UsersPageState::linkedDriverLine(
            account(role, driverId.isValid() ? std::optional<int>(driverId.toInt()) : std::nullopt), names);
        QCOMPARE(line.text, text);
        QCOMPARE(line.warning, warning);
    }

    // "link" appears only for driver accounts. The second entry flips between "deactivate" and
    // "activate" with the active flag. "password" is always last.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("active driver account") << u"DRIVER"_s << true << QStringList{u"link"_s, u"deactivate"_s, u"password"_s};
        QTest::newRow("blocked driver account") << u"DRIVER"_s << false << QStringList{u"link"_s, u"activate"_s, u"password"_s};
        QTest::newRow("administrator") << u"ADMIN"_s << true << QStringList{u"deactivate"_s, u"password"_s};
    }
    void menuEntries()
    {
        QFETCH(QString, role);
        QFETCH(bool, active);
        QFETCH(QStringList, actions);
        QCOMPARE(actionsOf(UsersPageState::menuEntries(account(role, std::nullopt, active))), actions);
    }

    // A driver is offered only when it is active and has an id: the Carlos row fails the first
    // rule and "Sem id" the second.
    void linkChoicesListActiveDriversAndMarkTheCurrentOne()
    {
        const Driver marcos({.id = 10, .name = u"Marcos"_s, .document = u"111"_s, .department = u"Saude"_s});
        const Driver beatriz({.id = 11, .name = u"Beatriz"_s, .document = u"222"_s, .department = u"Educacao"_s});
        QVERIFY(LinkForm::offered(marcos));
        QVERIFY(!LinkForm::offered(Driver({.id = 12, .name = u"Carlos"_s, .active = false})));
        QVERIFY(!LinkForm::offered(Driver({.name = u"Sem id"_s})));
        // The second argument is the account's current driver id. Marcos (10) is not current
        // against 11, while Beatriz (11) is. With std::nullopt no driver is current.
        const QVariantMap row = LinkForm::choiceOf(marcos, 11);
        QCOMPARE(row.value(u"letter"_s), u"M"_s);
        // The secondary line is "department | document", so Saude and 111 give "Saude | 111".
        QCOMPARE(row.value(u"line"_s), u"Saude | 111"_s);
        QCOMPARE(row.value(u"current"_s), false);
        QCOMPARE(LinkForm::choiceOf(beatriz, 11).value(u"current"_s), true);
        QCOMPARE(LinkForm::choiceOf(beatriz, std::nullopt).value(u"current"_s), false);
    }

    // Account "2" in the fixture is linked to driver 10, so the form opens in its "linked" state.
    // Its choice list must hold exactly the store drivers that LinkForm::offered accepts.
    void linkFormOffersTheStoresActiveDrivers()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        LinkForm& form = *state.linkForm();
        state.act(u"2"_s, u"link"_s);
        QVERIFY(form.isOpen());
        QVERIFY(form.linked());
        QCOMPARE(form.title(), u"Vincular motorista"_s);
        QCOMPARE(form.confirmLabel(), u"Vincular"_s);
        int active = 0;
        for (const Driver& d : fx.store()->drivers())
            active += LinkForm::offered(d) ? 1 : 0;
        QCOMPARE(form.choiceCount(), active);
        // The current driver (10) is marked, and choosing it again links nothing new.
        const int choiceRole = form.choices()->roleNames().key("choice");
        // Scans every choice row and records the "current" flag of the one whose driver id is 10.
        bool marked = false;
        for (int row = 0; row < form.choices()->count(); ++row) {
            const QVariantMap choice = form.choices()->data(form.choices()->index(row, 0), choiceRole).toMap();
            if (form.choices()->get(row).value<Driver>().id() == 10)
                marked = choice.value(u"current"_s).toBool();
        }
        QVERIFY(marked);
        form.setChosenKey(u"10"_s);
        // Picking the already-linked driver leaves nothing to do, so canLink stays false until a
        // different driver (11) is chosen.
        QVERIFY(!form.canLink());
        form.setChosenKey(u"11"_s);
        QVERIFY(form.canLink());
        form.cancel();
        QVERIFY(!form.isOpen());
    }

    // The expected column has three cases. An invalid QVariant means the entry is accepted; a
    // valid empty string means it is refused with no visible message; any other text is the
    // message shown.
    void refusal_data()
    {
        QTest::addColumn<bool>("withAccessDialog");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("createAccess");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // null: saved; empty: silently ignored; else the message.
        QTest::addColumn<QVariant>("expected");
        const QString fill = u"Preencha o email e a senha de acesso."_s;
        const QString fillAll = u"Preencha nome, email e senha."_s;
        const QString badEmail = u"Email de acesso invalido."_s;
        const QString shortPassword = u"A senha deve ter pelo menos 8 caracteres."_s;
        QTest::newRow("register: blank name") << false << true << false << u"  "_s << QString() << QString() << QVariant(QString());
        QTest::newRow("register: without access") << false << true << false << u"Ana"_s << QString() << QString() << QVariant();
        // The rows fix the order of the checks. Presence of e-mail and password comes first, then
        // e-mail format, then length: "ana@" with the 7-character "segredo" reports the bad
        // e-mail, not the short password.
        QTest::newRow("register: access without e-mail") << false << true << true << u"Ana"_s << u" "_s << u"segredo"_s << QVariant(fill);
        QTest::newRow("register: access without password") << false << true << true << u"Ana"_s << u"a@b.com"_s << QString() << QVariant(fill);
        QTest::newRow("register: short password") << false << true << true << u"Ana"_s << u"a@b.com"_s << u"segredo"_s << QVariant(shortPassword);
        // Seven blanks count as a password that is present but too short, so the length message
        // appears rather than the "fill" one.
        QTest::newRow("register: blanks as password") << false << true << true << u"Ana"_s << u"a@b.com"_s << u"       "_s << QVariant(shortPassword);
        QTest::newRow("register: malformed e-mail") << false << true << true << u"Ana"_s << u"ana@"_s << u"segredo"_s << QVariant(badEmail);
        // The e-mail is trimmed before its format check. The password's trailing blank counts
        // toward its length: "segredo " is 8 characters and passes, while "segredo" at 7 fails.
        QTest::newRow("register: access ok") << false << true << true << u"Ana"_s << u" a@b.com "_s << u"segredo "_s << QVariant();
        // When editing an existing driver (isNew false), the access fields are not checked, even
        // with createAccess set and both fields empty.
        QTest::newRow("register: edit ignores access") << false << false << true << u"Ana"_s << QString() << QString() << QVariant();
        // The with-access dialog always needs all three fields, whatever createAccess says, and
        // reports any missing one with the same "fillAll" text.
        QTest::newRow("with access: no name") << true << true << false << QString() << u"a@b.com"_s << u"segredo"_s << QVariant(fillAll);
        QTest::newRow("with access: no e-mail") << true << true << false << u"Ana"_s << QString() << u"segredo"_s << QVariant(fillAll);
        QTest::newRow("with access: short password") << true << true << false << u"Ana"_s << u"a@b.com"_s << u"abc"_s << QVariant(shortPassword);
        QTest::newRow("with access: ok") << true << true << false << u"Ana"_s << u"a@b.com"_s << u"segredo1"_s << QVariant();
    }
    // Compares presence first, so an unexpected refusal or acceptance fails clearly before any
    // text comparison.
    void refusal()
    {
        QFETCH(bool, withAccessDialog);
        QFETCH(bool, isNew);
        QFETCH(bool, createAccess);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QVariant, expected);
        const auto kind = withAccessDialog ? DriverForm::Kind::WithAccess : DriverForm::Kind::Register;
        const std::optional<QString> got = DriverForm::refusal(kind, isNew, createAccess, name, email, password);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected.toString());
    }

    // Editing driver 10 changes only the name. The PUT body must still carry every other field
    // loaded from the store, including photoUrl, with the name trimmed.
    void editKeepsPhotosAndSendsTrimmedTexts()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        DriversPageState state;
        state.setStore(fx.store());
        fx.answer(u"PUT"_s, u"/api/drivers/10"_s, 200, QVariantMap{{u"id"_s, 10}, {u"name"_s, u"Marcos A."_s}});
        QVERIFY(state.openEdit(u"10"_s));
        DriverForm& form = *state.form();
        QCOMPARE(form.title(), u"Editar motorista"_s);
        form.setName(u"  Marcos A.  "_s);
        QSignalSpy messages(&state, &DriversPageState::message);
        QVERIFY(runTask(state.saveTask()));
        QVERIFY(!form.isOpen());
        // A successful save emits exactly one page message.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), u"Motorista atualizado."_s);
        // The expected literal spans two source lines. The dumped() round trip on both sides
        // removes that layout difference.
        const Json body = bodyOf(fx.server().requests("PUT", u"/api/drivers/10"_s).first());
        QCOMPARE(dumped(body), dumped(Json::parse(R"({"name":"Marcos A.","document":"111.222.333-44","phone":"(11) 98888-1111",
                                      "department":"Saude","photoUrl":"/files/marcos.jpg"})")));
    }

    // The two-step create: the driver POST succeeds with id 40, then the account POST is refused
    // with 409.
    void failedAccountStepKeepsTheDialogAndARetryMakesNoSecondDriver()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        DriversPageState state;
        state.setStore(fx.store());
        QSignalSpy messages(&state, &DriversPageState::message);
        fx.answer(u"POST"_s, u"/api/drivers"_s, 201,
                  QVariantMap{{u"id"_s, 40}, {u"name"_s, u"Lia"_s}, {u"document"_s, u"9"_s}, {u"phone"_s, u""_s}, {u"department"_s, u"Saude"_s}});
        fx.answer(u"POST"_s, u"/api/users"_s, 409, message(u"Email ja cadastrado"_s));
        state.openNew();
        DriverForm& form = *state.form();
        form.setName(u" Lia "_s);
        form.setDocument(u"9"_s);
        form.setDepartment(u"Saude"_s);
        form.setCreateAccess(true);
        form.setEmail(u"lia@x.com"_s);
        form.setPassword(u"segredo "_s);

        // A failed account step fails the whole task. The dialog stays open and is no longer
        // saving, so the user can correct the e-mail and retry.
        QVERIFY(!runTask(state.saveTask()));
        QVERIFY(form.isOpen());
        QVERIFY(!form.saving());
        // The failure is the form's; the snack bar stays quiet.
        QCOMPARE(form.errorText(), u"Erro: Email ja cadastrado"_s);
        QVERIFY(messages.isEmpty());
        // The fields keep exactly what was typed. The request, however, carried the trimmed name
        // "Lia" and the password untouched, trailing blank included.
        QCOMPARE(form.name(), u" Lia "_s);
        QCOMPARE(form.password(), u"segredo "_s);
        const Json userBody = bodyOf(fx.server().requests("POST", u"/api/users"_s).first());
        QCOMPARE(dumped(userBody["password"]), u"\"segredo \""_s);
        QCOMPARE(dumped(userBody["name"]), u"\"Lia\""_s);
        // The driver created in the first step already sits in the store although the task as a
        // whole failed.
        QCOMPARE(fx.store()->driverList().indexOfId(40) >= 0, true);

        // New success answers for the account and link routes let the retry complete. The retry
        // must reuse driver 40 rather than posting a second one.
        fx.answer(u"POST"_s, u"/api/users"_s, 201, QVariantMap{{u"id"_s, 8}, {u"name"_s, u"Lia"_s}, {u"email"_s, u"lia2@x.com"_s}, {u"role"_s, u"DRIVER"_s}});
        fx.answer(u"PUT"_s, u"/api/users/8/link-driver"_s, 200, QVariantMap{{u"id"_s, 8}});
        form.setEmail(u"lia2@x.com"_s);
        QVERIFY(runTask(state.saveTask()));
        QVERIFY(!form.isOpen());
        // The password is not kept past the dialog.
        QCOMPARE(form.password(), QString());
        QCOMPARE(messages.last().first().toString(), u"Motorista cadastrado."_s);
        // Exactly one driver POST across both attempts, and the link call names the driver kept
        // from the first attempt.
        QCOMPARE(fx.server().count("POST", u"/api/drivers"_s), 1);
        QCOMPARE(dumped(bodyOf(fx.server().requests("PUT", u"/api/users/8/link-driver"_s).first())), u"{\"driverId\":40}"_s);
    }

    // Creating a driver with access from the users page: the first task is created but not yet
    // awaited.
    void aSecondTapWhileSavingSendsNothing()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        QSignalSpy messages(&state, &UsersPageState::message);
        fx.answer(u"POST"_s, u"/api/drivers"_s, 201, QVariantMap{{u"id"_s, 41}, {u"name"_s, u"Rita"_s}});
        fx.answer(u"POST"_s, u"/api/users"_s, 201, QVariantMap{{u"id"_s, 9}, {u"name"_s, u"Rita"_s}, {u"email"_s, u"rita@x.com"_s}, {u"role"_s, u"DRIVER"_s}});
        fx.answer(u"PUT"_s, u"/api/users/9/link-driver"_s, 200, QVariantMap{{u"id"_s, 9}});
        state.openCreate();
        DriverForm& form = *state.createForm();
        form.setName(u"Rita"_s);
        form.setEmail(u"rita@x.com"_s);
        form.setPassword(u"segredo1"_s);
        auto first = state.saveCreateTask();
        // saving is already true before the first task is awaited. That flag is what makes the
        // second tap fail at once without sending anything.
        QVERIFY(form.saving());
        QVERIFY(!runTask(state.saveCreateTask()));
        // Only after the duplicate is refused does the first task run to its end, producing one
        // driver POST and one account POST.
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(fx.server().count("POST", u"/api/drivers"_s), 1);
        QCOMPARE(fx.server().count("POST", u"/api/users"_s), 1);
        QCOMPARE(messages.last().first().toString(), u"Motorista e acesso criados."_s);
    }

    // With only a name filled, the with-access checks refuse the entry. The text lands in the
    // form's errorText, not in a page message, and no request goes out.
    void refusedEntriesStayInTheForm()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        QSignalSpy messages(&state, &UsersPageState::message);
        state.openCreate();
        DriverForm& form = *state.createForm();
        form.setName(u"Rita"_s);
        QVERIFY(!runTask(state.saveCreateTask()));
        QCOMPARE(form.errorText(), u"Preencha nome, email e senha."_s);
        QVERIFY(form.isOpen());
        QVERIFY(messages.isEmpty());
        QCOMPARE(fx.server().count("POST", u"/api/drivers"_s), 0);
    }

    // Failures of link and password land in their form's errorText with no page message.
    // Deactivate has no form, so its failure surfaces as a page message instead.
    void accountActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("formError");
        QTest::newRow("link") << u"link"_s << 200 << u"Motorista vinculado com sucesso."_s << QString();
        QTest::newRow("link refused") << u"link"_s << 409 << QString() << u"Erro ao vincular: Recusado"_s;
        QTest::newRow("unlink") << u"unlink"_s << 200 << u"Motorista desvinculado."_s << QString();
        QTest::newRow("block") << u"deactivate"_s << 200 << u"Acesso de Marcos Almeida bloqueado."_s << QString();
        QTest::newRow("block refused") << u"deactivate"_s << 422 << u"Erro: Recusado"_s << QString();
        QTest::newRow("password") << u"password"_s << 200 << u"Senha de Marcos Almeida atualizada."_s << QString();
        QTest::newRow("password refused") << u"password"_s << 422 << QString() << u"Erro: Recusado"_s;
    }
    // One scenario per row against account "2" (Marcos Almeida, linked to driver 10). The success
    // or refusal answer is registered before the action runs.
    void accountActions()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, formError);
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        QSignalSpy messages(&state, &UsersPageState::message);
        // Success answers are a minimal {"id":2} body; refusals carry the "Recusado" message.
        const QVariant answer = status < 300 ? QVariant(QVariantMap{{u"id"_s, 2}}) : QVariant(message(u"Recusado"_s));
        bool done = false;
        FormState* form = nullptr;
        // Link and unlink both go through the link form with driver 11 chosen. linkTask(true)
        // unlinks, and the same route is used for both.
        if (action == u"link" || action == u"unlink") {
            fx.answer(u"PUT"_s, u"/api/users/2/link-driver"_s, status, answer);
            state.act(u"2"_s, u"link"_s);
            form = state.linkForm();
            state.linkForm()->setChosenKey(u"11"_s);
            done = runTask(state.linkTask(action == u"unlink"));
        } else if (action == u"deactivate") {
            fx.answer(u"POST"_s, u"/api/users/2/deactivate"_s, status, answer);
            done = runTask(state.setActiveTask(u"2"_s, false));
        } else {
            fx.answer(u"POST"_s, u"/api/users/2/password"_s, status, answer);
            state.act(u"2"_s, u"password"_s);
            form = state.passwordForm();
            QCOMPARE(state.passwordForm()->prompt(), u"Informe a nova senha para Marcos Almeida."_s);
            state.passwordForm()->setPassword(u" nova senha "_s);
            done = runTask(state.savePasswordTask());
            // The new password is sent exactly as typed, blanks around it included.
            QCOMPARE(dumped(bodyOf(fx.server().requests("POST", u"/api/users/2/password"_s).first())),
                     u"{\"password\":\" nova senha \"}"_s);
        }
        QCOMPARE(done, status < 300);
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().first().toString(), expectedMessage);
        // At most one page message per action, so a failure is never reported twice.
        QVERIFY(messages.size() <= 1);
        if (form) {
            // A form closes after a good save, stays open with the failure after a refused one.
            QCOMPARE(form->isOpen(), status >= 300);
            QCOMPARE(form->errorText(), formError);
        }
        // Reads account 2 back from the store after the task.
        const ManagedUser after = *fx.store()->userList().findById(2);
        // The store's copy changes only when the server took the change.
        const std::optional<int> expectedDriver =
            status >= 300 ? std::optional<int>(10) : action == u"link" ? std::optional<int>(11)
                                                    : action == u"unlink" ? std::nullopt : std::optional<int>(10);
        QCOMPARE(after.driverId(), expectedDriver);
        // The account turns inactive only when deactivation succeeded. Every path must also leave
        // the page no longer busy.
        QCOMPARE(after.active(), !(action == u"deactivate" && status < 300));
        QVERIFY(!state.busy());
    }

    // Choosing "deactivate" from the menu emits confirmationRequested with the account key, the
    // title, the question naming the account, and the confirm label.
    void blockingAsksFirst()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        QSignalSpy asked(&state, &UsersPageState::confirmationRequested);
        state.act(u"2"_s, u"deactivate"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), u"2"_s);
        QCOMPARE(asked.first().at(1).toString(), u"Inativar usuario"_s);
        QCOMPARE(asked.first().at(2).toString(), u"Deseja bloquear o acesso de Marcos Almeida? O historico sera mantido."_s);
        QCOMPARE(asked.first().at(3).toString(), u"Inativar"_s);
        // Asking sends nothing.
        QCOMPARE(fx.server().count("POST", u"/api/users/2/deactivate"_s), 0);
    }

    // Accounts need at least 8 characters, administrators at least 10. Blanks count toward the
    // length, but a blank-only text is refused even at 10 characters.
    void password_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("blanks only") << u"          "_s << false << false;
        QTest::newRow("seven characters") << u"Xy7#pq2"_s << false << false;
        QTest::newRow("eight characters") << u"Xy7#pq2L"_s << false << true;
        QTest::newRow("blanks around, kept") << u" nova senha "_s << false << true;
        QTest::newRow("administrator, nine") << u"Xy7#pq2Lm"_s << true << false;
        QTest::newRow("administrator, ten") << u"Xy7#pq2Lmz"_s << true << true;
    }
    void password()
    {
        QFETCH(QString, password);
        QFETCH(bool, administrator);
        QFETCH(bool, accepted);
        // The second argument selects the administrator rule: the 9-character row passes for an
        // ordinary account and fails for an administrator.
        QCOMPARE(AccountPasswordForm::accepted(password, administrator), accepted);
    }

    // Setting an administrator's password asks for the longer one.
    void passwordRuleFollowsTheAccount()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        state.act(u"1"_s, u"password"_s);
        state.passwordForm()->setPassword(u"Xy7#pq2Lm"_s);
        QVERIFY(!state.passwordForm()->acceptable());
        QCOMPARE(state.passwordForm()->requirement(), u"Minimo de 10 caracteres para administradores."_s);
        // Cancelling before the second act() makes the form reopen for account 2 instead of
        // keeping account 1's state.
        state.passwordForm()->cancel();
        state.act(u"2"_s, u"password"_s);
        state.passwordForm()->setPassword(u"Xy7#pq2Lm"_s);
        QVERIFY(state.passwordForm()->acceptable());
        QCOMPARE(state.passwordForm()->requirement(), u"Minimo de 8 caracteres."_s);
    }

    // Three blanks are refused before any request is built. The save task fails, nothing is
    // posted, and cancelling wipes the typed text.
    void blankPasswordSendsNothing()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        state.act(u"2"_s, u"password"_s);
        state.passwordForm()->setPassword(u"   "_s);
        QVERIFY(!state.passwordForm()->acceptable());
        QVERIFY(!runTask(state.savePasswordTask()));
        QCOMPARE(fx.server().count("POST", u"/api/users/2/password"_s), 0);
        // Cancelled, the typed text is gone.
        state.passwordForm()->cancel();
        QCOMPARE(state.passwordForm()->password(), QString());
    }

    // The signed-in administrator's own account: the server takes one's own new password only with
    // the current one, so the dialog asks it and sends it along.
    void ownPasswordAsksAndSendsTheCurrentOne()
    {
        // setUserId(1) makes account 1 the signed-in one, which turns the dialog into its
        // own-account variant. A 204 answer with no body counts as success.
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        fx.store()->setUserId(1);
        UsersPageState state;
        state.setStore(fx.store());
        fx.answer(u"POST"_s, u"/api/users/1/password"_s, 204, QVariant());
        // The form pointer is taken before act() and used throughout, so the page reuses one
        // password form for every account it opens.
        AccountPasswordForm* form = state.passwordForm();
        state.act(u"1"_s, u"password"_s);
        QVERIFY(form->isOpen());
        QVERIFY(form->ownAccount());
        QCOMPARE(form->prompt(), u"Informe a sua senha atual e a nova senha."_s);
        form->setPassword(u"NovaSenha1"_s);
        // Without the current password nothing can be sent.
        QVERIFY(!form->acceptable());
        QVERIFY(!runTask(state.savePasswordTask()));
        QCOMPARE(fx.server().count("POST", u"/api/users/1/password"_s), 0);
        form->setCurrentPassword(u"Demo@2026"_s);
        // Once the current password is set, the body carries both fields. After success the form
        // closes and forgets the current password.
        QVERIFY(runTask(state.savePasswordTask()));
        QCOMPARE(dumped(bodyOf(fx.server().requests("POST", u"/api/users/1/password"_s).first())),
                 u"{\"password\":\"NovaSenha1\",\"currentPassword\":\"Demo@2026\"}"_s);
        QVERIFY(!form->isOpen());
        QCOMPARE(form->currentPassword(), QString());
        // Another account is still set without it.
        state.act(u"2"_s, u"password"_s);
        QVERIFY(!form->ownAccount());
        QCOMPARE(form->prompt(), u"Informe a nova senha para Marcos Almeida."_s);
    }

    // The rows model is one flat list. Row 0 is the users header with count 5, rows 1–5 are users,
    // row 6 is the drivers header with count 3, and rows 7–9 are drivers.
    void rowsFollowTheStoreListsWithoutAReset()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        PeopleRowsModel& rows = *state.rows();
        QCOMPARE(rows.rowCount(), 2 + 5 + 3);
        QCOMPARE(rows.data(rows.index(0), PeopleRowsModel::KindRole).toString(), u"usersHeader"_s);
        QCOMPARE(rows.data(rows.index(0), PeopleRowsModel::CountRole).toInt(), 5);
        QCOMPARE(rows.data(rows.index(6), PeopleRowsModel::KindRole).toString(), u"driversHeader"_s);
        QCOMPARE(rows.data(rows.index(6), PeopleRowsModel::CountRole).toInt(), 3);
        QCOMPARE(rows.data(rows.index(7), PeopleRowsModel::RecordRole).value<Driver>().name(), u"Marcos Almeida"_s);
        QCOMPARE(rows.data(rows.index(0), PeopleRowsModel::CardRole).toMap().value(u"emptyText"_s).toString(),
                 u"Nenhum usuario cadastrado."_s);
        QCOMPARE(rows.data(rows.index(6), PeopleRowsModel::CardRole).toMap().value(u"title"_s).toString(), u"Motoristas"_s);
        // Every driver card must have a status label; its exact wording is covered by the label
        // tests.
        QCOMPARE(rows.data(rows.index(7), PeopleRowsModel::CardRole).toMap().value(u"statusLabel"_s).toString().isEmpty(), false);

        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        // Saving a new driver must reach the model as one insertion at the end of the driver
        // section, not as a reset.
        fx.answer(u"POST"_s, u"/api/drivers"_s, 201, QVariantMap{{u"id"_s, 50}, {u"name"_s, u"Novo"_s}});
        runTask(fx.store()->saveDriver(Driver({.name = u"Novo"_s})));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // For rowsInserted the second argument is the first new row. 1 + 5 + 1 + 3 rows put the
        // new driver at row 10, and the drivers header count rises to 4.
        QCOMPARE(inserted.first().at(1).toInt(), 10);
        QCOMPARE(rows.data(rows.index(6), PeopleRowsModel::CountRole).toInt(), 4);
        QCOMPARE(rows.data(rows.index(10), PeopleRowsModel::RecordRole).value<Driver>().name(), u"Novo"_s);
    }

    // An account card shows its linked driver's name, so renaming driver 10 must refresh the card
    // of account "2", not only the driver's own row.
    void linkedLineFollowsARenamedDriver()
    {
        FixtureStore fx(u"people.json"_s);
        fx.start(UserRole::admin);
        UsersPageState state;
        state.setStore(fx.store());
        PeopleRowsModel& rows = *state.rows();
        int accountRow = -1;
        // The account's position among the user rows depends on the model's ordering, so the test
        // searches rows 1–5 by key instead of assuming a row.
        for (int row = 1; row <= 5; ++row) {
            if (rows.data(rows.index(row), PeopleRowsModel::KeyRole).toString() == u"2"_s)
                accountRow = row;
        }
        QVERIFY(accountRow > 0);
        const auto linkedText = [&] {
            return rows.data(rows.index(accountRow), PeopleRowsModel::CardRole).toMap().value(u"linkedText"_s).toString();
        };
        QCOMPARE(linkedText(), u"Vinculado a: Marcos Almeida"_s);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        fx.answer(u"PUT"_s, u"/api/drivers/10"_s, 200, QVariantMap{{u"id"_s, 10}, {u"name"_s, u"Marcos A."_s}});
        Driver renamed = *fx.store()->driverList().findById(10);
        // Driver is built from its Data, so the rename copies the stored data, changes only the
        // name and builds a new Driver from it.
        renamed = Driver([&] { Driver::Data d = renamed.data(); d.name = u"Marcos A."_s; return d; }());
        runTask(fx.store()->saveDriver(renamed));
        QCOMPARE(linkedText(), u"Vinculado a: Marcos A."_s);
        bool cardChanged = false;
        // The card counts as refreshed if any dataChanged range, from its first to its last index,
        // covers the account row.
        for (const QList<QVariant>& args : changed) {
            const QModelIndex first = args.at(0).value<QModelIndex>();
            const QModelIndex last = args.at(1).value<QModelIndex>();
            if (first.row() <= accountRow && last.row() >= accountRow)
                cardChanged = true;
        }
        QVERIFY(cardChanged);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT test class is
// declared in this .cpp rather than in a header.
QTEST_MAIN(TestPeoplePages)
#include "tst_people_pages.moc"
