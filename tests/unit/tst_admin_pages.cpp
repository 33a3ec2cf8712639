/*
 * Unit tests for the admin audit-log and settings page states. The static helpers of
 * AuditLogPageState (title, icon, badge level and date text) are checked through data-driven
 * tables. Each table row is parsed into an AuditEntry from a small JSON snippet. The paging test
 * drives the entry model against a FixtureStore whose fake server answers /api/audit from a
 * scripted queue, one reply per request in order, so the order of the test's steps must match that
 * queue. The settings test ties SettingsPageState to a ThemeState over fake preferences and checks
 * that its dark-mode switch writes the theme mode.
 */
#include "features/admin/audit_log_page_state.h"
#include "features/admin/settings_page_state.h"
#include "fake_platform.h"
#include "fixture_store.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

AuditEntry entryOf(const QByteArray& json)
{
    // A field of the wrong kind makes parsing throw RecordFormatError, and the exception reaches
    // the caller, as entityIdOfEitherType relies on.
    return AuditEntry::fromJson(Json::parse(json.toStdString()));
}

// A page of the audit log: entries with ids from `first` down, `total` entries in all.
QByteArray auditPage(int first, int count, int total)
{
    // Ids count down from `first`: auditPage(100, 30, 59) gives ids 100 to 71, and auditPage(70,
    // 29, 59) gives 70 to 42, so the two pages together make up the 59 in totalElements.
    QVariantList content;
    for (int i = 0; i < count; ++i)
        content << QVariantMap{{QStringLiteral("id"), first - i}, {QStringLiteral("action"), QStringLiteral("UPDATE")},
                               {QStringLiteral("actor"), QStringLiteral("Ana")}, {QStringLiteral("entityType"), QStringLiteral("VEHICLE")},
                               {QStringLiteral("createdAt"), QStringLiteral("2026-12-15T10:00:00")}};
    // Wrapped in the server's page envelope: a content array plus totalElements, which the model
    // uses to decide whether more pages exist.
    return QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("content"), content}, {QStringLiteral("totalElements"), total}})
        .toJson(QJsonDocument::Compact);
}

bool waitFor(QSignalSpy& spy, int count)
{
    // Returns at once when enough signals already arrived, so a signal emitted before the wait is
    // not missed; otherwise it polls for up to ten seconds, and a false result fails the QVERIFY
    // instead of hanging.
    return spy.size() >= count || QTest::qWaitFor([&] { return spy.size() >= count; }, 10000);
}

} // namespace

class TestAdminPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an entry's JSON, then the title, icon name and BadgeLevel it must produce;
    // the level column is an int because QFETCH compares plain ints here.
    void actions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("level");
        QTest::newRow("create") << QByteArray(R"({"action":"CREATE","actor":"Ana","entityType":"VEHICLE"})") << "Ana criou VEHICLE"
                                << "add_circle" << int(BadgeLevel::Ok);
        QTest::newRow("update") << QByteArray(R"({"action":"UPDATE","actor":"Ana","entityType":"CONFIG"})") << "Ana atualizou CONFIG"
                                << "edit" << int(BadgeLevel::Info);
        QTest::newRow("delete") << QByteArray(R"({"action":"DELETE","actor":"Ana","entityType":"FINE"})") << "Ana removeu FINE"
                                << "delete" << int(BadgeLevel::Danger);
        // A missing or null actor reads Sistema, and LOGIN and LOGOUT keep a trailing space where
        // no entity type follows.
        QTest::newRow("login without actor") << QByteArray(R"({"action":"LOGIN"})") << "Sistema fez login " << "login" << int(BadgeLevel::Ok);
        QTest::newRow("logout") << QByteArray(R"({"action":"LOGOUT","actor":"Rui"})") << "Rui fez logout " << "logout"
                                << int(BadgeLevel::Neutral);
        // With no action the verb is interagiu; an unknown action such as EXPORT shows its raw
        // name, and both get the neutral info icon.
        QTest::newRow("no action") << QByteArray(R"({"actor":"Rui","entityType":"TRIP"})") << "Rui interagiu TRIP" << "info"
                                   << int(BadgeLevel::Neutral);
        QTest::newRow("other action") << QByteArray(R"({"action":"EXPORT","actor":"Rui","entityType":"REPORT"})") << "Rui EXPORT REPORT"
                                      << "info" << int(BadgeLevel::Neutral);
        QTest::newRow("null actor") << QByteArray(R"({"action":"CREATE","actor":null,"entityType":"TRIP"})") << "Sistema criou TRIP"
                                    << "add_circle" << int(BadgeLevel::Ok);
    }
    void actions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(int, level);
        // All three helpers are static, so no store or model is needed to check them.
        const AuditEntry entry = entryOf(json);
        QCOMPARE(AuditLogPageState::titleOf(entry), title);
        QCOMPARE(AuditLogPageState::actionIcon(entry), icon);
        QCOMPARE(AuditLogPageState::actionLevel(entry), level);
    }

    // A parsable timestamp becomes day/month/year hours:minutes with the written clock time kept,
    // ignoring any offset or Z. Text that does not parse is cut to 16 characters, with a T turned
    // into a space. That is why an impossible day comes back as its own digits.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("local") << "2024-03-05T08:07:00" << "05/03/2024 08:07";
        QTest::newRow("zone kept as written") << "2024-03-05T23:59:10-03:00" << "05/03/2024 23:59";
        QTest::newRow("utc") << "2024-12-31T23:30:00Z" << "31/12/2024 23:30";
        QTest::newRow("space separated") << "2024-03-05 08:07:00" << "05/03/2024 08:07";
        QTest::newRow("not a date, long") << "ontem as 10h, pelo sistema" << "ontem as 10h, pe";
        QTest::newRow("not a date, T") << "xxTyy" << "xx yy";
        QTest::newRow("impossible day") << "2024-02-31T10:00:00" << "2024-02-31 10:00";
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(AuditLogPageState::formatDate(text), shown);
    }

    void entityIdOfEitherType()
    {
        // entityId accepts a JSON number or string and always gives text; an absent field gives a
        // null QString.
        QCOMPARE(entryOf(R"({"entityId":12})").entityId(), QStringLiteral("12"));
        QCOMPARE(entryOf(R"({"entityId":"ABC1D23"})").entityId(), QStringLiteral("ABC1D23"));
        QCOMPARE(entryOf(R"({})").entityId(), QString());
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, entryOf(R"({"entityId":[1]})"));
    }

    // Pages of 30, newest first; a full page keeps the list open, a short one ends it; a failed next
    // page asks nothing more until the user retries; a refresh shows the first page only.
    void pagesThroughTheLog()
    {
        // The four scripted replies are used in order: the first page, a 500 for page 1, page 1
        // again on retry, then page 0 for the refresh.
        FixtureStore fx(QStringLiteral("reports.json"));
        fx.start(UserRole::admin);
        fx.server().on("GET", "/api/audit",
                       {ScriptedAnswer::json(200, auditPage(100, 30, 59)), ScriptedAnswer::json(500, R"({"message":"Falhou"})"),
                        ScriptedAnswer::json(200, auditPage(70, 29, 59)), ScriptedAnswer::json(200, auditPage(100, 30, 59))});
        AuditLogPageState state;
        PagedListModel* model = state.entries();
        // The first load follows setStore, so both spies must exist before it is called.
        QSignalSpy finished(model, &PagedListModel::loadFinished);
        QSignalSpy failed(model, &PagedListModel::loadFailed);
        state.setStore(fx.store());
        QVERIFY(waitFor(finished, 1));
        QCOMPARE(model->rowCount(), 30);
        const QUrlQuery first(fx.server().requests("GET", "/api/audit").first().query);
        QCOMPARE(first.queryItemValue(QStringLiteral("page")), QStringLiteral("0"));
        QCOMPARE(first.queryItemValue(QStringLiteral("size")), QStringLiteral("30"));
        QCOMPARE(first.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded), QStringLiteral("createdAt,desc"));
        // 30 of 59 rows came in a full page, so the model still offers more.
        QVERIFY(model->canFetchMore(QModelIndex()));

        model->fetchMore(QModelIndex());
        QVERIFY(waitFor(failed, 1));
        QCOMPARE(model->rowCount(), 30);
        // After a failed page canFetchMore turns false, so the fetchMore below must send nothing;
        // the request count stays at 2 after a short wait.
        QVERIFY(!model->canFetchMore(QModelIndex()));
        model->fetchMore(QModelIndex());
        QTest::qWait(50);
        QCOMPARE(fx.server().count("GET", "/api/audit"), 2);

        // retry asks for page 1 again and gets the third reply: 29 rows, short of 30, which closes
        // the list at 59.
        model->retry();
        QVERIFY(waitFor(finished, 2));
        QCOMPARE(model->rowCount(), 59);
        QCOMPARE(QUrlQuery(fx.server().requests("GET", "/api/audit").last().query).queryItemValue(QStringLiteral("page")),
                 QStringLiteral("1"));
        QVERIFY(!model->canFetchMore(QModelIndex()));

        // refresh drops the loaded rows and asks for page 0, which meets the fourth reply, whose
        // newest id is 100.
        state.refresh();
        QVERIFY(waitFor(finished, 3));
        QCOMPARE(model->rowCount(), 30);
        QCOMPARE(state.entryModel().records().at(0).id(), std::optional<int>(100));
    }

    // ---- Settings ----
    void themeSwitch()
    {
        // With fresh fake preferences the theme starts in system mode, which the switch reads as
        // off with the light icon.
        FakePreferencesStore preferences;
        ThemeState theme(&preferences);
        SettingsPageState state;
        state.setThemeState(&theme);
        QCOMPARE(theme.mode(), ThemeMode::system);
        QVERIFY(!state.darkMode());
        QCOMPARE(state.themeSubtitle(), QStringLiteral("Seguir sistema"));
        QCOMPARE(state.themeIcon(), QStringLiteral("light_mode"));
        // Attached after the initial checks so it records only the signals caused by the switch.
        QSignalSpy changed(&state, &SettingsPageState::changed);
        state.setDarkMode(true);
        QCOMPARE(theme.mode(), ThemeMode::dark);
        QVERIFY(state.darkMode());
        QCOMPARE(state.themeSubtitle(), QStringLiteral("Ativado"));
        QCOMPARE(state.themeIcon(), QStringLiteral("dark_mode"));
        QVERIFY(!changed.isEmpty());
        // Turning the switch off afterwards sets light mode, not system mode.
        state.setDarkMode(false);
        QCOMPARE(theme.mode(), ThemeMode::light);
        QCOMPARE(state.themeSubtitle(), QStringLiteral("Desativado"));
    }
};

QTEST_MAIN(TestAdminPages)
#include "tst_admin_pages.moc"
