// A municipality with a long history against a real veloma-server (bulk seed): the refuellings still
// waiting for review are all in the administrator's store however old, and a vehicle's cost of
// ownership is the sum over its whole history, not over the part the device holds.

#include "e2e_client.h"
#include "features/fuel/fuel_records_page_state.h"
#include "features/vehicles/vehicle_profile_state.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

// Every record of a server list, page by page.
QList<Json> everyRecord(E2eClient& client, const QString& path)
{
    QList<Json> all;
    const QChar join = path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    for (int page = 0; page < 1000; ++page) {
        const Json answer = runTask(client.api().get(QStringLiteral("%1%2page=%3&size=500").arg(path).arg(join).arg(page)));
        const Json items = listItems(answer);
        for (const Json& item : items)
            all << item;
        if (items.empty() || qint64(all.size()) >= answer["totalElements"].get<qint64>())
            break;
    }
    return all;
}

QString textOf(const Json& record, const char* key)
{
    return hasText(record, key) ? QString::fromStdString(record[key].get<std::string>()) : QString();
}

} // namespace

class TestE2eLongHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pendingRefuellingsBeyondTheNewestThousand();
    void costOfOwnershipOverTheWholeHistory();
    void reviewPagesThroughTheWholeHistory();

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_docs;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<E2eClient> m_admin;
};

void TestE2eLongHistory::initTestCase()
{
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    ServerOptions options;
    options.bulk = QStringLiteral("1600"); // drivers, trips and refuellings: more than the store's newest page of 1,000
    QVERIFY2(m_server->start(options), qPrintable(m_server->lastError()));
    m_admin = std::make_unique<E2eClient>(m_server->baseUrl(), m_docs.path());
    runTask(m_admin->signIn(QStringLiteral("ADMIN")));
}

void TestE2eLongHistory::pendingRefuellingsBeyondTheNewestThousand()
{
    const QList<Json> pending = everyRecord(*m_admin, QStringLiteral("/api/fuel-records?status=PENDING"));
    const Json newest = runTask(m_admin->api().get(QStringLiteral("/api/fuel-records?size=1000")));
    int oldestOfNewest = INT_MAX;
    for (const Json& record : listItems(newest))
        oldestOfNewest = std::min(oldestOfNewest, jsonInt(record, "id"));
    QSet<int> held;
    for (const FuelRecord& record : m_admin->store().fuelRecords())
        held.insert(record.id().value_or(-1));

    int older = 0;
    for (const Json& record : pending) {
        const int id = jsonInt(record, "id");
        QVERIFY2(held.contains(id), qPrintable(QStringLiteral("pending refuelling %1 is not in the store").arg(id)));
        if (id < oldestOfNewest)
            ++older;
    }
    // The history must really hold pending records older than the newest 1,000.
    QVERIFY2(older > 0, "the seed left no pending refuelling beyond the newest page");
    int pendingInStore = 0;
    for (const FuelRecord& record : m_admin->store().fuelRecords())
        pendingInStore += record.status() == QLatin1String("Pendente") ? 1 : 0;
    QCOMPARE(pendingInStore, int(pending.size()));
}

void TestE2eLongHistory::costOfOwnershipOverTheWholeHistory()
{
    // The vehicle with the most refuellings, most of them beyond what the store holds.
    QHash<int, int> perVehicle;
    for (const Json& record : everyRecord(*m_admin, QStringLiteral("/api/fuel-records")))
        ++perVehicle[record.contains("vehicle") ? jsonInt(record["vehicle"], "id") : -1];
    int vehicleId = -1;
    for (auto it = perVehicle.cbegin(); it != perVehicle.cend(); ++it) {
        if (vehicleId < 0 || it.value() > perVehicle.value(vehicleId))
            vehicleId = it.key();
    }
    QVERIFY(vehicleId > 0);

    double fuel = 0;
    for (const Json& record : everyRecord(*m_admin, QStringLiteral("/api/fuel-records?vehicleId=%1").arg(vehicleId))) {
        if (textOf(record, "status") != QLatin1String("REJECTED"))
            fuel += record["totalValue"].get<double>();
    }
    double fines = 0;
    for (const Json& fine : everyRecord(*m_admin, QStringLiteral("/api/fines?vehicleId=%1").arg(vehicleId)))
        fines += fine["amount"].get<double>();

    const std::optional<Vehicle> vehicle = m_admin->store().vehicleList().findById(vehicleId);
    QVERIFY(vehicle);
    VehicleProfileState profile;
    profile.setStore(&m_admin->store());
    profile.setVehicleKey(QString::number(vehicleId));
    QTRY_VERIFY(profile.costsNote().isEmpty());
    const QList<ProfileCostCard> cards = profile.costCards();
    QCOMPARE(cards.at(1).title, QStringLiteral("Combustivel"));
    QCOMPARE(cards.at(1).amount, VehicleProfileState::money(std::round(fuel * 100) / 100));
    QCOMPARE(cards.at(3).amount, VehicleProfileState::money(std::round(fines * 100) / 100));
}

// The review shows open work first and reaches the oldest record by scrolling; its counts are the
// server's, not the rows it has read.
void TestE2eLongHistory::reviewPagesThroughTheWholeHistory()
{
    const QList<Json> all = everyRecord(*m_admin, QStringLiteral("/api/fuel-records"));
    int approved = 0;
    int pending = 0;
    for (const Json& record : all) {
        approved += textOf(record, "status") == QLatin1String("APPROVED") ? 1 : 0;
        pending += textOf(record, "status") == QLatin1String("PENDING") ? 1 : 0;
    }
    QVERIFY(approved > 1000);

    FuelRecordsPageState review;
    PagedListModel* rows = review.records();
    review.setStore(&m_admin->store());
    QTRY_VERIFY(rows->count() > 0 && !rows->loading());
    QCOMPARE(rows->total(), int(all.size()));
    QTRY_COMPARE(review.registeredCount(), approved);
    QCOMPARE(review.pendingCount(), pending);

    // Scrolling to the end: every record once, what is still open before what is approved.
    while (rows->canFetchMore()) {
        rows->fetchMore();
        QTRY_VERIFY(!rows->loading());
        QVERIFY(rows->errorText().isEmpty());
    }
    QCOMPARE(rows->count(), int(all.size()));
    bool approvedSeen = false;
    QSet<int> seen;
    for (int row = 0; row < rows->count(); ++row) {
        const FuelRecord record = rows->get(row).value<FuelRecord>();
        QVERIFY(!seen.contains(record.id().value_or(-1)));
        seen.insert(record.id().value_or(-1));
        const bool isApproved = FuelRecordsPageState::isRegistered(record);
        QVERIFY2(isApproved || !approvedSeen, "an open record after an approved one");
        approvedSeen = approvedSeen || isApproved;
    }
}

QTEST_MAIN(TestE2eLongHistory)
#include "tst_e2e_long_history.moc"
