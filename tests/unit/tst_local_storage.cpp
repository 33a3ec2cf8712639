/*
 * Checks LocalStorageService, which keeps each cached list as JSON text in a preferences store,
 * here a fake whose values map the tests seed and read directly. A service made for a user reads
 * and writes only that user's keys, the base key followed by _user_ and the id; one made without a
 * user reads nothing and writes nothing. A read that meets unreadable text returns an empty list
 * and leaves the text in place, and a failing write throws and keeps the old value. The two remove
 * calls delete either one user's lists or the shared base-key copies, leaving other keys alone.
 */
#include "data/local_storage_service.h"
#include "fake_platform.h"

#include <QTest>

namespace {

// The six base keys, one per cached list; loadCount and the write branches compare them with the
// service's key constants.
const char* const allKeys[] = {"veloma_cache_vehicles",     "veloma_cache_trips", "veloma_cache_drivers",
                               "veloma_cache_fuel_records", "veloma_cache_fines", "veloma_cache_schedules"};

// Loads the list under key and answers how many records came back.
qsizetype loadCount(const LocalStorageService& service, const QString& key)
{
    // Dispatches on the key; any key that is none of the first five is read as schedules.
    if (key == LocalStorageService::vehiclesKey)
        return service.loadVehicles().size();
    if (key == LocalStorageService::tripsKey)
        return service.loadTrips().size();
    if (key == LocalStorageService::driversKey)
        return service.loadDrivers().size();
    if (key == LocalStorageService::fuelRecordsKey)
        return service.loadFuelRecords().size();
    if (key == LocalStorageService::finesKey)
        return service.loadFines().size();
    return service.loadSchedules().size();
}

} // namespace

class TestLocalStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesUnderItsKey_data();
    void writesUnderItsKey();
    void unreadableValueGivesEmptyAndStays_data();
    void unreadableValueGivesEmptyAndStays();
    void vehiclesAsymmetricForm();
    void operationalListsRoundTrip();
    void writeFailureReachesCaller();
    void listsAreReadOnlyByTheirUser_data();
    void listsAreReadOnlyByTheirUser();
    void removeUserCacheLeavesOtherUsersAndSettings();
    void removeSharedCacheLeavesUserLists();
};

void TestLocalStorage::writesUnderItsKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storedKey");
    // Each row's stored key is the base key followed by _user_7, matching the service made for
    // user 7.
    for (const char* key : allKeys)
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(key) + QStringLiteral("_user_7");
}

void TestLocalStorage::writesUnderItsKey()
{
    QFETCH(QString, key);
    QFETCH(QString, storedKey);
    FakePreferencesStore prefs;
    const LocalStorageService service(&prefs, 7);
    QCOMPARE(loadCount(service, key), 0); // absent key

    if (key == LocalStorageService::vehiclesKey)
        service.cacheVehicles({Vehicle({.id = 1}), Vehicle({.id = 2})});
    else if (key == LocalStorageService::tripsKey)
        service.cacheTrips({Trip({.id = 1}), Trip({.id = 2})});
    else if (key == LocalStorageService::driversKey)
        service.cacheDrivers({Driver({.id = 1}), Driver({.id = 2})});
    else if (key == LocalStorageService::fuelRecordsKey)
        service.cacheFuelRecords({FuelRecord({.id = 1}), FuelRecord({.id = 2})});
    else if (key == LocalStorageService::finesKey)
        service.cacheFines({FineRecord({.id = 1, .fineDate = QDateTime(QDate(2031, 1, 1), QTime(8, 0))}),
                            FineRecord({.id = 2, .fineDate = QDateTime(QDate(2031, 1, 2), QTime(8, 0))})});
    else
        service.cacheSchedules({MaintenanceSchedule({.id = 1, .scheduledDate = QDateTime(QDate(2031, 1, 1), QTime())}),
                                MaintenanceSchedule({.id = 2, .scheduledDate = QDateTime(QDate(2031, 1, 1), QTime())})});

    // The write leaves exactly one key in the store, the user's, holding a JSON array of both
    // records in the order given.
    QCOMPARE(prefs.values.keys(), QStringList{storedKey});
    const Json stored = Json::parse(toStdString(prefs.values.value(storedKey).toString()));
    QVERIFY(stored.is_array());
    QCOMPARE(stored.size(), size_t(2));
    QCOMPARE(stored.at(0).at("id").get<int>(), 1);
    QCOMPARE(stored.at(1).at("id").get<int>(), 2);
    QCOMPARE(loadCount(service, key), 2);

    // A write replaces the whole value.
    if (key == LocalStorageService::vehiclesKey)
        service.cacheVehicles({});
    else if (key == LocalStorageService::tripsKey)
        service.cacheTrips({});
    else if (key == LocalStorageService::driversKey)
        service.cacheDrivers({});
    else if (key == LocalStorageService::fuelRecordsKey)
        service.cacheFuelRecords({});
    else if (key == LocalStorageService::finesKey)
        service.cacheFines({});
    else
        service.cacheSchedules({});
    // An empty list is written as "[]" instead of removing the key.
    QCOMPARE(prefs.values.value(storedKey).toString(), QStringLiteral("[]"));
    QCOMPARE(loadCount(service, key), 0);
}

