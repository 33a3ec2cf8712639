/*
 * Checks FuelRecordsPageState in two ways: its static rules (review order, status looks, number
 * and key formatting, tile and detail maps) through data-driven rows, and the whole page over a
 * FixtureStore whose scripted server answers from a fixture. Page builds the state in the order
 * QML uses (classBegin, setStore, setPendingFuelRecordId, componentComplete) and then waits for
 * the list's first answer. Each test then scripts answers with fx.answer, server().on or setDelay,
 * and runs actions to completion through runTask. Finally it checks the requests the server
 * recorded, the emitted signals, the model rows and the detail sheet. The later sections cover the
 * sheet's mark and reject actions, the tiles' quick register, blocking by busy keys, and the
 * record id the shell hands over.
 */
#include "features/fuel/fuel_records_page_state.h"
#include "fixture_store.h"
#include "models/fuel_record.h"
#include "shared/widgets/badge_level.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// List endpoint. Tests count GET requests on it and replace its answer on it.
const QString kRecordsPath = QStringLiteral("/api/fuel-records");

// Turns JSON text into the QVariant form that fx.answer takes, so scripted answers can be written
// as JSON.
QVariant jsonValue(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// Sets only id and status and leaves every other field at its Data default. That is all reviewLess
// needs in the order rows.
FuelRecord record(std::optional<int> id, const QString& status)
{
    FuelRecord::Data d;
    d.id = id;
    d.status = status;
    return FuelRecord(d);
}

// What the server answers for the list: the records with the given statuses changed, in review
// order (the scripted server ignores the query; the real one orders and pages, see the server's tests).
QVariant serverList(const QList<FuelRecord>& held, const QMap<int, QString>& changed = {})
{
    // Records without an id, or whose id is not in changed, pass through unchanged. The others get
    // copyWith's new status.
    QList<FuelRecord> records;
    for (const FuelRecord& r : held)
        records << (r.id() && changed.contains(*r.id()) ? r.copyWith(changed.value(*r.id())) : r);
    // stable_sort keeps the held order among records that reviewLess ranks equal, so the answer is
    // deterministic.
    std::stable_sort(records.begin(), records.end(), FuelRecordsPageState::reviewLess);
    Json list = Json::array();
    for (const FuelRecord& r : std::as_const(records))
        list.push_back(r.toJson());
    // The list goes out through Json's dump and back in through QJsonDocument to reach the
    // QVariant shape fx.answer expects.
    return jsonValue(QByteArray::fromStdString(list.dump()));
}

// For example, pathOf(7, "mark-registered") gives "/api/fuel-records/7/mark-registered".
QString pathOf(int id, const char* action)
{
    return QStringLiteral("/api/fuel-records/%1/%2").arg(id).arg(QLatin1String(action));
}

// The page state over a real store answering from tests/fixtures/fuel_records.json, as QML makes it.
struct Page
{
    FixtureStore fx{QStringLiteral("fuel_records.json")};
    FuelRecordsPageState state;
    // Members are built before the constructor body runs, so both spies exist before start() and
    // componentComplete(), and the first load's signal is caught.
    QSignalSpy loads{state.records(), &PagedListModel::loadFinished};
    QSignalSpy failures{state.records(), &PagedListModel::loadFailed};

    explicit Page(const QVariant& pendingId = QVariant())
    {
        // The store starts as admin. The same role is passed to refreshOperations in reload.
        fx.start(UserRole::admin);
        // The pending id is set between classBegin and componentComplete, as a QML property
        // binding would be. pendingIdOpensOnce shows it opens nothing before completion.
        state.classBegin();
        state.setStore(fx.store());
        state.setPendingFuelRecordId(pendingId);
        state.componentComplete();
        settle();
    }

    // The list's last request (first page, or the refresh after a store change) has been answered.
    void settle()
    {
        // The spies are never cleared. After the first load this step passes at once, and only the
        // loading() check below waits for a later refresh.
        QTRY_VERIFY(!loads.isEmpty() || !failures.isEmpty());
        QTRY_VERIFY(!state.records()->loading());
    }

    QList<int> shownIds()
    {
        QList<int> ids;
        for (int row = 0; row < state.records()->count(); ++row)
            ids << state.records()->get(row).value<FuelRecord>().id().value_or(0);
        return ids;
    }
    // Reads the store's own record list, not the model, and is only used for ids the fixture
    // holds.
    QString listedStatus(int id) { return fx.store()->fuelRecordList().findById(id)->status(); }
    // A computed role of the shown row with that key.
    QVariant role(const QString& key, const QByteArray& name)
    {
        PagedListModel* model = state.records();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(RecordListModel::KeyRole).toString() == key)
                return index.data(model->roleNames().key(name));
        }
        return {};
    }
    QString detailStatus() { return state.detail().value(QStringLiteral("status")).toString(); }
    void reload()
    {
        // refreshOperations acts as a store change, which makes the list fetch its first page
        // again. settle then waits for that answer.
        runTask(fx.store()->refreshOperations(UserRole::admin));
        settle();
    }
    void waitIdle()
    {
        // busyKeys empties once every mark or reject in flight, from the sheet or a tile, has
        // finished.
        QTRY_VERIFY(state.busyKeys().isEmpty());
        QVERIFY(!state.marking() && !state.rejecting());
    }
};

} // namespace

class TestFuelRecordsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- Rules ------------------------------------------------------------------------------------

    void reviewOrder_data()
    {
        // The two bool columns check reviewLess in both directions. Exactly one true means a
        // strict order, and both false means the two records rank equal.
        QTest::addColumn<FuelRecord>("a");
        QTest::addColumn<FuelRecord>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        const QString pending = QStringLiteral("Pendente");
        const QString done = QStringLiteral("Cadastrado");
        const QString rejected = QStringLiteral("Rejeitado");
        // Pending and rejected records come first, then registered ones, and ids go descending
        // inside each group.
        QTest::newRow("pending 12 before pending 7") << record(12, pending) << record(7, pending) << true << false;
        QTest::newRow("rejected before registered") << record(1, rejected) << record(50, done) << true << false;
        // Both are in the first group, so only the ids decide and 4 goes before 3.
        QTest::newRow("pending and rejected share a group")
            << record(3, pending) << record(4, rejected) << false << true;
        QTest::newRow("registered by id descending") << record(2, done) << record(9, done) << false << true;
        // A missing id ranks as 0, so it goes after id 1.
        QTest::newRow("missing id counts as 0") << record(std::nullopt, pending) << record(1, pending) << false
                                                << true;
        // A missing id and id 0 compare equal both ways, as a strict weak ordering needs.
        QTest::newRow("missing id and 0 tie") << record(std::nullopt, done) << record(0, done) << false << false;
    }
    void reviewOrder()
    {
        QFETCH(FuelRecord, a);
        QFETCH(FuelRecord, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        QCOMPARE(FuelRecordsPageState::reviewLess(a, b), aFirst);
        QCOMPARE(FuelRecordsPageState::reviewLess(b, a), bFirst);
    }

    void statusLooks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("notice");
        // Every status except registered shares this notice, including rejected and unknown
        // values.
        const QString open = QStringLiteral("Ainda falta cadastrar este abastecimento no sistema da prefeitura.");
        QTest::newRow("registered") << "Cadastrado" << int(BadgeLevel::Ok) << "check_circle"
                                    << "Este abastecimento ja foi cadastrado no sistema da prefeitura.";
        QTest::newRow("rejected") << "Rejeitado" << int(BadgeLevel::Danger) << "pending" << open;
        QTest::newRow("pending") << "Pendente" << int(BadgeLevel::Warning) << "pending" << open;
        // "APPROVED" is a value the server uses in queries, yet as a shown status it gets the same
        // look as pending. Only the listed display names are special.
        QTest::newRow("anything else") << "APPROVED" << int(BadgeLevel::Warning) << "pending" << open;
    }
    void statusLooks()
    {
        QFETCH(QString, status);
        QFETCH(int, level);
        QFETCH(QString, icon);
        QFETCH(QString, notice);
        QCOMPARE(FuelRecordsPageState::statusLevel(status), level);
        QCOMPARE(FuelRecordsPageState::statusIcon(status), icon);
        QCOMPARE(FuelRecordsPageState::noticeText(status), notice);
    }

    void figures_data()
    {
        QTest::addColumn<int>("km");
        QTest::addColumn<double>("liters");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("litersText");
        QTest::addColumn<QString>("totalText");
        // The figures line shows liters with one decimal (45.25 shows as "45.3"), while litersText
        // keeps two ("45.25"). Money always has two decimals after "R$ ".
        QTest::newRow("plain") << 45210 << 45.25 << 289.28 << "45210 km | 45.3 L | R$ 289.28" << "45.25" << "R$ 289.28";
        QTest::newRow("whole numbers") << 9020 << 30.0 << 180.0 << "9020 km | 30.0 L | R$ 180.00" << "30.00"
                                       << "R$ 180.00";
        QTest::newRow("rounding") << 0 << 12.345 << 12.345 << "0 km | 12.3 L | R$ 12.35" << "12.35" << "R$ 12.35";
        QTest::newRow("zero") << 0 << 0.0 << 0.0 << "0 km | 0.0 L | R$ 0.00" << "0.00" << "R$ 0.00";
    }
    void figures()
    {
        QFETCH(int, km);
        QFETCH(double, liters);
        QFETCH(double, total);
        QFETCH(QString, line);
        FuelRecord::Data d;
        d.odometerKm = km;
        d.liters = liters;
        d.total = total;
        QCOMPARE(FuelRecordsPageState::figuresLine(FuelRecord(d)), line);
        // QTEST compares against the named data column directly, so litersText and totalText need
        // no QFETCH.
        QTEST(FuelRecordsPageState::litersText(liters), "litersText");
        QTEST(FuelRecordsPageState::moneyText(total), "totalText");
    }

    void groupedKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("grouped");
        // 44 digits become eleven groups of four, separated by single blanks.
        QTest::newRow("44 digits") << "31250412345678000190650010000123451000123456"
                                   << "3125 0412 3456 7800 0190 6500 1000 0123 4510 0012 3456";
        // Blanks and tabs already in the key are dropped before regrouping, and so are leading and
        // trailing ones.
        QTest::newRow("already spaced") << " 3125 0412\t3456 " << "3125 0412 3456";
        // The remainder that does not fill four digits forms a shorter last group: six digits give
        // "1234 56".
        QTest::newRow("short last group") << "123456" << "1234 56";
        QTest::newRow("empty") << "" << "";
    }
    void groupedKey()
    {
        QFETCH(QString, key);
        QTEST(FuelRecordsPageState::groupedKey(key), "grouped");
    }

    void tileAndDetailTexts()
    {
        Page p;
        // Record 12 comes from the fixture and is the one carrying the tank-capacity warning. The
        // expected texts follow that fixture's content.
        const FuelRecord flagged = *p.fx.store()->fuelRecordList().findById(12);
        const QVariantMap tile = FuelRecordsPageState::tileOf(flagged);
        QCOMPARE(tile.value(u"title"_s).toString(), QStringLiteral("ABC1D23 - Joao Carlos Souza"));
        QCOMPARE(tile.value(u"figures"_s).toString(), QStringLiteral("45480 km | 78.4 L | R$ 470.01"));
        QCOMPARE(tile.value(u"warning"_s).toString(), QStringLiteral("Acima da capacidade do tanque"));
        QVERIFY(tile.value(u"pending"_s).toBool());
        // The rows' `card` role gives the same texts.
        QCOMPARE(p.role(u"12"_s, "card").toMap(), tile);
        QVERIFY(tile.value(u"actionable"_s).toBool());
        // A pending record without id cannot be sent: no "Cadastrar" for it.
        const QVariantMap withoutId =
            p.state.records()->index(3, 0).data(p.state.records()->roleNames().key("card")).toMap();
        QVERIFY(withoutId.value(u"pending"_s).toBool());
        QVERIFY(!withoutId.value(u"actionable"_s).toBool());

        const QVariantMap detail = FuelRecordsPageState::detailOf(flagged);
        QVariantList metrics;
        // The metrics keep this label order. Liters use litersText here ("78.40"), whereas the
        // tile's figures line shows "78.4".
        for (const auto& [label, value] : {std::pair{"Veiculo", "ABC1D23"}, {"Motorista", "Joao Carlos Souza"},
                                           {"Km", "45480"}, {"Litros", "78.40"}, {"Valor", "R$ 470.01"}})
            metrics << QVariantMap{{u"label"_s, QString::fromUtf8(label)}, {u"value"_s, QString::fromUtf8(value)}};
        QCOMPARE(detail.value(u"metrics"_s).toList(), metrics);
        QCOMPARE(detail.value(u"warning"_s).toString(), QStringLiteral("Acima da capacidade do tanque"));
        // Record 12 has no NFC-e key and no invoice photo, so its invoice entry carries only the
        // empty text. Its odometer reference is a server path.
        QCOMPARE(detail.value(u"nfceKey"_s).toString(), QString());
        const QVariantMap invoice = detail.value(u"invoice"_s).toMap();
        QCOMPARE(invoice.value(u"reference"_s).toString(), QString());
        QCOMPARE(invoice.value(u"emptyText"_s).toString(), QStringLiteral("Nenhuma foto da nota enviada."));
        const QVariantMap odometer = detail.value(u"odometer"_s).toMap();
        QCOMPARE(odometer.value(u"buttonText"_s).toString(), QStringLiteral("Ver Odometro"));
        QCOMPARE(odometer.value(u"reference"_s).toString(), QStringLiteral("/files/fuel/odometro-12.jpg"));

        // Record 7 has no warning and does have a 44-digit key, shown grouped as in groupedKey's
        // first row.
        const QVariantMap plain = FuelRecordsPageState::detailOf(*p.fx.store()->fuelRecordList().findById(7));
        QCOMPARE(plain.value(u"warning"_s).toString(), QString());
        QCOMPARE(plain.value(u"nfceKey"_s).toString(),
                 QStringLiteral("3125 0412 3456 7800 0190 6500 1000 0123 4510 0012 3456"));
        QCOMPARE(plain.value(u"invoice"_s).toMap().value(u"buttonText"_s).toString(), QStringLiteral("Ver Nota fiscal"));
        QCOMPARE(plain.value(u"invoice"_s).toMap().value(u"reference"_s).toString(), QStringLiteral("/files/fuel/nota-7.jpg"));

        // The sheet's photo addresses come from the store: the server's files, nothing without a photo.
        QVERIFY(p.state.openDetail(u"12"_s));
        const QVariantMap shown = p.state.detail();
        // The reference path is turned into an absolute http address through the store's fileUrl.
        // A missing photo stays an empty address.
        QCOMPARE(shown.value(u"odometer"_s).toMap().value(u"address"_s).toString(),
                 p.fx.store()->fileUrl(u"/files/fuel/odometro-12.jpg"_s).toString());
        QVERIFY(shown.value(u"odometer"_s).toMap().value(u"address"_s).toString().startsWith(u"http"_s));
        QCOMPARE(shown.value(u"invoice"_s).toMap().value(u"address"_s).toString(), QString());
    }

    // ---- The list ---------------------------------------------------------------------------------

    void orderAndCounts()
    {
        Page p;
        // Review order: the first group (pending or rejected) runs 12, 9, 7, 0 by descending id,
        // with 0 for the record without an id, and then the registered 15, 3. 9 is the rejected
        // one, so pendingCount is 3 (12, 7 and the id-less record).
        QCOMPARE(p.shownIds(), (QList<int>{12, 9, 7, 0, 15, 3}));
        QCOMPARE(p.state.pendingCount(), 3);
        // QTRY because the registered count comes from its own request, shown below, and may
        // arrive after the list.
        QTRY_COMPARE(p.state.registeredCount(), 2);
        QCOMPARE(p.state.status()->view(), ListStatus::Rows);
        QCOMPARE(p.state.status()->countText(), u"6 abastecimentos"_s);
        // The list is the server's, in review order, a page at a time.
        const QList<RecordedRequest> asked = p.fx.server().requests("GET", kRecordsPath);
        QVERIFY(std::any_of(asked.cbegin(), asked.cend(), [](const RecordedRequest& r) {
            const QUrlQuery q(r.query);
            return q.queryItemValue(u"sort"_s) == u"review"_s && q.queryItemValue(u"page"_s) == u"0"_s;
        }));
        // The registered count is the server's, not the rows read so far.
        QVERIFY(std::any_of(asked.cbegin(), asked.cend(), [](const RecordedRequest& r) {
            return QUrlQuery(r.query).queryItemValue(u"status"_s) == u"APPROVED"_s;
        }));
    }

    void emptyList()
    {
        Page p;
        // Replaces the list answer. The reload that follows fetches it, and the rows from the
        // fixture go away.
        p.fx.answer(QStringLiteral("GET"), kRecordsPath, 200, QVariantList{});
        p.reload();
        QCOMPARE(p.state.status()->view(), ListStatus::Empty);
        QCOMPARE(p.state.status()->emptyText(), u"Nenhum abastecimento registrado."_s);
        QCOMPARE(p.state.pendingCount(), 0);
        QTRY_COMPARE(p.state.registeredCount(), 0);
    }

    void pollUpdatesRowsInPlace()
    {
        Page p;
        // Any modelReset would mean the rows were rebuilt rather than moved in place.
        QSignalSpy resets(p.state.records(), &QAbstractItemModel::modelReset);
        // The row of record 7 is followed, not rebuilt (a record without id is, by the list's rule).
        const QPersistentModelIndex seven(p.state.records()->index(2, 0));
        p.reload(); // the same list: nothing moves
        QCOMPARE(p.shownIds(), (QList<int>{12, 9, 7, 0, 15, 3}));

        // Record 7 was registered elsewhere: its row moves to the registered group.
        p.fx.answer(QStringLiteral("GET"), kRecordsPath, 200,
                    serverList(p.fx.store()->fuelRecords(), {{7, QStringLiteral("Cadastrado")}}));
        p.reload();
        QCOMPARE(p.shownIds(), (QList<int>{12, 9, 0, 15, 7, 3}));
        QCOMPARE(p.state.pendingCount(), 2);
        QTRY_COMPARE(p.state.registeredCount(), 3);
        // No reset happened, and the persistent index followed record 7 from row 2 to row 4.
        QCOMPARE(resets.size(), 0);
        QVERIFY(seven.isValid());
        QCOMPARE(seven.row(), 4);
        QCOMPARE(seven.data(RecordListModel::KeyRole).toString(), u"7"_s);
    }

    // ---- The sheet's actions ----------------------------------------------------------------------

    void sheetAction_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("reject");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("pendingCount");
        QTest::addColumn<int>("registeredCount");
        // Marking 7 moves it to the registered group: 2 pending (12 and the id-less record) and 3
        // registered.
        QTest::newRow("mark 7") << 7 << false << pathOf(7, "mark-registered") << "Cadastrado"
                                << QList<int>{12, 9, 0, 15, 7, 3} << 2 << 3;
        // A rejected 12 stays first because rejected and pending share a group. Pending drops to 2
        // (7 and the id-less record) and registered stays 2.
        QTest::newRow("reject 12") << 12 << true << pathOf(12, "reject") << "Rejeitado"
                                   << QList<int>{12, 9, 7, 0, 15, 3} << 2 << 2;
    }
    void sheetAction()
    {
        QFETCH(int, id);
        QFETCH(bool, reject);
        QFETCH(QString, path);
        QFETCH(QString, status);
        Page p;
        // The server's list once the action is done.
        p.fx.answer(QStringLiteral("GET"), kRecordsPath, 200, serverList(p.fx.store()->fuelRecords(), {{id, status}}));
        QVERIFY(p.state.openDetail(QString::number(id)));
        QVERIFY(p.state.detailOpen());
        QVERIFY(p.state.detail().value(u"pending"_s).toBool());
        QSignalSpy messages(&p.state, &FuelRecordsPageState::message);

        // runTask returns whether the action succeeded.
        const bool sent = runTask(reject ? p.state.rejectRecordTask() : p.state.markRegisteredTask());
        QVERIFY(sent);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 reject ? u"Abastecimento rejeitado"_s : u"Abastecimento marcado como cadastrado"_s);
        const QList<RecordedRequest> posts = p.fx.server().requests("POST", path);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().body, QByteArray("{}"));
        // Only the chosen action's path was posted. The other action's path got nothing.
        QCOMPARE(p.fx.server().count("POST", pathOf(id, reject ? "mark-registered" : "reject")), 0);

        // The sheet stays open on the new status: no more actions, the notice of that status.
        QVERIFY(p.state.detailOpen());
        QCOMPARE(p.detailStatus(), status);
        QVERIFY(!p.state.detail().value(u"pending"_s).toBool());
        QCOMPARE(p.state.detail().value(u"notice"_s).toString(), FuelRecordsPageState::noticeText(status));
        QVERIFY(!p.state.marking() && !p.state.rejecting() && !p.state.detailBusy());
        // The store's list and the row's status role already show the new status before the
        // refresh settles.
        QCOMPARE(p.listedStatus(id), status);
        QCOMPARE(p.role(QString::number(id), "status").toString(), status);
        // Waits for the list refresh, after which the order and the counts follow the server's
        // answer.
        p.settle();
        QTEST(p.shownIds(), "order");
        QTEST(p.state.pendingCount(), "pendingCount");
        QFETCH(int, registeredCount);
        QTRY_COMPARE(p.state.registeredCount(), registeredCount);
    }

    // Without a readable answer the sheet shows the old record with the action's status.
    void emptyAnswerStillShowsNewStatus()
    {
        Page p;
        // A 204 with no body gives nothing to read the updated record from.
        p.fx.server().on("POST", pathOf(7, "mark-registered"), ScriptedAnswer::empty(204));
        QVERIFY(p.state.openDetail(QStringLiteral("7")));
        QVERIFY(runTask(p.state.markRegisteredTask()));
        QCOMPARE(p.detailStatus(), QStringLiteral("Cadastrado"));
        // Every field other than status, such as the NFC-e key, stays as the old record had it.
        QCOMPARE(p.state.detailRecord()->nfceKey(), p.fx.store()->fuelRecordList().findById(7)->nfceKey());
    }

    void failureKeepsStatus_data()
    {
        QTest::addColumn<bool>("reject");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // When the server's JSON has a message, the text is the action's own prefix followed by
        // that message.
        QTest::newRow("mark, server error") << false << 500 << QByteArray(R"({"message":"Falha interna"})")
                                            << "Erro ao marcar como cadastrado: Falha interna";
        QTest::newRow("reject, conflict") << true << 409 << QByteArray(R"({"message":"Ja revisado"})")
                                          << "Erro ao rejeitar: Ja revisado";
        // A 200 whose record cannot be read, because of a text id, still counts as a failure.
        QTest::newRow("mark, answer of the wrong shape") << false << 200 << QByteArray(R"({"id":"sete"})")
                                                         << QString();
    }
    void failureKeepsStatus()
    {
        QFETCH(bool, reject);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        Page p;
        const QString path = pathOf(7, reject ? "reject" : "mark-registered");
        p.fx.server().on("POST", path, ScriptedAnswer::json(httpStatus, body));
        QVERIFY(p.state.openDetail(QStringLiteral("7")));
        QSignalSpy messages(&p.state, &FuelRecordsPageState::message);
        QVERIFY(!runTask(reject ? p.state.rejectRecordTask() : p.state.markRegisteredTask()));
        QCOMPARE(p.fx.server().count("POST", path), 1);
        // The failure is said, with the reason when the server gave one.
        QCOMPARE(messages.size(), 1);
        const QString said = messages.first().first().toString();
        QFETCH(QString, message);
        if (!message.isEmpty())
            QCOMPARE(said, message);
        else
            QVERIFY2(said.startsWith(u"Erro ao marcar como cadastrado: "_s) && said.size() > 32, qPrintable(said));
        QCOMPARE(p.detailStatus(), QStringLiteral("Pendente"));
        QVERIFY(p.state.detail().value(u"pending"_s).toBool());
        QCOMPARE(p.listedStatus(7), QStringLiteral("Pendente"));
        QVERIFY(!p.state.marking() && !p.state.rejecting() && !p.state.detailBusy());
        QVERIFY(p.state.busyKeys().isEmpty());

        // The buttons are available again: a second try goes out.
        p.fx.server().on("POST", path, ScriptedAnswer::json(200, R"({"id":7,"status":"APPROVED"})"));
        QVERIFY(runTask(reject ? p.state.rejectRecordTask() : p.state.markRegisteredTask()));
        QCOMPARE(p.fx.server().count("POST", path), 2);
    }

    void oneActionAtATime()
    {
        Page p;
        const QString mark = pathOf(12, "mark-registered");
        // The delay keeps the mark request in flight, so the busy state can be observed.
        p.fx.server().setDelay("POST", mark, 200ms);
        QVERIFY(p.state.openDetail(QStringLiteral("12")));
        QSignalSpy actions(&p.state, &FuelRecordsPageState::actionsChanged);
        // Unlike markRegisteredTask, this call starts the action and returns at once. The flags
        // below are already set when it returns.
        p.state.markRegistered();
        QVERIFY(p.state.marking());
        QVERIFY(!p.state.rejecting());
        QVERIFY(p.state.detailBusy());
        // The busy key is the record's key string, the same one the rows' KeyRole carries.
        QCOMPARE(p.state.busyKeys(), QStringList{u"12"_s});
        QVERIFY(!actions.isEmpty());
        // The row's `busy` role follows: the tile's button waits.
        QCOMPARE(p.role(u"12"_s, "busy"), QVariant(true));
        QCOMPARE(p.role(u"7"_s, "busy"), QVariant(false));
        // Neither button nor the tile can send a second action for the record meanwhile.
        QVERIFY(!runTask(p.state.rejectRecordTask()));
        QVERIFY(!runTask(p.state.markRegisteredTask()));
        QVERIFY(!runTask(p.state.quickRegisterTask(QStringLiteral("12"))));
        p.waitIdle();
        QCOMPARE(p.role(u"12"_s, "busy"), QVariant(false));
        QCOMPARE(p.fx.server().count("POST", mark), 1);
        QCOMPARE(p.fx.server().count("POST", pathOf(12, "reject")), 0);
        QCOMPARE(p.detailStatus(), QStringLiteral("Cadastrado"));
    }

    // A tile's action on the record shown blocks the sheet's buttons too, and the sheet follows it.
    void tileActionBlocksSheet()
    {
        Page p;
        const QString mark = pathOf(7, "mark-registered");
        p.fx.server().setDelay("POST", mark, 200ms);
        // The tile's action starts before the sheet opens. The sheet still sees the record as busy
        // because busyKeys already holds "7".
        p.state.quickRegister(QStringLiteral("7"));
        QVERIFY(p.state.openDetail(QStringLiteral("7")));
        QVERIFY(p.state.detailBusy());
        QVERIFY(!runTask(p.state.rejectRecordTask()));
        p.waitIdle();
        QVERIFY(!p.state.detailBusy());
        QCOMPARE(p.detailStatus(), QStringLiteral("Cadastrado"));
        QCOMPARE(p.fx.server().count("POST", mark), 1);
        QCOMPARE(p.fx.server().count("POST", pathOf(7, "reject")), 0);
    }

    void quickRegister_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("status");
        // Only a pending record is sent. Rejected and registered ones stay as they are.
        QTest::newRow("pending") << "12" << true << "Cadastrado";
        QTest::newRow("rejected") << "9" << false << "Rejeitado";
        QTest::newRow("registered") << "15" << false << "Cadastrado";
        // An unknown key and the empty key of the record without an id send nothing and leave no
        // status to check.
        QTest::newRow("unknown key") << "404" << false << QString();
        QTest::newRow("without id") << "" << false << QString();
    }
    void quickRegister()
    {
        QFETCH(QString, key);
        QFETCH(bool, sent);
        QFETCH(QString, status);
        Page p;
        QCOMPARE(runTask(p.state.quickRegisterTask(key)), sent);
        int posts = 0;
        // Counts POSTs on any path, so a request to an unexpected record would also fail the
        // check.
        for (const RecordedRequest& r : p.fx.server().requests())
            posts += r.method == "POST" ? 1 : 0;
        QCOMPARE(posts, sent ? 1 : 0);
        if (!status.isEmpty())
            QCOMPARE(p.listedStatus(key.toInt()), status);
        QVERIFY(p.state.busyKeys().isEmpty());
    }

    void quickRegisterFailureIsSaid()
    {
        Page p;
        p.fx.server().on("POST", pathOf(12, "mark-registered"), ScriptedAnswer::json(500, R"({"message":"x"})"));
        QSignalSpy messages(&p.state, &FuelRecordsPageState::message);
        QVERIFY(!runTask(p.state.quickRegisterTask(QStringLiteral("12"))));
        QCOMPARE(p.listedStatus(12), QStringLiteral("Pendente"));
        QVERIFY(p.state.busyKeys().isEmpty());
        QCOMPARE(messages.size(), 1);
        // The tile's failure uses the same prefix as the sheet's mark action.
        QCOMPARE(messages.first().first().toString(), u"Erro ao marcar como cadastrado: x"_s);
    }

    void stateGoneDuringAction()
    {
        Page p;
        const QString mark = pathOf(7, "mark-registered");
        // The delay makes the mark request still pending when the block below destroys the state
        // that sent it.
        p.fx.server().setDelay("POST", mark, 100ms);
        {
            FuelRecordsPageState gone;
            gone.setStore(p.fx.store());
            QVERIFY(gone.openDetail(QStringLiteral("7")));
            gone.markRegistered();
            // A second action, from a tile, is also in flight when the state goes away.
            gone.quickRegister(QStringLiteral("12"));
        }
        // The store's list still gets both new statuses after the state that asked for them is
        // destroyed.
        QTRY_COMPARE(p.listedStatus(7), QStringLiteral("Cadastrado"));
        QTRY_COMPARE(p.listedStatus(12), QStringLiteral("Cadastrado"));
    }

    // ---- The record the shell asks for ------------------------------------------------------------

    void pendingIdOpensOnce_data()
    {
        QTest::addColumn<bool>("listedFirst");
        QTest::newRow("already listed") << true;
        QTest::newRow("arriving with a later load") << false;
    }
    void pendingIdOpensOnce()
    {
        QFETCH(bool, listedFirst);
        FixtureStore fx(QStringLiteral("fuel_records.json"));
        // A one-record server list with id 30 and the server's status value "PENDING".
        const QVariant all = jsonValue(QByteArray::fromStdString([&] {
            Json list = Json::array();
            list.push_back(Json::parse(R"({"id":30,"vehicle":{"plate":"XYZ9A87"},"driverName":"Rita",
                                          "liters":10,"totalValue":60,"odometerKm":500,"status":"PENDING"})"));
            return list.dump();
        }()));
        // When it is not listed first, the first load finds no record 30, and the id stays pending
        // until a later load brings it.
        if (!listedFirst)
            fx.answer(QStringLiteral("GET"), kRecordsPath, 200, QVariantList{});
        else
            fx.answer(QStringLiteral("GET"), kRecordsPath, 200, all);
        fx.start(UserRole::admin);

        FuelRecordsPageState state;
        QSignalSpy cleared(&state, &FuelRecordsPageState::pendingFuelRecordCleared);
        state.classBegin();
        state.setStore(fx.store());
        state.setPendingFuelRecordId(30);
        QVERIFY(!state.detailOpen()); // not before the page is complete
        state.componentComplete();

        if (!listedFirst) {
            QCOMPARE(cleared.size(), 0);
            QVERIFY(!state.detailOpen());
            QCOMPARE(state.pendingFuelRecordId(), QVariant(30));
            // The later load lists record 30. The detail opens and the id is cleared, with one
            // signal.
            fx.answer(QStringLiteral("GET"), kRecordsPath, 200, all);
            runTask(fx.store()->refreshOperations(UserRole::admin));
        }
        QCOMPARE(cleared.size(), 1);
        QVERIFY(state.detailOpen());
        QCOMPARE(state.detailRecord()->id(), std::optional<int>(30));
        QVERIFY(!state.pendingFuelRecordId().isValid());

        // Closed by the user, it stays closed across later loads.
        state.setDetailOpen(false);
        runTask(fx.store()->refreshOperations(UserRole::admin));
        QVERIFY(!state.detailOpen());
        QCOMPARE(cleared.size(), 1);
    }

    void pendingIdValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("opens");
        QTest::newRow("number") << QVariant(7) << true;
        // QML numbers arrive as doubles, and 7.0 is accepted like the int 7.
        QTest::newRow("double from QML") << QVariant(7.0) << true;
        // Null, an empty QVariant and text open nothing.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("text") << QVariant(QStringLiteral("sete")) << false;
    }
    void pendingIdValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, opens);
        Page p(value);
        QCOMPARE(p.state.detailOpen(), opens);
        if (opens)
            QCOMPARE(p.state.detailRecord()->id(), std::optional<int>(7));
    }

    // A page being replaced by the shell sees the next notification's id too: it leaves it alone.
    void pendingIdAfterBuildIgnored()
    {
        Page p;
        QSignalSpy cleared(&p.state, &FuelRecordsPageState::pendingFuelRecordCleared);
        // The page is already complete when the id arrives: the id is dropped without opening and
        // without the cleared signal.
        p.state.setPendingFuelRecordId(7);
        QVERIFY(!p.state.detailOpen());
        QCOMPARE(cleared.size(), 0);
        QVERIFY(!p.state.pendingFuelRecordId().isValid());
    }
};

QTEST_MAIN(TestFuelRecordsPage)
#include "tst_fuel_records_page.moc"
