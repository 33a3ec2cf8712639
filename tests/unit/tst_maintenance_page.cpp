/*
 * Tests the maintenance feature in two layers. Data-driven rows drive the pure rule functions: km
 * status thresholds, date reminders, checklist JSON, and amount and whole-number parsing. The page
 * states are then tested over a store answered by a scripted fixture server. The Page helper
 * starts the fixture with a role, hands its store and device to a MaintenancePageState and spies
 * on that state's message signal. Each store test scripts an answer with fx.answer, runs the task
 * to completion with runTask, and inspects the recorded request body through bodyOf. The parts,
 * workshops and templates states are wired the same way by hand, but as admin.
 */
#include "data/store/maintenance_area.h"
#include "features/maintenance/completion_form.h"
#include "features/maintenance/maintenance_page_state.h"
#include "features/maintenance/maintenance_rules.h"
#include "features/maintenance/part_form.h"
#include "features/maintenance/parts_page_state.h"
#include "features/maintenance/schedule_form.h"
#include "features/maintenance/template_form.h"
#include "features/maintenance/templates_page_state.h"
#include "features/maintenance/workshops_page_state.h"
#include "fixture_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace MaintenanceRules;
using namespace std::chrono_literals;

namespace {

// Parses a recorded request body. A key that was never sent reads back as Undefined, and
// QJsonValue::isNull is true only for an explicit JSON null, so the isNull checks below prove the
// key went out as null.
QJsonObject bodyOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// The page over a real store answering from tests/fixtures/maintenance.json (today 15/12/2026).
struct Page
{
    // Members are built in declaration order, so the fixture exists before the state and the spy
    // is attached to an already-constructed state; the state is also destroyed before the store it
    // points at.
    FixtureStore fx{QStringLiteral("maintenance.json")};
    MaintenancePageState state;
    QSignalSpy messages{&state, &MaintenancePageState::message};

    // The role defaults to maintenance, and start runs before the store and device are taken from
    // the fixture and given to the state.
    explicit Page(UserRole role = UserRole::maintenance)
    {
        fx.start(role);
        state.setStore(fx.store());
        state.setDevice(fx.device());
    }
    // Looks up the role's integer id by name through roleNames; a name that is not there makes
    // QHash::key return 0, which is Qt::DisplayRole.
    QStringList keys(RecordFilterModel* model, const char* role = "key")
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->data(model->index(row, 0), model->roleNames().key(role)).toString();
        return out;
    }
    // Reads a role whose value is a map, such as card, tile or history; a row out of range gives
    // an invalid index and so an empty map.
    QVariantMap roleMap(RecordFilterModel* model, int row, const char* role)
    {
        return model->data(model->index(row, 0), model->roleNames().key(role)).toMap();
    }
    // Gives the first argument of the most recent message emission, or an empty string when
    // nothing was said yet.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().first().toString(); }
};

} // namespace

// QTest runs every private slot in declaration order, and each store test builds its own Page, so
// no server script or count carries over between tests.
class TestMaintenancePage : public QObject
{
    Q_OBJECT

private slots:
    // ---- Rules ----------------------------------------------------------------------------------