void TestLocalStorage::unreadableValueGivesEmptyAndStays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // Each row stores text that is not an array of well-formed records: bad syntax, empty text,
    // the wrong top-level type, a cut-off array, a non-object element, a field of the wrong type,
    // or a lone surrogate escape.
    QTest::newRow("not json") << LocalStorageService::vehiclesKey << "not json at all";
    QTest::newRow("empty text") << LocalStorageService::tripsKey << "";
    QTest::newRow("object") << LocalStorageService::driversKey << R"({"id":1})";
    QTest::newRow("number") << LocalStorageService::fuelRecordsKey << "42";
    QTest::newRow("truncated array") << LocalStorageService::finesKey << R"([{"id":1},{"id":)";
    QTest::newRow("element not an object") << LocalStorageService::schedulesKey << R"([{"id":1},7])";
    QTest::newRow("one element of the wrong type") << LocalStorageService::vehiclesKey
                                                   << R"([{"id":1,"plate":"A"},{"id":2,"plate":99}])";
    QTest::newRow("invalid utf-8 surrogate escape") << LocalStorageService::tripsKey << R"([{"origin":"\ud800"}])";
}

void TestLocalStorage::unreadableValueGivesEmptyAndStays()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    FakePreferencesStore prefs;
    const QString storedKey = key + QStringLiteral("_user_7");
    // The user's key is seeded with the row's text before any service reads it.
    prefs.values.insert(storedKey, text);
    const LocalStorageService service(&prefs, 7);
    // Even rows whose first element is well formed give zero: one bad element drops the whole
    // list.
    QCOMPARE(loadCount(service, key), 0);
    // The read neither overwrites nor removes the unreadable text.
    QCOMPARE(prefs.values.value(storedKey).toString(), text);
}

void TestLocalStorage::vehiclesAsymmetricForm()
{
    FakePreferencesStore prefs;
    const LocalStorageService service(&prefs, 7);
    // As the server sends it: past its maintenance mark.
    const Vehicle overdue = Vehicle::fromJson(Json::parse(
        R"({"id":1,"plate":"AAA1A11","currentKm":50000,"lastMaintenanceKm":39000,"maintenanceIntervalKm":10000,)"
        R"("status":"MAINTENANCE","year":2020})"));
    const Vehicle sold({.id = 2,
                        .plate = QStringLiteral("BBB2B22"),
                        .currentKm = 1000,
                        .nextMaintenanceKm = 20000,
                        .status = QStringLiteral("Inativo"),
                        .year = 2015,
                        .deactivationDate = QDateTime(QDate(2030, 3, 1), QTime(0, 0)),
                        .deactivationReason = QStringLiteral("Leilao"),
                        .saleValue = 12000.0});
    service.cacheVehicles({overdue, sold});
    const QList<Vehicle> back = service.loadVehicles();
    QCOMPARE(back.size(), 2);
    // 49000 matches lastMaintenanceKm 39000 plus the 10000 interval and is below currentKm 50000,
    // so the vehicle comes back overdue, reads as Revisao, and compares equal to the one written.
    QCOMPARE(back.at(0).nextMaintenanceKm(), 49000); // still overdue
    QCOMPARE(back.at(0).status(), QStringLiteral("Revisao"));
    QCOMPARE(back.at(0), overdue);
    QCOMPARE(back.at(1).nextMaintenanceKm(), 20000);
    // The deactivation date, reason and sale value do not survive the cache; status and plate do.
    QVERIFY(!back.at(1).deactivationDate().has_value());
    QVERIFY(!back.at(1).deactivationReason().has_value());
    QVERIFY(!back.at(1).saleValue().has_value());
    QCOMPARE(back.at(1).status(), QStringLiteral("Inativo"));
    QCOMPARE(back.at(1).plate(), sold.plate());
}

