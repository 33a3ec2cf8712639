// The administrators' trip list against a real veloma-server with the demo data: the counts agree
// with the list's totals, the state filter narrows the pages the server sends, and a trip named by
// a notification opens even when it lies beyond the loaded pages.

#include "e2e_client.h"
#include "features/trips/admin_trips_page_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

// Callers ask with size=1, since only the answer's totalElements is read and the page itself can
// be as small as possible.
qint64 totalOf(E2eClient& client, const QString& path)
{
    const Json answer = runTask(client.api().get(path));
    return answer["totalElements"].get<qint64>();
}

} // namespace

// Three tests share one server and one signed-in administrator, each building its own page state,
// so none of them may rely on another's page or filter.
class TestE2eTripsAdmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void countsAgreeWithTheList();
    void theStateFilterNarrowsThePages();
    void aTripBeyondTheLoadedPagesOpens();

private:
    void startPage(AdminTripsPageState& state, const QVariant& pendingId = QVariant());

    QTemporaryDir m_dir;
    QTemporaryDir m_docs;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<E2eClient> m_admin;
};

void TestE2eTripsAdmin::initTestCase()
{
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
    m_admin = std::make_unique<E2eClient>(m_server->baseUrl(), m_docs.path());
    runTask(m_admin->signIn(QStringLiteral("ADMIN")));
}

void TestE2eTripsAdmin::startPage(AdminTripsPageState& state, const QVariant& pendingId)
{
    // The store and pending id are set between classBegin and componentComplete, as a QML engine
    // sets properties, so both are in place when the component completes; the wait then lasts
    // until a first page has arrived and loading has stopped, up to 20 s.
    state.classBegin();
    state.setStore(&m_admin->store());
    state.setPendingTripId(pendingId);
    state.componentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(state.trips()->count() > 0 && !state.trips()->loading(), 20000);
}

void TestE2eTripsAdmin::countsAgreeWithTheList()
{
    AdminTripsPageState state;
    startPage(state);
    const qint64 all = totalOf(*m_admin, QStringLiteral("/api/trips?size=1"));
    // Retried for up to 20 s, since the counts may not yet agree with the server when startPage
    // returns; open and finished together must cover every trip the server reports.
    QTRY_COMPARE_WITH_TIMEOUT(qint64(state.openCount() + state.finishedCount()), all, 20000);
    QCOMPARE(state.trips()->total(), int(all));
    // The demo has trips under way and a month of finished ones.
    QVERIFY(state.openCount() >= 1);
    QVERIFY(state.finishedCount() > state.openCount());
    // The page's open count spans all three states OPEN, IN_PROGRESS and PAUSED.
    QCOMPARE(qint64(state.openCount()), totalOf(*m_admin, QStringLiteral("/api/trips?size=1&status=OPEN,IN_PROGRESS,PAUSED")));
}

void TestE2eTripsAdmin::theStateFilterNarrowsThePages()
{
    AdminTripsPageState state;
    startPage(state);
    // Waiting for a non-zero open count first keeps the later total == openCount check from
    // passing on two zeros.
    QTRY_VERIFY_WITH_TIMEOUT(state.openCount() > 0, 20000);
    state.setStateFilter(AdminTripsPageState::OpenOnly);
    QTRY_VERIFY_WITH_TIMEOUT(!state.trips()->loading() && state.trips()->total() == state.openCount(), 20000);
    // A page from before the filter took effect would fail here, so the wait above must come
    // first.
    for (const Trip& trip : state.tripRows())
        QVERIFY2(AdminTripsPageState::isOpen(trip), qPrintable(recordKey(trip)));
    // Newest first.
    for (qsizetype i = 1; i < state.tripRows().size(); ++i)
        QVERIFY(state.tripRows().at(i - 1).id().value_or(0) > state.tripRows().at(i).id().value_or(0));
}

void TestE2eTripsAdmin::aTripBeyondTheLoadedPagesOpens()
{
    // The oldest trip: far beyond the first page of the newest.
    const Json oldest = runTask(m_admin->api().get(QStringLiteral("/api/trips?size=1&page=%1")
                                                       .arg(totalOf(*m_admin, QStringLiteral("/api/trips?size=1")) - 1)));
    // With one trip per page, page total-1 holds the last trip: for 120 trips it asks for
    // page=119.
    const int id = listItems(oldest).front()["id"].get<int>();
    AdminTripsPageState state;
    // The spy is attached before startPage so a clear signal sent while the page loads is counted.
    QSignalSpy cleared(&state, &AdminTripsPageState::pendingTripCleared);
    startPage(state, id);
    // The trip is not among the loaded rows, so the open detail must come from the pending id
    // alone.
    QVERIFY(!state.tripRows().findById(id));
    QTRY_VERIFY_WITH_TIMEOUT(state.detailOpen(), 20000);
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(state.detail().value(QStringLiteral("id")).toInt(), id);
    QCOMPARE(state.detail().value(QStringLiteral("status")).toString(), QStringLiteral("Finalizada"));
}

QTEST_GUILESS_MAIN(TestE2eTripsAdmin)
#include "tst_e2e_trips_admin.moc"