    void kmStatus_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("remainingText");
        // The rows probe both sides of each threshold: zero and below are overdue, 1 to 100 are
        // critical, 101 to 500 are a warning and 501 upward is OK.
        QTest::newRow("0 left") << 0 << "VENCIDA" << "Revisao vencida" << int(BadgeLevel::Danger) << "0 km atrasada";
        // remainingTextOf takes the raw value, so -250 prints without its sign, as 250 km late.
        QTest::newRow("250 late") << -250 << "VENCIDA" << "Revisao vencida" << int(BadgeLevel::Danger) << "250 km atrasada";
        QTest::newRow("1 left") << 1 << "CRITICO" << "Critico - ate 100 km" << int(BadgeLevel::Danger) << "1 km restam";
        QTest::newRow("100 left") << 100 << "CRITICO" << "Critico - ate 100 km" << int(BadgeLevel::Danger) << "100 km restam";
        QTest::newRow("101 left") << 101 << "AVISO" << "Aviso - ate 500 km" << int(BadgeLevel::Warning) << "101 km restam";
        QTest::newRow("500 left") << 500 << "AVISO" << "Aviso - ate 500 km" << int(BadgeLevel::Warning) << "500 km restam";
        QTest::newRow("501 left") << 501 << "OK" << "Em dia" << int(BadgeLevel::Ok) << "501 km restam";
    }
    void kmStatus()
    {
        QFETCH(int, remaining);
        // The status is computed once and the badge, heading and level are all derived from it,
        // while the remaining text is taken from the number directly.
        const KmStatus status = kmStatusOf(remaining);
        QTEST(badgeTextOf(status), "badge");
        QTEST(headingOf(status), "heading");
        QTEST(int(levelOf(status)), "level");
        QTEST(remainingTextOf(remaining), "remainingText");
    }

    void dateReminder_data()
    {
        QTest::addColumn<QDate>("scheduled");
        QTest::addColumn<int>("reminder");
        QTest::addColumn<QString>("text");
        // With a 30-day window, one day late uses the singular "dia" and five uses the plural; 30
        // days ahead is still Soon, and 31 gives None with empty text.
        QTest::newRow("overdue 1 day") << QDate(2026, 12, 14) << int(DateReminder::Overdue) << "Atrasada ha 1 dia";
        QTest::newRow("overdue 5 days") << QDate(2026, 12, 10) << int(DateReminder::Overdue) << "Atrasada ha 5 dias";
        QTest::newRow("today") << QDate(2026, 12, 15) << int(DateReminder::Today) << "Hoje";
        QTest::newRow("tomorrow") << QDate(2026, 12, 16) << int(DateReminder::Soon) << "Amanha";
        QTest::newRow("in 30 days") << QDate(2027, 1, 14) << int(DateReminder::Soon) << "Em 30 dias";
        QTest::newRow("in 31 days") << QDate(2027, 1, 15) << int(DateReminder::None) << "";
    }
    void dateReminder()
    {
        QFETCH(QDate, scheduled);
        // The day is fixed here rather than read from a clock so the rows keep their meaning; 30
        // is the reminder window in days.
        const QDate today(2026, 12, 15);
        QTEST(int(dateReminderOf(scheduled, today, 30)), "reminder");
        QTEST(dateReminderText(scheduled, today, 30), "text");
    }

    void checklistJsonHoldsSixItemsInOrder()
    {
        // The six booleans map by position onto six fixed labels, and the expected string keeps
        // the keys in that same order.
        const QString json = checklistJson({true, false, true, false, false, true});
        QCOMPARE(json, u"{\"Oleo e filtros conferidos\":true,\"Freios conferidos\":false,"
                       "\"Pneus e calibragem conferidos\":true,\"Luzes e eletrica conferidas\":false,"
                       "\"Suspensao e direcao conferidas\":false,\"Sem vazamentos aparentes\":true}"_s);
        QCOMPARE(completedChecklistItems(json), 3);
        // An empty list counts as no item conferred.
        QCOMPARE(completedChecklistItems(checklistJson({})), 0);
    }

    void checklistReadBack_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("count");
        // Only values that are exactly JSON true are counted: text that is not JSON, an array or
        // empty text gives 0, and the string "true" or the number 1 do not count.
        QTest::newRow("not json") << "Oleo ok" << 0;
        QTest::newRow("a list") << "[true,true]" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("three true") << "{\"a\":true,\"b\":true,\"c\":true,\"d\":false}" << 3;
        QTest::newRow("only exact true") << "{\"a\":\"true\",\"b\":1,\"c\":true}" << 1;
    }
    void checklistReadBack()
    {
        QFETCH(QString, json);
        QTEST(completedChecklistItems(json), "count");
    }

    void amountEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("value");
        // Comma and point are both accepted as decimal marks; when both appear, points group
        // thousands and the comma marks decimals.
        QTest::newRow("thousands and comma") << "1.500,00" << true << QVariant(1500.0);
        QTest::newRow("comma decimals") << "12,50" << true << QVariant(12.5);
        QTest::newRow("comma decimals 2") << "150,75" << true << QVariant(150.75);
        QTest::newRow("one comma decimal") << "150,5" << true << QVariant(150.5);
        QTest::newRow("point decimals") << "12.50" << true << QVariant(12.5);
        // A lone point followed by exactly three digits is read as grouping (1.500 gives 1500),
        // while two digits after it are decimals (12.50 gives 12.5).
        QTest::newRow("point thousands") << "1.500" << true << QVariant(1500.0);
        QTest::newRow("millions") << "1.234.567,89" << true << QVariant(1234567.89);
        QTest::newRow("blanks around") << "  80 " << true << QVariant(80.0);
        // A blank entry is valid but has no value, which is how an optional field is left empty.
        QTest::newRow("empty") << "" << true << QVariant();
        QTest::newRow("word") << "abc" << false << QVariant();
        QTest::newRow("negative") << "-5" << false << QVariant();
        QTest::newRow("two commas") << "1,5,0" << false << QVariant();
        // Groups after a point must be three digits, so 1.50,00 is refused, as are a minus sign, a
        // currency sign and two commas.
        QTest::newRow("bad grouping") << "1.50,00" << false << QVariant();
        QTest::newRow("points mixed") << "1.5.0" << false << QVariant();
        QTest::newRow("currency sign") << "R$ 10" << false << QVariant();
    }
    void amountEntry()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const Reading reading = readAmount(text);
        QTEST(reading.valid, "valid");
        // An invalid QVariant in the row means no value may be present, whether the text was valid
        // or not.
        QCOMPARE(reading.value.has_value(), value.isValid());
        if (value.isValid())
            QCOMPARE(*reading.value, value.toDouble());
    }

    void wholeNumberEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "5000" << true << 5000;
        QTest::newRow("grouped") << "48.210" << true << 48210;
        // The int column cannot hold "no value", so -1 stands for it in this table.
        QTest::newRow("empty") << "" << true << -1;
        QTest::newRow("decimal") << "48210,5" << false << -1;
        QTest::newRow("word") << "muito" << false << -1;
        // Eleven digits go past the 32-bit int range of 2147483647, and the reading is refused
        // rather than kept.
        QTest::newRow("too big") << "99999999999" << false << -1;
    }
    void wholeNumberEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const Reading reading = readWholeNumber(text);
        QTEST(reading.valid, "valid");
        QCOMPARE(reading.value ? int(*reading.value) : -1, value);
    }

    // ---- The page over the store ------------------------------------------------------------------

    void vehiclesAreClassifiedAndCounted()
    {
        Page page;
        // Keys are vehicle ids as strings, and the fixture's six vehicles fall two, one, two and
        // one into the four classes.
        QCOMPARE(page.keys(page.state.overdueVehicles()), QStringList({u"1"_s, u"2"_s}));
        QCOMPARE(page.keys(page.state.criticalVehicles()), QStringList({u"3"_s}));
        QCOMPARE(page.keys(page.state.warningVehicles()), QStringList({u"4"_s, u"5"_s}));
        QCOMPARE(page.keys(page.state.upToDateVehicles()), QStringList({u"6"_s}));
        QCOMPARE(page.state.overdueCount(), 2);
        QCOMPARE(page.state.criticalCount(), 1);
        QCOMPARE(page.state.warningCount(), 2);
        // Row 1 of the overdue list is due at 50000 km with 50250 km on the clock: 50000 - 50250 =
        // -250, shown as 250 km late.
        const QVariantMap card = page.roleMap(page.state.overdueVehicles(), 1, "card");
        QCOMPARE(card.value(u"title"_s).toString(), u"BBB1B11 — Fiat Strada"_s);
        QCOMPARE(card.value(u"remainingText"_s).toString(), u"250 km atrasada"_s);
        QCOMPARE(card.value(u"currentKmText"_s).toString(), u"Atual: 50250 km"_s);
        QCOMPARE(card.value(u"nextKmText"_s).toString(), u"Revisao: 50000 km"_s);
    }

    void schedulesShowPendingRemindersAndTheLatestHistory()
    {
        Page page;
        QCOMPARE(page.state.pendingCount(), 5);
        // Today, tomorrow, in 30 days and 5 days late; 31 days ahead is not yet a reminder.
        QCOMPARE(page.state.dueByDateCount(), 4);
        // Twelve schedules are done, yet recentHistory lists only eight, starting with schedule
        // 200.
        QCOMPARE(page.state.doneCount(), 12);
        QCOMPARE(page.keys(page.state.recentHistory()).size(), 8);
        QCOMPARE(page.keys(page.state.recentHistory()).first(), u"200"_s);

        const QVariantMap first = page.roleMap(page.state.pendingSchedules(), 0, "tile");
        QCOMPARE(first.value(u"title"_s).toString(), u"Troca de oleo"_s);
        // The info line joins plate, date and cost with bullets, and the cost is printed with a
        // point decimal even though entries are typed with a comma.
        QCOMPARE(first.value(u"infoLine"_s).toString(), u"AAA0A00 • 15/12/2026 • R$ 150.50"_s);
        QCOMPARE(first.value(u"reminderText"_s).toString(), u"Hoje"_s);
        QCOMPARE(first.value(u"recurring"_s).toBool(), true);
        QCOMPARE(page.roleMap(page.state.pendingSchedules(), 1, "tile").value(u"title"_s).toString(), u"Revisao preventiva"_s);

        const QVariantMap history = page.roleMap(page.state.recentHistory(), 0, "history");
        QCOMPARE(history.value(u"title"_s).toString(), u"BBB1B11 - Revisao preventiva"_s);
        QCOMPARE(history.value(u"costLine"_s).toString(), u"Custo real: R$ 410.50"_s);
        QCOMPARE(history.value(u"kmLine"_s).toString(), u"Concluida em 39000 km"_s);
        QCOMPARE(history.value(u"dateLine"_s).toString(), u"Data: 01/11/2026"_s);
        // The checklist line counts the true items of the stored checklist JSON, three in this
        // record.
        QCOMPARE(history.value(u"checklistLine"_s).toString(), u"3 itens de checklist conferidos"_s);
        QCOMPARE(history.value(u"rating"_s).toInt(), 4);
    }

    void aWiderReminderWindowCountsTheLaterSchedule()
    {
        Page page;
        // Changing the reminder days on the store's maintenance area is read back at once: the
        // schedule 31 days ahead now counts, giving 5, and row 3 says "Em 31 dias".
        page.fx.store()->maintenance()->setReminderDays(31);
        QCOMPARE(page.state.dueByDateCount(), 5);
        QCOMPARE(page.roleMap(page.state.pendingSchedules(), 3, "tile").value(u"reminderText"_s).toString(), u"Em 31 dias"_s);
    }

    void schedulingSendsTheEntriesAndReloadsVehicles()
    {
        Page page;
        // The POST answer is scripted before the dialog opens, so the save below gets a 201 with
        // the created schedule.
        page.fx.answer(u"POST"_s, u"/api/schedules"_s, 201,
                       QVariantMap{{u"id"_s, 120}, {u"vehicle"_s, QVariantMap{{u"id"_s, 3}, {u"plate"_s, u"CCC2C22"_s}}},
                                   {u"scheduledDate"_s, u"2026-12-22T00:00:00"_s}, {u"status"_s, u"PENDING"_s}});
        QVERIFY(page.state.openSchedule(u"3"_s));
        ScheduleForm& form = *page.state.scheduleForm();
        QCOMPARE(form.title(), u"Agendar revisao — CCC2C22"_s);
        // The proposed date is seven days after the fixture's current day.
        QCOMPARE(form.scheduledDate()->date(), QDate(2026, 12, 22));
        QCOMPARE(form.serviceType(), u"Revisao preventiva"_s);
        // The earliest pickable date is the current day, and the latest lies more than five years
        // later.
        QCOMPARE(form.scheduledDate()->minimumDate(), QDate(2026, 12, 15));
        QVERIFY(form.scheduledDate()->maximumDate() > QDate(2031, 12, 1));
        form.setWorkshopName(u"Oficina Central"_s);
        form.setEstimatedCost(u"1.500,00"_s);
        form.setRecurring(true);
        form.setIntervalKm(u"10.000"_s);
        // Vehicle loads are counted before saving, so the +1 at the end proves exactly one reload
        // after a successful save.
        const int vehicleLoads = page.fx.server().count("GET", "/api/vehicles");

        QVERIFY(runTask(page.state.saveScheduleTask()));
        const QJsonObject body = bodyOf(page.fx.server().requests("POST", "/api/schedules").first().body);
        QCOMPARE(body.value(u"vehicleId"_s).toInt(), 3);
        // The date is sent as a bare date, even though the server answers with a time.
        QCOMPARE(body.value(u"scheduledDate"_s).toString(), u"2026-12-22"_s);
        QCOMPARE(body.value(u"workshopName"_s).toString(), u"Oficina Central"_s);
        QCOMPARE(body.value(u"serviceType"_s).toString(), u"Revisao preventiva"_s);
        // The description left untouched goes out as explicit null.
        QVERIFY(body.value(u"description"_s).isNull());
        // The entry "1.500,00" reaches the body as 1500.0, and "10.000" becomes 10000 km.
        QCOMPARE(body.value(u"estimatedCost"_s).toDouble(), 1500.0);
        QCOMPARE(body.value(u"isRecurring"_s).toBool(), true);
        QCOMPARE(body.value(u"recurringIntervalKm"_s).toInt(), 10000);
        QVERIFY(!form.isOpen());
        // After the save the form closes and the pending count goes from 5 to 6.
        QCOMPARE(page.state.pendingCount(), 6);
        QCOMPARE(page.fx.server().count("GET", "/api/vehicles"), vehicleLoads + 1);
        QCOMPARE(page.lastMessage(), u"Revisao agendada"_s);
    }

    void refusedEntriesSendNothing_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<QString>("interval");
        // Each row leaves exactly one bad entry; an empty interval is refused only when the
        // schedule is recurring, while an interval with recurring off is harmless.
        QTest::newRow("cost not a number") << "mil reais" << false << "5000";
        QTest::newRow("interval not a number") << "" << true << "cinco mil";
        QTest::newRow("interval missing") << "" << true << "";
    }
    void refusedEntriesSendNothing()
    {
        QFETCH(QString, cost);
        QFETCH(bool, recurring);
        QFETCH(QString, interval);
        Page page;
        QVERIFY(page.state.openSchedule(u"1"_s));
        ScheduleForm& form = *page.state.scheduleForm();
        form.setEstimatedCost(cost);
        form.setRecurring(recurring);
        form.setIntervalKm(interval);
        // The field error is visible before saving is attempted.
        QVERIFY(!form.estimatedCostError().isEmpty() || !form.intervalKmError().isEmpty());
        // Refusal happens locally: no POST is made, the dialog stays open and the typed text is
        // kept exactly as entered.
        QVERIFY(!runTask(page.state.saveScheduleTask()));
        QCOMPARE(page.fx.server().count("POST", "/api/schedules"), 0);
        QVERIFY(form.isOpen());
        QCOMPARE(form.estimatedCost(), cost);
    }

    void aFailedScheduleKeepsTheDialog()
    {
        Page page;
        // A 422 with a message is scripted; the dialog prefixes that message with "Erro: ".
        page.fx.answer(u"POST"_s, u"/api/schedules"_s, 422, QVariantMap{{u"message"_s, u"Veiculo inativo"_s}});
        QVERIFY(page.state.openSchedule(u"2"_s));
        page.state.scheduleForm()->setWorkshopName(u"Auto Pecas"_s);
        QVERIFY(!runTask(page.state.saveScheduleTask()));
        QVERIFY(page.state.scheduleForm()->isOpen());
        // The saving flag returns to false after the failure, and the typed workshop name
        // survives.
        QVERIFY(!page.state.scheduleForm()->saving());
        QCOMPARE(page.state.scheduleForm()->errorText(), u"Erro: Veiculo inativo"_s);
        QCOMPARE(page.state.scheduleForm()->workshopName(), u"Auto Pecas"_s);
    }

    void completionSendsChecklistRatingAndInvoice()
    {
        Page page;
        QVERIFY(page.state.openCompletion(u"100"_s));
        CompletionForm& form = *page.state.completionForm();
        QCOMPARE(form.title(), u"Concluir — AAA0A00"_s);
        // The checklist opens with all six boxes unchecked.
        QCOMPARE(form.checked(), QVariantList({false, false, false, false, false, false}));
        // "1.250,40" is sent as 1250.4, and "50.100" as 50100 km.
        form.setActualCost(u"1.250,40"_s);
        form.setCompletedKm(u"50.100"_s);
        form.setChecked(0, true);
        form.setChecked(5, true);
        form.setRating(4);
        form.setMechanicNotes(u"Troca de filtro"_s);
        // Picking takes the fixture device's photo, uploads it, and stores the URL from the upload
        // answer on the form.
        runTask(page.state.pickInvoiceTask());
        QCOMPARE(form.invoiceUrl(), u"/files/invoice_1.jpg"_s);
        QVERIFY(!form.uploading());
        const RecordedRequest upload = page.fx.server().requests("POST", "/api/upload").first();
        // The uploaded file name embeds the current time in milliseconds since the epoch, so the
        // test rebuilds it from the same fixture clock.
        const QByteArray fileName = "invoice_" + QByteArray::number(page.fx.clock().now().toMSecsSinceEpoch()) + ".jpg";
        QVERIFY(upload.body.contains(fileName));

        QVERIFY(runTask(page.state.saveCompletionTask()));
        const QJsonObject body = bodyOf(page.fx.server().requests("POST", "/api/schedules/100/complete").first().body);
        QCOMPARE(body.value(u"actualCost"_s).toDouble(), 1250.4);
        QCOMPARE(body.value(u"completedKm"_s).toInt(), 50100);
        QCOMPARE(body.value(u"workshopRating"_s).toInt(), 4);
        QCOMPARE(body.value(u"invoicePhotoUrl"_s).toString(), u"/files/invoice_1.jpg"_s);
        QCOMPARE(body.value(u"mechanicNotes"_s).toString(), u"Troca de filtro"_s);
        // Boxes 0 and 5 were set, so two items read back as conferred.
        QCOMPARE(completedChecklistItems(body.value(u"checklistJson"_s).toString()), 2);
        QVERIFY(!form.isOpen());
        QCOMPARE(page.lastMessage(), u"Revisao concluida"_s);
    }

    void completionWithNothingChosenSendsNulls()
    {
        Page page;
        QVERIFY(page.state.openCompletion(u"101"_s));
        QVERIFY(runTask(page.state.saveCompletionTask()));
        const QJsonObject body = bodyOf(page.fx.server().requests("POST", "/api/schedules/101/complete").first().body);
        // With nothing chosen, rating, invoice URL and cost go out as explicit null, while the
        // checklist still goes out with all six items false.
        QVERIFY(body.value(u"workshopRating"_s).isNull());
        QVERIFY(body.value(u"invoicePhotoUrl"_s).isNull());
        QVERIFY(body.value(u"actualCost"_s).isNull());
        QCOMPARE(body.value(u"checklistJson"_s).toString(), checklistJson({}));
    }

    void completionWaitsForTheInvoiceUpload()
    {
        Page page;
        // The 300 ms delay keeps the upload in flight while the save starts.
        page.fx.server().setDelay("POST", "/api/upload", 300ms);
        QVERIFY(page.state.openCompletion(u"100"_s));
        CompletionForm& form = *page.state.completionForm();
        // The upload task is started but not awaited, so the form shows uploading at once.
        QCoro::Task<bool> upload = page.state.uploadInvoiceTask(FixtureStore::sampleJpeg());
        QVERIFY(form.uploading());
        // The save starts during the upload, waits for it, and then sends the URL it produced, as
        // the body check below shows.
        const bool saved = runTask(page.state.saveCompletionTask());
        QVERIFY(saved);
        QVERIFY(runTask(std::move(upload)));
        const QJsonObject body = bodyOf(page.fx.server().requests("POST", "/api/schedules/100/complete").first().body);
        QCOMPARE(body.value(u"invoicePhotoUrl"_s).toString(), u"/files/invoice_1.jpg"_s);
    }

    void aFailedUploadSaysSoAndSendsNoCompletion()
    {
        Page page;
        // The upload fails with 500 after 200 ms, so the save started meanwhile sees the failure.
        page.fx.answer(u"POST"_s, u"/api/upload"_s, 500, QVariantMap{{u"message"_s, u"Disco cheio"_s}});
        page.fx.server().setDelay("POST", "/api/upload", 200ms);
        QVERIFY(page.state.openCompletion(u"100"_s));
        CompletionForm& form = *page.state.completionForm();
        form.setRating(5);
        QCoro::Task<bool> upload = page.state.uploadInvoiceTask(FixtureStore::sampleJpeg());
        QVERIFY(!runTask(page.state.saveCompletionTask()));
        QVERIFY(!runTask(std::move(upload)));
        QVERIFY(!form.uploading());
        QVERIFY(!form.invoice()->hasPhoto());
        // The error comes from CompletionForm's own upload-failed text, and the page message is
        // its own wording rather than the server's message.
        QCOMPARE(form.errorText(), CompletionForm::uploadFailedText());
        QCOMPARE(page.lastMessage(), u"Nao foi possivel enviar a nota fiscal."_s);
        // No completion is posted, and the open dialog keeps the rating of 5.
        QCOMPARE(page.fx.server().count("POST", "/api/schedules/100/complete"), 0);
        QVERIFY(form.isOpen());
        QCOMPARE(form.rating(), 5);
    }

    void aCancelledPickClearsTheUploadingLook()
    {
        Page page;
        // With no photo available, picking ends without a file: the uploading look is cleared and
        // no upload is requested.
        page.fx.setPhotoAvailable(false);
        QVERIFY(page.state.openCompletion(u"100"_s));
        runTask(page.state.pickInvoiceTask());
        QVERIFY(!page.state.completionForm()->uploading());
        QCOMPARE(page.fx.server().count("POST", "/api/upload"), 0);
    }

    void aFailedCompletionKeepsTheDialog()
    {
        Page page;
        page.fx.answer(u"POST"_s, u"/api/schedules/100/complete"_s, 409, QVariantMap{{u"message"_s, u"Esta revisao nao esta pendente"_s}});
        QVERIFY(page.state.openCompletion(u"100"_s));
        page.state.completionForm()->setActualCost(u"99,90"_s);
        QVERIFY(!runTask(page.state.saveCompletionTask()));
        QVERIFY(page.state.completionForm()->isOpen());
        QCOMPARE(page.state.completionForm()->errorText(), u"Erro: Esta revisao nao esta pendente"_s);
        // The typed cost stays "99,90" after the 409.
        QCOMPARE(page.state.completionForm()->actualCost(), u"99,90"_s);
    }

    void cancellingReportsItsOutcome()
    {
        Page page;
        // The question is built from schedule 101's plate and date.
        QCOMPARE(page.state.cancelQuestion(u"101"_s), u"Cancelar a revisao de AAA0A00 agendada para 16/12/2026?"_s);
        page.fx.answer(u"DELETE"_s, u"/api/schedules/101"_s, 409, QVariantMap{{u"message"_s, u"Revisao ja concluida"_s}});
        QVERIFY(!runTask(page.state.cancelScheduleTask(u"101"_s)));
        QCOMPARE(page.lastMessage(), u"Erro ao cancelar: Revisao ja concluida"_s);
        // A refused cancel leaves the pending count at 5, and its message prefixes the server text
        // with "Erro ao cancelar: ".
        QCOMPARE(page.state.pendingCount(), 5);

        // server().on replaces the scripted 409 with an empty 204, so the second try succeeds and
        // the server has seen two DELETEs.
        page.fx.server().on("DELETE", "/api/schedules/101", ScriptedAnswer::empty(204));
        QVERIFY(runTask(page.state.cancelScheduleTask(u"101"_s)));
        QCOMPARE(page.lastMessage(), u"Revisao cancelada"_s);
        QCOMPARE(page.fx.server().count("DELETE", "/api/schedules/101"), 2);
    }

    // ---- Parts ------------------------------------------------------------------------------------

    void lowStock_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("stockText");
        // Stock equal to the minimum already counts as low, one above it does not, and a part with
        // neither quantity is still low with its stock shown as 0.
        QTest::newRow("at the minimum") << R"({"code":"A","name":"B","stockQuantity":5,"minStock":5})" << true << "5";
        QTest::newRow("above it") << R"({"code":"A","name":"B","stockQuantity":6,"minStock":5})" << false << "6";
        QTest::newRow("neither given") << R"({"code":"A","name":"B"})" << true << "0";
    }
    void lowStock()
    {
        QFETCH(QString, json);
        // cardOf is static and works on a parsed Part, so no store is needed.
        const QVariantMap card = PartsPageState::cardOf(Part::fromJson(Json::parse(json.toStdString())));
        QTEST(card.value(u"lowStock"_s).toBool(), "low");
        QTEST(card.value(u"stockText"_s).toString(), "stockText");
    }

    void aNewPartIsCreatedWithItsStock()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        // The parts state is wired by hand as admin, and loadTask must run before the list holds
        // the fixture's three parts.
        fx.start(UserRole::admin);
        PartsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        QCOMPARE(state.partList().size(), 3);
        fx.answer(u"POST"_s, u"/api/parts"_s, 201, QVariantMap{{u"id"_s, 4}, {u"code"_s, u"CR-1"_s}, {u"name"_s, u"Correia"_s}, {u"stockQuantity"_s, 8}, {u"minStock"_s, 2}});
        state.openNew();
        // A new part's form proposes a minimum stock of 5.
        QCOMPARE(state.form()->minStock(), u"5"_s);
        state.form()->setCode(u"CR-1"_s);
        state.form()->setName(u"Correia"_s);
        state.form()->setReferencePrice(u"1.250,90"_s);
        state.form()->setStockQuantity(u"8"_s);
        state.form()->setMinStock(u"2"_s);
        QVERIFY(runTask(state.saveTask()));
        const QJsonObject body = bodyOf(fx.server().requests("POST", "/api/parts").first().body);
        // "1.250,90" is sent as 1250.9, and the untouched manufacturer goes out as null.
        QCOMPARE(body.value(u"referencePrice"_s).toDouble(), 1250.9);
        QCOMPARE(body.value(u"stockQuantity"_s).toInt(), 8);
        QCOMPARE(body.value(u"minStock"_s).toInt(), 2);
        QVERIFY(body.value(u"manufacturer"_s).isNull());
    }

    void aPartsStockIsChanged()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        PartsPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        fx.answer(u"PUT"_s, u"/api/parts/1"_s, 200, QVariantMap{{u"id"_s, 1}, {u"code"_s, u"FO-01"_s}, {u"name"_s, u"Filtro de oleo"_s}, {u"stockQuantity"_s, 20}, {u"minStock"_s, 5}});
        QVERIFY(state.openEdit(u"1"_s));
        // Editing fills the form from loaded part 1, with its price shown back with a comma as
        // "32,50".
        QCOMPARE(state.form()->stockQuantity(), u"5"_s);
        QCOMPARE(state.form()->referencePrice(), u"32,50"_s);
        // A word for the stock is refused before any PUT; after a valid 20 the save goes through
        // and keeps the price as 32.5.
        state.form()->setStockQuantity(u"vinte"_s);
        QVERIFY(!runTask(state.saveTask()));
        QCOMPARE(fx.server().count("PUT", "/api/parts/1"), 0);
        state.form()->setStockQuantity(u"20"_s);
        QVERIFY(runTask(state.saveTask()));
        const QJsonObject body = bodyOf(fx.server().requests("PUT", "/api/parts/1").first().body);
        QCOMPARE(body.value(u"stockQuantity"_s).toInt(), 20);
        QCOMPARE(body.value(u"referencePrice"_s).toDouble(), 32.5);
    }

    void aRefusedPartKeepsTheDialog()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        PartsPageState state;
        state.setStore(fx.store());
        fx.answer(u"POST"_s, u"/api/parts"_s, 409, QVariantMap{{u"message"_s, u"Codigo ja cadastrado"_s}});
        state.openNew();
        // The first save fails locally for missing code and name, so the scripted 409 is reached
        // only on the second try, whose server message gets the "Erro ao salvar: " prefix.
        QVERIFY(!runTask(state.saveTask()));
        QCOMPARE(state.form()->errorText(), u"Informe o codigo e o nome da peca"_s);
        state.form()->setCode(u"FO-01"_s);
        state.form()->setName(u"Filtro"_s);
        QVERIFY(!runTask(state.saveTask()));
        QVERIFY(state.form()->isOpen());
        QCOMPARE(state.form()->errorText(), u"Erro ao salvar: Codigo ja cadastrado"_s);
    }

    // ---- Workshops and templates --------------------------------------------------------------------

    void catalogueCards()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        WorkshopsPageState workshops;
        workshops.setStore(fx.store());
        runTask(workshops.loadTask());
        QCOMPARE(workshops.workshopList().size(), 2);
        // A rated workshop shows its rating with one decimal, while the unrated second one gives
        // empty rating text.
        const QVariantMap rated = WorkshopsPageState::cardOf(workshops.workshopList().at(0));
        QCOMPARE(rated.value(u"ratingText"_s).toString(), u"4.0"_s);
        QCOMPARE(rated.value(u"cnpjLine"_s).toString(), u"CNPJ: 11.222.333/0001-81"_s);
        QCOMPARE(WorkshopsPageState::cardOf(workshops.workshopList().at(1)).value(u"ratingText"_s).toString(), QString());

        TemplatesPageState templates;
        templates.setStore(fx.store());
        runTask(templates.loadTask());
        const QVariantMap first = TemplatesPageState::cardOf(templates.templateList().at(0));
        QCOMPARE(first.value(u"subtitle"_s).toString(), u"Todos veiculos  |  Revisao preventiva"_s);
        // Template costs print with a point decimal, and the interval text carries both km and
        // days.
        QCOMPARE(first.value(u"costText"_s).toString(), u"R$ 350.00"_s);
        QCOMPARE(first.value(u"intervalText"_s).toString(), u"A cada 10000 km / 180 dias"_s);
        QCOMPARE(first.value(u"itemsText"_s).toString(), u"3 itens de checklist"_s);
        QCOMPARE(TemplatesPageState::cardOf(templates.templateList().at(1)).value(u"subtitle"_s).toString(), u"ONIBUS  |  Freios"_s);
    }

    void aWorkshopIsRegistered()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        WorkshopsPageState state;
        state.setStore(fx.store());
        fx.answer(u"POST"_s, u"/api/workshops"_s, 201, QVariantMap{{u"id"_s, 3}, {u"name"_s, u"Mecanica Boa"_s}, {u"cnpj"_s, u""_s}});
        state.openNew();
        state.form()->setName(u"Mecanica Boa"_s);
        // "12.000,00" is sent as 12000, and the untouched phone goes out as null.
        state.form()->setContractValue(u"12.000,00"_s);
        QVERIFY(runTask(state.saveTask()));
        const QJsonObject body = bodyOf(fx.server().requests("POST", "/api/workshops").first().body);
        QCOMPARE(body.value(u"name"_s).toString(), u"Mecanica Boa"_s);
        QCOMPARE(body.value(u"contractValue"_s).toDouble(), 12000.0);
        QVERIFY(body.value(u"phone"_s).isNull());
    }

    void aTemplateIsCreatedWithItsChecklistItems()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        TemplatesPageState state;
        state.setStore(fx.store());
        fx.answer(u"POST"_s, u"/api/templates"_s, 201, QVariantMap{{u"id"_s, 3}, {u"name"_s, u"Moto"_s}, {u"checklistJson"_s, u"[]"_s}});
        state.openNew();
        state.form()->setName(u"Moto"_s);
        state.form()->setIntervalKm(u"3.000"_s);
        // Checklist lines are trimmed and blank lines dropped, so three text lines become a
        // two-item JSON array sent as a string.
        state.form()->setChecklistItems(u"Corrente\n\n  Freios  \n"_s);
        QVERIFY(runTask(state.saveTask()));
        const QJsonObject body = bodyOf(fx.server().requests("POST", "/api/templates").first().body);
        QCOMPARE(body.value(u"checklistJson"_s).toString(), u"[\"Corrente\",\"Freios\"]"_s);
        QCOMPARE(body.value(u"intervalKm"_s).toInt(), 3000);
        // intervalKm "3.000" becomes 3000, while the blank interval in days goes out as null.
        QVERIFY(body.value(u"intervalDays"_s).isNull());
    }

    void removingATemplateReportsItsOutcome()
    {
        FixtureStore fx(QStringLiteral("maintenance.json"));
        fx.start(UserRole::admin);
        TemplatesPageState state;
        state.setStore(fx.store());
        runTask(state.loadTask());
        // The spy is attached after loading, so it records only the remove messages.
        QSignalSpy said(&state, &TemplatesPageState::message);
        QCOMPARE(state.removeQuestion(u"2"_s), u"Excluir o template Onibus escolar?"_s);
        fx.answer(u"DELETE"_s, u"/api/templates/2"_s, 500, QVariantMap{{u"message"_s, u"Falha interna"_s}});
        QVERIFY(!runTask(state.removeTask(u"2"_s)));
        QCOMPARE(said.last().first().toString(), u"Erro ao excluir: Falha interna"_s);
        // A failed remove leaves both templates listed and reports the server text with the "Erro
        // ao excluir: " prefix.
        QCOMPARE(state.templateList().size(), 2);
        fx.server().on("DELETE", "/api/templates/2", ScriptedAnswer::empty(204));
        QVERIFY(runTask(state.removeTask(u"2"_s)));
        QCOMPARE(said.last().first().toString(), u"Template excluido"_s);
    }

    void ratingCanChangeButNotClear()
    {
        CompletionForm form;
        // A rating of 0 does not clear the stored 3, and 6 does not replace 5: only the values
        // shown as accepted change the rating.
        form.setRating(3);
        form.setRating(0);
        QCOMPARE(form.rating(), 3);
        form.setRating(5);
        QCOMPARE(form.rating(), 5);
        form.setRating(6);
        QCOMPARE(form.rating(), 5);
    }
};

// Builds the application object and runs every private slot; the .moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestMaintenancePage)
#include "tst_maintenance_page.moc"