void TestLocalStorage::operationalListsRoundTrip()
{
    FakePreferencesStore prefs;
    const LocalStorageService service(&prefs, 7);
    // The time carries 120 milliseconds, so equality after the round trip shows that they are
    // kept.
    const QDateTime t(QDate(2031, 4, 2), QTime(9, 15, 30, 120));

    // Trip 2 sets only an id and an origin: fields left at their defaults must come back equal as
    // well.
    const QList<Trip> trips{Trip({.id = 1, .plate = QStringLiteral("A"), .driver = QStringLiteral("Ana"), .driverId = 3,
                                  .startKm = 100, .estimatedDistanceKm = 12.5, .endKm = 130, .startedAt = t,
                                  .finishedAt = t.addSecs(3600), .startLatitude = -23.5, .gpsDistanceKm = 29.9,
                                  .serverStatus = QStringLiteral("FINISHED")}),
                            Trip({.id = 2, .origin = QStringLiteral("Garagem")})};
    service.cacheTrips(trips);
    QCOMPARE(service.loadTrips(), trips);

    const QList<FuelRecord> fuel{FuelRecord({.id = 5, .driverId = 3, .plate = QStringLiteral("A"), .liters = 40.2,
                                             .total = 250.1, .odometerKm = 1200, .status = QStringLiteral("Rejeitado"),
                                             .invoiceFileUrl = QStringLiteral("/files/n.jpg")})};
    service.cacheFuelRecords(fuel);
    QCOMPARE(service.loadFuelRecords(), fuel);

    const QList<Driver> drivers{Driver({.id = 3, .name = QStringLiteral("Ana"), .active = false,
                                        .status = QStringLiteral("OFF"), .cnhPhotoUrl = QStringLiteral("/c.jpg")})};
    service.cacheDrivers(drivers);
    QCOMPARE(service.loadDrivers(), drivers);

    const QList<FineRecord> fines{FineRecord({.id = 1, .plate = QStringLiteral("A"), .fineDate = t, .amount = 88.38,
                                              .infraction = QStringLiteral("Estacionamento"), .paid = true}),
                                  FineRecord({.id = 2, .driverName = QStringLiteral("Ana"), .fineDate = t})};
    service.cacheFines(fines);
    QCOMPARE(service.loadFines(), fines);

    const QList<MaintenanceSchedule> schedules{MaintenanceSchedule(
        {.id = 1, .plate = QStringLiteral("A"), .vehicleId = 7, .scheduledDate = t, .estimatedCost = 300,
         .actualCost = 310.5, .status = QStringLiteral("DONE"), .isRecurring = true, .recurringIntervalKm = 10000,
         .checklistJson = QStringLiteral(R"([{"item":"Oleo","ok":true}])"), .completedAt = t.addDays(1)})};
    service.cacheSchedules(schedules);
    QCOMPARE(service.loadSchedules(), schedules);
}

void TestLocalStorage::writeFailureReachesCaller()
{
    FakePreferencesStore prefs;
    prefs.values.insert(QStringLiteral("veloma_cache_drivers_user_7"), QStringLiteral("[]"));
    prefs.failWrites = true;
    const LocalStorageService service(&prefs, 7);
    // With writes failing, cacheDrivers throws std::runtime_error and the stored "[]" stays
    // unchanged.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, service.cacheDrivers({Driver({.id = 1})}));
    QCOMPARE(prefs.values.value(QStringLiteral("veloma_cache_drivers_user_7")).toString(), QStringLiteral("[]"));
}

