// The paged list model against the scripted server: pages asked for as the view scrolls, criteria
// restarting from the first page, answers of superseded requests dropped, refresh in place, failures
// and "Tentar novamente", repeated rows, the refused session, and the list status following it.

#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "fake_file_system.h"
#include "fake_platform.h"
#include "models/fuel_station.h"
#include "scripted_server.h"
#include "shared/widgets/list_status.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {

// The single list path: every scripted answer is registered on it, and queries() and received()
// count only requests sent to it.
const QString kPath = QStringLiteral("/api/items");

// Gives the JSON literals true and false for the page builder, so the flags in the built page
// parse as JSON booleans.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A paging object of the server: rows {"id", "name"} (name "S<id>" unless given), page `number`
// of pages of `size`, `total` records in all.
QByteArray page(const QList<int>& ids, int number, int total, int size = 2, const QHash<int, QString>& names = {})
{
    // Rows are joined by commas into the body of the "content" array, which fills the %9
    // placeholder below.
    QByteArray content;
    for (const int id : ids) {
        if (!content.isEmpty())
            content += ',';
        // A name given for an id replaces the default "S<id>"; the roles check later reads "S3"
        // for record 3.
        const QString name = names.value(id, QStringLiteral("S%1").arg(id));
        content += QStringLiteral(R"({"id":%1,"name":"%2"})").arg(id).arg(name).toUtf8();
    }
    // This is a ceiling division: a total of 5 with size 2 gives (5 + 1) / 2 = 3 pages, and a
    // total of 0 gives 0 pages.
    const int pages = (total + size - 1) / size;
    // Page 2 of 3 is last because 2 + 1 >= 3; with 0 pages, page 0 also counts as last.
    const bool last = number + 1 >= pages;
    // The arg() calls fill %1 to %9 in the order they are chained, so reordering the calls would
    // swap fields in the JSON.
    return QStringLiteral(R"({"totalElements":%1,"totalPages":%2,"size":%3,"number":%4,"numberOfElements":%5,)"
                          R"("first":%6,"last":%7,"empty":%8,"content":[%9]})")
        .arg(total)
        .arg(pages)
        .arg(size)
        .arg(number)
        .arg(ids.size())
        .arg(flag(number == 0))
        .arg(flag(last))
        .arg(flag(ids.isEmpty()))
        .arg(QString::fromUtf8(content))
        .toUtf8();
}

// Wraps a body in a 200 answer with a JSON body.
ScriptedAnswer ok(const QByteArray& body)
{
    return ScriptedAnswer::json(200, body);
}

// Holds one test's world. A scripted server is reached through a real network manager and
// ApiService. The model under test has a QAbstractItemModelTester, which fails the test on any
// signal that breaks Qt's model rules. Spies watch finished, failed and reset. Members are built
// in declaration order, so the api comes after the network and server, and the tester and spies
// come after the model.
struct Env
{
    ScriptedServer server;
    QNetworkAccessManager network;
    ApiService api{&network, server.baseUrl()};
    PagedRecordModel<FuelStation> model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy finished{&model, &PagedListModel::loadFinished};
    QSignalSpy failed{&model, &PagedListModel::loadFailed};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};

    Env()
    {
        api.setToken(QStringLiteral("t"));
        // A page size of 2 matches the default of page(), which is why every expected query reads
        // size=2.
        model.setPageSize(2);
    }

    // Points the model at the list; true once its first page was answered.
    bool start()
    {
        // Setting the api and then the path is what sends the first request; answered() waits for
        // its outcome.
        model.setApi(&api);
        model.setPath(kPath);
        return answered();
    }
    // Waits for the outcome of the next request (counted from the last one seen).
    bool answered()
    {
        // m_outcomes holds how many outcomes were already consumed, so each call waits for one
        // outcome more than the last call saw.
        const qsizetype seen = m_outcomes;
        // The wait gives up after 5000 ms and returns false, which the callers' QVERIFY turns into
        // a failure.
        const bool got = QTest::qWaitFor([&] { return finished.size() + failed.size() > seen; }, 5000);
        // The count is taken as everything seen so far, so two outcomes that arrive during one
        // wait are consumed together. For example, with m_outcomes at 1, a call that sees 3
        // outcomes sets it to 3.
        m_outcomes = finished.size() + failed.size();
        return got;
    }
    bool fetchMore()
    {
        // This returns false without waiting when the model reports nothing more, so
        // QVERIFY(fetchMore()) fails at once instead of timing out.
        if (!model.canFetchMore(QModelIndex()))
            return false;
        model.fetchMore(QModelIndex());
        return answered();
    }
    QList<int> ids() const
    {
        QList<int> out;
        // A record without an id shows up as -1, so it breaks comparisons instead of vanishing
        // from them.
        for (const FuelStation& s : model.records())
            out << s.id().value_or(-1);
        return out;
    }
    // The queries sent, without page size, for comparing.
    QStringList queries() const
    {
        QStringList out;
        // Requests come in the order the server recorded them, so last() is the newest query.
        for (const RecordedRequest& r : server.requests("GET", kPath))
            out << r.query;
        return out;
    }
    // Waits until the server has received `n` requests of the list.
    bool received(int n)
    {
        // This waits for receipt, not for the answer, so a test can act while a delayed answer is
        // still held back.
        return QTest::qWaitFor([&] { return server.count("GET", kPath) >= n; }, 5000);
    }

    qsizetype m_outcomes = 0;
};

} // namespace

class TestPagedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstPageThenMoreToTheEnd()
    {
        Env env;
        // The three answers are served one per request, in order.
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 5)), ok(page({3, 2}, 1, 5)), ok(page({1}, 2, 5))});
        QVERIFY(!env.model.canFetchMore(QModelIndex())); // nothing to ask before the first page
        QVERIFY(env.start());
        QCOMPARE(env.ids(), (QList<int>{5, 4}));
        QCOMPARE(env.model.total(), 5);
        QCOMPARE(env.model.count(), 2);
        QVERIFY(env.model.hasMore());

        QVERIFY(env.fetchMore());
        QCOMPARE(env.ids(), (QList<int>{5, 4, 3, 2}));
        QVERIFY(env.fetchMore());
        QCOMPARE(env.ids(), (QList<int>{5, 4, 3, 2, 1}));
        QVERIFY(!env.model.hasMore());
        QVERIFY(!env.model.canFetchMore(QModelIndex()));
        env.model.fetchMore(QModelIndex()); // a view asking anyway sends nothing
        // The page index rises by one per fetch. The fetchMore on the exhausted list added no
        // query, so exactly three remain.
        QCOMPARE(env.queries(),
                 (QStringList{QStringLiteral("page=0&size=2"), QStringLiteral("page=1&size=2"), QStringLiteral("page=2&size=2")}));
        // Appending pages inserts rows; it must never reset the model.
        QCOMPARE(env.resets.size(), 0);
        // The roles of a store list, read from the typed rows.
        const QHash<int, QByteArray> roles = env.model.roleNames();
        QCOMPARE(env.model.data(env.model.index(2), roles.key("name")).toString(), QStringLiteral("S3"));
        // The "key" role gives the record's id as text.
        QCOMPARE(env.model.data(env.model.index(2), roles.key("key")).toString(), QStringLiteral("3"));
    }

    void plainArrayIsTheWholeList()
    {
        Env env;
        // A bare array has no paging fields, so the model takes it as the complete list.
        env.server.on("GET", kPath, ok(R"([{"id":1},{"id":2},{"id":3}])"));
        QVERIFY(env.start());
        QCOMPARE(env.ids(), (QList<int>{1, 2, 3}));
        // With no totalElements, the total comes from the rows read: 3.
        QCOMPARE(env.model.total(), 3);
        QVERIFY(!env.model.canFetchMore(QModelIndex()));
    }

    void emptyPageEndsTheList()
    {
        // A server whose counts promise more but whose page is empty: asking on would never end.
        Env env;
        // A total of 9 promises 5 pages, yet page 1 comes back empty; the empty page must end the
        // list regardless of the counts.
        env.server.on("GET", kPath, {ok(page({2, 1}, 0, 9)), ok(page({}, 1, 9))});
        QVERIFY(env.start());
        QVERIFY(env.fetchMore());
        QCOMPARE(env.ids(), (QList<int>{2, 1}));
        QVERIFY(!env.model.canFetchMore(QModelIndex()));
    }

    void criteriaAreSentEncodedInOneRequest()
    {
        Env env;
        env.server.on("GET", kPath, ok(page({1}, 0, 1)));
        env.model.setApi(&env.api);
        env.model.setPath(kPath);
        // The filters are set after the path but before its answer arrives; the count at 194 shows
        // they fold into that first request.
        env.model.setFilter(QStringLiteral("status"), QStringLiteral("PENDING,APPROVED"));
        env.model.setFilter(QStringLiteral("vehicleId"), QStringLiteral("7"));
        env.model.setFilter(QStringLiteral("from"), QStringLiteral("2026-01-01"));
        QVERIFY(env.answered());
        // Gives any extra request time to reach the server before the count is checked.
        QTest::qWait(20);
        QCOMPARE(env.server.count("GET", kPath), 1); // path and filters set together: one request
        const QUrlQuery sent(env.queries().first());
        // FullyDecoded compares the value itself, whatever percent-encoding the comma was sent
        // with.
        QCOMPARE(sent.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded), QStringLiteral("PENDING,APPROVED"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("vehicleId")), QStringLiteral("7"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("from")), QStringLiteral("2026-01-01"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("page")), QStringLiteral("0"));

        // A value cannot add parameters of its own.
        env.model.setFilter(QStringLiteral("vehicleId"), QString());
        // The & and = inside the value must travel encoded, so the server sees one status
        // parameter and no driverId.
        env.model.setFilter(QStringLiteral("status"), QStringLiteral("X&driverId=1"));
        QVERIFY(env.answered());
        const QUrlQuery second(env.queries().last());
        QVERIFY(!second.hasQueryItem(QStringLiteral("vehicleId")));
        QVERIFY(!second.hasQueryItem(QStringLiteral("driverId")));
        QCOMPARE(second.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded), QStringLiteral("X&driverId=1"));

        env.model.clearFilters();
        QVERIFY(env.answered());
        // clearFilters drops all criteria and restarts from page 0.
        QCOMPARE(env.queries().last(), QStringLiteral("page=0&size=2"));
    }

    void queryWaitsForTypingToPause()
    {
        Env env;
        // With a 30 ms debounce, the three setQuery calls below fall in one pause and yield a
        // single search request.
        env.model.setQueryDebounce(30ms);
        env.server.on("GET", kPath, ok(page({1}, 0, 1)));
        QVERIFY(env.start());
        env.model.setQuery(QStringLiteral("p"));
        env.model.setQuery(QStringLiteral("po"));
        env.model.setQuery(QStringLiteral(" posto "));
        // The model keeps the text as typed, while the value sent as q at 228 is trimmed to
        // "posto".
        QCOMPARE(env.model.query(), QStringLiteral(" posto "));
        QVERIFY(env.answered());
        // Leaves time for a second debounced request, had one been scheduled; the count of 2 is
        // the first page plus one search.
        QTest::qWait(60);
        QCOMPARE(env.server.count("GET", kPath), 2);
        QCOMPARE(QUrlQuery(env.queries().last()).queryItemValue(QStringLiteral("q")), QStringLiteral("posto"));
        QVERIFY(env.model.hasCriteria());
    }

    void staleAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("nextPageInFlight");
        QTest::newRow("first page in flight") << false;
        QTest::newRow("next page in flight") << true;
    }
    void staleAnswerIsDropped()
    {
        QFETCH(bool, nextPageInFlight);
        Env env;
        QList<ScriptedAnswer> answers;
        if (nextPageInFlight)
            answers << ok(page({5, 4}, 0, 5));
        // The stale answer is delayed 300 ms, so the filter's answer { 9 } arrives first. In the
        // next-page case, the first page is answered before it.
        answers << ok(page({3, 2}, nextPageInFlight ? 1 : 0, 5)).withDelay(300ms) << ok(page({9}, 0, 1));
        env.server.on("GET", kPath, answers);
        // Counting network replies includes the dropped one, which the model's own spies never
        // report.
        QSignalSpy replies(&env.network, &QNetworkAccessManager::finished);
        if (nextPageInFlight) {
            QVERIFY(env.start());
            env.model.fetchMore(QModelIndex());
        } else {
            env.model.setApi(&env.api);
            env.model.setPath(kPath);
        }
        // slow is the request number of the delayed request: 1 when it is the first page, 2 when
        // it follows the first page.
        const int slow = nextPageInFlight ? 2 : 1;
        // The filter is set only once the slow request has reached the server, so it is truly in
        // flight and superseded.
        QVERIFY(env.received(slow));
        env.model.setFilter(QStringLiteral("status"), QStringLiteral("PENDING"));
        QVERIFY(env.answered());
        QCOMPARE(env.ids(), QList<int>{9});
        // The slow answer arrives after the new one and changes nothing.
        QTRY_COMPARE(replies.size(), slow + 1);
        QTest::qWait(10);
        QCOMPARE(env.ids(), QList<int>{9});
        QCOMPARE(env.model.total(), 1);
        // The dropped answer must neither set loading again nor report a failure.
        QVERIFY(!env.model.loading());
        QCOMPARE(env.failed.size(), 0);
    }

    void refreshKeepsRowsInPlace()
    {
        Env env;
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 5)), ok(page({3, 2}, 1, 5))});
        QVERIFY(env.start());
        QVERIFY(env.fetchMore());

        // Nothing changed: no row signal at all.
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 5)), ok(page({3, 2}, 1, 5))});
        QSignalSpy inserted(&env.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&env.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&env.model, &QAbstractItemModel::dataChanged);
        // A refresh reloads as many pages as are loaded (two here) from page 0, and applies only
        // the differences to the rows.
        env.model.refresh();
        QVERIFY(env.answered());
        QCOMPARE(env.ids(), (QList<int>{5, 4, 3, 2}));
        QCOMPARE(inserted.size() + removed.size() + changed.size(), 0);
        // mid(2) skips the two queries of the initial load.
        QCOMPARE(env.queries().mid(2), (QStringList{QStringLiteral("page=0&size=2"), QStringLiteral("page=1&size=2")}));

        // A new record at the top and record 4 renamed: one insertion at row 0, one changed row.
        env.server.on("GET", kPath,
                      {ok(page({6, 5}, 0, 6)), ok(page({4, 3}, 1, 6, 2, {{4, QStringLiteral("Renomeado")}}))});
        env.model.refresh();
        QVERIFY(env.answered());
        QCOMPARE(env.ids(), (QList<int>{6, 5, 4, 3}));
        QCOMPARE(env.resets.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last rows: a single row at 0.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 0);
        QCOMPARE(changed.size(), 1);
        // Record 4 moved from row 1 to row 2 after the insertion, so the changed row is 2.
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 2);
        QCOMPARE(env.model.records().at(2).name(), QStringLiteral("Renomeado"));
        QCOMPARE(env.model.total(), 6);
        // With a total of 6 and 4 rows loaded, another page remains.
        QVERIFY(env.model.canFetchMore(QModelIndex())); // record 2 now stands on the next page
    }

    void failureThenRetry_data()
    {
        // The columns say which request fails, the rows kept after the failure, and the query the
        // retry must resend.
        QTest::addColumn<int>("failingStep"); // 0 first page, 1 next page, 2 refresh
        QTest::addColumn<QList<int>>("rowsAfterFailure");
        QTest::addColumn<QString>("retriedQuery");
        QTest::newRow("first page") << 0 << QList<int>{} << QStringLiteral("page=0&size=2");
        QTest::newRow("next page") << 1 << QList<int>{5, 4} << QStringLiteral("page=1&size=2");
        QTest::newRow("refresh") << 2 << QList<int>{5, 4} << QStringLiteral("page=0&size=2");
    }
    void failureThenRetry()
    {
        QFETCH(int, failingStep);
        QFETCH(QList<int>, rowsAfterFailure);
        QFETCH(QString, retriedQuery);
        Env env;
        const ScriptedAnswer failure = ScriptedAnswer::json(500, R"({"message":"Falha interna"})");
        QList<ScriptedAnswer> answers;
        if (failingStep > 0)
            answers << ok(page({5, 4}, 0, 3));
        // The failure is followed by the answer the retry receives: page 1 with { 3 } for a failed
        // next page, otherwise page 0 again, with a total of 3.
        answers << failure << ok(page(failingStep == 1 ? QList<int>{3} : QList<int>{5, 4}, failingStep == 1 ? 1 : 0, 3));
        env.server.on("GET", kPath, answers);
        if (failingStep == 0) {
            QVERIFY(env.start());
        } else {
            QVERIFY(env.start());
            if (failingStep == 1)
                QVERIFY(env.fetchMore());
            else {
                env.model.refresh();
                QVERIFY(env.answered());
            }
        }
        QCOMPARE(env.failed.size(), 1);
        QCOMPARE(env.failed.first().first().toString(), QStringLiteral("Falha interna"));
        QCOMPARE(env.model.errorText(), QStringLiteral("Falha interna"));
        // A failed next page or refresh keeps the rows already shown; a failed first page leaves
        // none.
        QCOMPARE(env.ids(), rowsAfterFailure);
        QVERIFY(!env.model.loading());
        // After a failure, more is offered only through retry().
        QVERIFY(!env.model.canFetchMore(QModelIndex())); // the view does not hammer a failing server

        const int before = env.server.count("GET", kPath);
        // Retry resends exactly the failed request, so a failed next page asks page=1 again rather
        // than restarting.
        env.model.retry();
        QVERIFY(env.answered());
        QCOMPARE(env.server.count("GET", kPath), before + 1);
        QCOMPARE(env.queries().last(), retriedQuery);
        QCOMPARE(env.model.errorText(), QString());
        QCOMPARE(env.ids(), failingStep == 1 ? (QList<int>{5, 4, 3}) : (QList<int>{5, 4}));
        // After a success there is nothing to retry, so the count stays at before + 1.
        env.model.retry(); // nothing failed: nothing is sent
        QTest::qWait(10);
        QCOMPARE(env.server.count("GET", kPath), before + 1);
    }

    void wrongShapeFailsWithoutChangingRows_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("not a list") << QByteArray(R"({"message":"ok"})");
        // One malformed row rejects the whole page, even though record 3 alone is well formed.
        QTest::newRow("a row of the wrong shape") << QByteArray(R"({"content":[{"id":3},{"id":"x"}],"last":true})");
        QTest::newRow("content not a list") << QByteArray(R"({"content":{"id":3}})");
    }
    void wrongShapeFailsWithoutChangingRows()
    {
        QFETCH(QByteArray, answer);
        Env env;
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 3)), ok(answer)});
        QVERIFY(env.start());
        QVERIFY(env.fetchMore());
        QCOMPARE(env.failed.size(), 1);
        QVERIFY(!env.model.errorText().isEmpty());
        // The two rows from before stay as they were.
        QCOMPARE(env.ids(), (QList<int>{5, 4}));
    }

    void repeatedRowsAreDropped()
    {
        // Record 6 arrived between the two pages: offset paging sends record 4 again.
        Env env;
        // Page 1 repeats record 4; it is dropped by id, so only 3 is added.
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 5)), ok(page({4, 3}, 1, 6)), ok(page({2, 1}, 2, 6))});
        QVERIFY(env.start());
        QVERIFY(env.fetchMore());
        QCOMPARE(env.ids(), (QList<int>{5, 4, 3}));
        QVERIFY(env.fetchMore());
        QCOMPARE(env.ids(), (QList<int>{5, 4, 3, 2, 1}));

        // A refresh whose pages repeat a row keeps one copy.
        env.server.on("GET", kPath, {ok(page({6, 5}, 0, 6)), ok(page({5, 4}, 1, 6)), ok(page({3, 2}, 2, 6))});
        env.model.refresh();
        QVERIFY(env.answered());
        QCOMPARE(env.ids(), (QList<int>{6, 5, 4, 3, 2}));
        QCOMPARE(env.resets.size(), 0);
    }

    void refusedSessionGoesToTheStore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("signOuts");
        // 401 and 403 count as a refused session and reach the store once; a plain 500 does not.
        QTest::newRow("401") << 401 << 1;
        QTest::newRow("403") << 403 << 1;
        QTest::newRow("500") << 500 << 0;
    }
    void refusedSessionGoesToTheStore()
    {
        QFETCH(int, status);
        QFETCH(int, signOuts);
        Env env;
        FakeNetworkInterfaceReport report;
        FakeHostResolver resolver;
        FakeClock clock;
        // The store needs a connectivity service; it is built entirely from fakes with a probe
        // host.
        ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("probe.test")};
        FakePreferencesStore prefs;
        FakeFileSystem files;
        AppStore store(&env.api, &connectivity, &prefs, &files, &clock);
        QSignalSpy refused(&store, &AppStore::sessionRefused);
        env.server.on("GET", kPath, {ok(page({5, 4}, 0, 3)), ScriptedAnswer::json(status, R"({"message":"Sessao expirada"})")});
        // Here the model gets the store instead of an api, and setting the path still sends the
        // first request.
        env.model.setStore(&store);
        env.model.setPath(kPath);
        QVERIFY(env.answered());
        QCOMPARE(env.ids(), (QList<int>{5, 4}));
        QVERIFY(env.fetchMore());
        // Whether a refusal is passed on depends only on the status, while the rows stay
        // untouched.
        QCOMPARE(refused.size(), signOuts);
        QCOMPARE(env.ids(), (QList<int>{5, 4}));

        // A disposed store (the user already left) passes nothing on.
        store.dispose();
        // The retry resends the failed request; after dispose, the refused count must not grow.
        env.model.retry();
        QVERIFY(env.answered());
        QCOMPARE(refused.size(), signOuts);
    }

    void destroyedWhileAPageIsOnItsWay()
    {
        ScriptedServer server;
        QNetworkAccessManager network;
        ApiService api(&network, server.baseUrl());
        server.on("GET", kPath, ok(page({1}, 0, 1)).withDelay(100ms));
        QSignalSpy replies(&network, &QNetworkAccessManager::finished);
        auto model = std::make_unique<PagedRecordModel<FuelStation>>();
        model->setApi(&api);
        model->setPath(kPath);
        // The model is destroyed only after the server holds the delayed request, so the reply is
        // still in flight.
        QVERIFY(QTest::qWaitFor([&] { return server.count("GET", kPath) == 1; }, 5000));
        model.reset();
        // Waiting for that reply lets it finish after the model is gone.
        QTRY_COMPARE(replies.size(), 1); // resumes on a dead model under the sanitizer if unguarded
    }

    void listStatusFollowsThePages()
    {
        Env env;
        // The texts are, in order: the empty list, an empty list under criteria, one row, and many
        // rows with %1 as the count.
        ListStatus status({QStringLiteral("Nenhum posto cadastrado"), QStringLiteral("Nenhum posto encontrado"),
                           QStringLiteral("1 posto"), QStringLiteral("%1 postos")});
        status.follow(&env.model);
        env.server.on("GET", kPath,
                      {ScriptedAnswer::json(500, R"({"message":"Falha interna"})"), ok(page({5, 4}, 0, 7)), ok(page({}, 0, 0))});
        // Before any answer, the status shows the first load.
        QCOMPARE(int(status.view()), int(ListStatus::FirstLoad));
        QVERIFY(env.start());
        QCOMPARE(int(status.view()), int(ListStatus::Failed));
        QCOMPARE(status.errorText(), QStringLiteral("Falha interna"));

        // Retrying through the status resends the failed first page.
        status.retry(); // "Tentar novamente"
        QVERIFY(env.answered());
        QCOMPARE(int(status.view()), int(ListStatus::Rows));
        QCOMPARE(status.countText(), QStringLiteral("7 postos")); // the server's count, not the rows read

        env.model.setFilter(QStringLiteral("status"), QStringLiteral("INACTIVE"));
        QVERIFY(env.answered());
        // An empty answer while a filter is set reads as no match, not as an empty list.
        QCOMPARE(int(status.view()), int(ListStatus::NoMatch));
        QCOMPARE(status.emptyText(), QStringLiteral("Nenhum posto encontrado"));
        env.model.clearFilters();
        QVERIFY(env.answered());
        // Once the criteria are cleared, an empty answer reads as the empty list.
        QCOMPARE(int(status.view()), int(ListStatus::Empty));
        QCOMPARE(status.emptyText(), QStringLiteral("Nenhum posto cadastrado"));
    }
};

// Creates the application and runs each private slot as a test, with each _data slot supplying the
// rows of its test.
QTEST_MAIN(TestPagedListModel)
#include "tst_paged_list_model.moc"