namespace {

// Every list cached for each of the given users.
void cacheAllLists(FakePreferencesStore& prefs, std::initializer_list<int> users)
{
    // One record in every list per user, so each user adds six keys.
    for (int user : users) {
        const LocalStorageService service(&prefs, user);
        service.cacheVehicles({Vehicle({.id = 1})});
        service.cacheTrips({Trip({.id = 1})});
        service.cacheDrivers({Driver({.id = 1})});
        service.cacheFuelRecords({FuelRecord({.id = 1})});
        service.cacheFines({FineRecord({.id = 1, .fineDate = QDateTime(QDate(2031, 1, 1), QTime(8, 0))})});
        service.cacheSchedules({MaintenanceSchedule({.id = 1, .scheduledDate = QDateTime(QDate(2031, 1, 1), QTime())})});
    }
}

} // namespace

void TestLocalStorage::listsAreReadOnlyByTheirUser_data()
{
    QTest::addColumn<QString>("key");
    for (const char* key : allKeys)
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestLocalStorage::listsAreReadOnlyByTheirUser()
{
    QFETCH(QString, key);
    FakePreferencesStore prefs;
    cacheAllLists(prefs, {1});
    // What an older version left for whoever was signed in.
    prefs.values.insert(key, QStringLiteral(R"([{"id":9},{"id":8}])"));

    // User 1 reads its own single record, not the two under the base key; user 2 and a service
    // without a user read none of either.
    QCOMPARE(loadCount(LocalStorageService(&prefs, 1), key), 1);
    QCOMPARE(loadCount(LocalStorageService(&prefs, 2), key), 0);
    QCOMPARE(loadCount(LocalStorageService(&prefs), key), 0);

    // Without a user nothing is written either.
    const LocalStorageService nobody(&prefs);
    nobody.cacheVehicles({Vehicle({.id = 3})});
    nobody.cacheTrips({Trip({.id = 3})});
    // Still seven keys, user 1's six plus the base one, so the two writes without a user stored
    // nothing.
    QCOMPARE(prefs.values.size(), 7);
}

void TestLocalStorage::removeUserCacheLeavesOtherUsersAndSettings()
{
    FakePreferencesStore prefs;
    cacheAllLists(prefs, {1, 12});
    prefs.values.insert(QStringLiteral("veloma_theme_mode"), QStringLiteral("dark"));

    // Removes user 1's six keys; user 12's lists and the theme setting remain.
    LocalStorageService(&prefs, 1).removeUserCache();
    LocalStorageService(&prefs).removeUserCache(); // nobody's: removes nothing

    QStringList left = prefs.values.keys();
    left.sort();
    const QStringList expected{QStringLiteral("veloma_cache_drivers_user_12"), QStringLiteral("veloma_cache_fines_user_12"),
                               QStringLiteral("veloma_cache_fuel_records_user_12"),
                               QStringLiteral("veloma_cache_schedules_user_12"), QStringLiteral("veloma_cache_trips_user_12"),
                               QStringLiteral("veloma_cache_vehicles_user_12"), QStringLiteral("veloma_theme_mode")};
    QCOMPARE(left, expected);
    // User 12 still reads its list after the removal.
    QCOMPARE(loadCount(LocalStorageService(&prefs, 12), LocalStorageService::vehiclesKey), 1);
}

void TestLocalStorage::removeSharedCacheLeavesUserLists()
{
    FakePreferencesStore prefs;
    cacheAllLists(prefs, {4});
    // Adds a base-key copy of every list beside user 4's, plus the offline fuel key: thirteen keys
    // in all.
    for (const char* key : allKeys)
        prefs.values.insert(QString::fromLatin1(key), QStringLiteral(R"([{"id":9}])"));
    prefs.values.insert(QStringLiteral("veloma_offline_fuel"), QStringLiteral("[]"));

    LocalStorageService::removeSharedCache(&prefs);

    // Seven remain: user 4's six lists and the offline fuel key, which removeSharedCache leaves
    // alone.
    QCOMPARE(prefs.values.size(), 7);
    for (const char* key : allKeys) {
        QVERIFY(!prefs.values.contains(QString::fromLatin1(key)));
        QVERIFY(prefs.values.contains(QString::fromLatin1(key) + QStringLiteral("_user_4")));
    }
    QVERIFY(prefs.values.contains(QStringLiteral("veloma_offline_fuel")));
}

QTEST_GUILESS_MAIN(TestLocalStorage)
#include "tst_local_storage.moc"
