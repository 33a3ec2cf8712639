/*
 * Tests the JSON record models. Each record is read through its fromJson against a fixed clock,
 * and the tests then check the values it derives, the keys and key order its toJson writes, and
 * that reading the written form gives back an equal record. A shared table runs the type rules of
 * every record through readRecord: a mistyped value must throw RecordFormatError, while a null or
 * absent value falls back to a default. JsonRead's integer and ISO date parsing are tested
 * directly, including a run in a thread of its own under a summer-time zone. The last test checks
 * that Vehicle and Trip values reach a JS engine with their properties.
 */
#include "models/app_notification.h"
#include "models/dashboard_summary.h"
#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/json_read.h"
#include "models/maintenance_schedule.h"
#include "models/managed_user.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "models/vehicle_document.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// Builds the expected key list from Latin-1 literals so it can be compared with keysOf.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// Keys come back in the order items() yields them. QStringList equality is ordered, so each
// comparison against names() checks the order of the keys as well as which keys are present.
QStringList keysOf(const Json& j)
{
    QStringList keys;
    for (const auto& kv : j.items())
        keys << toQString(kv.key());
    return keys;
}

// A fixed clock passed to every reader and writer that takes a time. Defaults such as the current
// year (2031 in vehicleYear) and fallback dates therefore have known values.
const QDateTime pinnedNow(QDate(2031, 6, 15), QTime(12, 0));

// Builds any record by name, so that one table covers the reading rules of all of them.
void readRecord(const QString& record, const Json& j)
{
    if (record == QLatin1String("Vehicle"))
        Vehicle::fromJson(j);
    else if (record == QLatin1String("Driver"))
        Driver::fromJson(j);
    else if (record == QLatin1String("ManagedUser"))
        ManagedUser::fromJson(j);
    else if (record == QLatin1String("VehicleDocument"))
        VehicleDocument::fromJson(j, pinnedNow);
    else if (record == QLatin1String("Trip"))
        Trip::fromJson(j);
    else if (record == QLatin1String("FuelRecord"))
        FuelRecord::fromJson(j);
    else if (record == QLatin1String("FineRecord"))
        FineRecord::fromJson(j, pinnedNow);
    else if (record == QLatin1String("MaintenanceSchedule"))
        MaintenanceSchedule::fromJson(j, pinnedNow);
    else if (record == QLatin1String("AppNotification"))
        AppNotification::fromJson(j, pinnedNow);
    else if (record == QLatin1String("DashboardSummary"))
        DashboardSummary::fromJson(j);
    else
        QFAIL("unknown record");
}

} // namespace

// QtTest runs these slots in declaration order. Each slot ending in _data fills rows that the slot
// of the same name runs once per row.
class TestModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingRules_data();
    void readingRules();
    void integers_data();
    void integers();
    void isoDates_data();
    void isoDates();
    void isoDatesAcrossSummerTime_data();
    void isoDatesAcrossSummerTime();

    void vehicleMaintenanceMark_data();
    void vehicleMaintenanceMark();
    void vehicleServerPlanKept_data();
    void vehicleServerPlanKept();
    void vehicleStatus_data();
    void vehicleStatus();
    void vehicleYear_data();
    void vehicleYear();
    void vehicleFullForm();
    void vehicleDeactivationNotWritten();
    void vehicleDerived();

    void driverDefaultsAndForm();
    void managedUserRequiredFields_data();
    void managedUserRequiredFields();
    void managedUserCopyWith_data();
    void managedUserCopyWith();

    void documentExpiry_data();
    void documentExpiry();
    void documentReading();

    void tripActivity_data();
    void tripActivity();
    void tripForm();
    void tripOdometerCheck_data();
    void tripOdometerCheck();

    void fuelStatus_data();
    void fuelStatus();
    void fuelForm();
    void fuelAttachments_data();
    void fuelAttachments();

    void fineForm_data();
    void fineForm();
    void scheduleWithoutVehicle();
    void scheduleForm();

    void notification_data();
    void notification();

    void dashboardEmpty();
    void dashboardLists();

    void readableFromQml();
};

// ---- common reading rules -------------------------------------------------------------------

void TestModels::readingRules_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    // true means the row must throw RecordFormatError. false only requires that reading does not
    // throw; the values read are not checked here.
    QTest::addColumn<bool>("fails");

    // A null text value is accepted and reads as empty text, while a number in a text field throws
    // (next row).
    QTest::newRow("vehicle text null is empty") << "Vehicle" << R"({"plate":null,"brand":null})" << false;
    QTest::newRow("vehicle number as text") << "Vehicle" << R"({"plate":123})" << true;
    QTest::newRow("vehicle text as km") << "Vehicle" << R"({"currentKm":"1000"})" << true;
    // A whole-number field rejects 10.5 instead of truncating it.
    QTest::newRow("vehicle decimal km") << "Vehicle" << R"({"currentKm":10.5})" << true;
    // The widening direction is allowed: an integer JSON number fills a decimal field.
    QTest::newRow("vehicle integer tank is decimal") << "Vehicle" << R"({"tankCapacityL":50})" << false;
    QTest::newRow("vehicle text tank") << "Vehicle" << R"({"tankCapacityL":"50"})" << true;
    QTest::newRow("vehicle date as number") << "Vehicle" << R"({"purchaseDate":20240101})" << true;
    // Only the JSON type is enforced. A date given as a number throws, but a string that does not
    // parse as a date is tolerated.
    QTest::newRow("vehicle unparsable date") << "Vehicle" << R"({"purchaseDate":"soon"})" << false;
    QTest::newRow("vehicle not an object") << "Vehicle" << R"([1,2])" << true;
    QTest::newRow("driver active as text") << "Driver" << R"({"active":"yes"})" << true;
    QTest::newRow("driver status as number") << "Driver" << R"({"status":1})" << true;
    // name, email and role are the fields ManagedUser requires (see managedUserRequiredFields).
    // This row only proves that a complete user reads without throwing.
    QTest::newRow("user complete") << "ManagedUser" << R"({"name":"a","email":"b","role":"ADMIN"})" << false;
    QTest::newRow("user driverId text") << "ManagedUser"
                                        << R"({"name":"a","email":"b","role":"ADMIN","driverId":"7"})" << true;
    QTest::newRow("document vehicle id text") << "VehicleDocument" << R"({"vehicle":{"id":"3","plate":"X"}})" << true;
    QTest::newRow("document fileUrl number") << "VehicleDocument" << R"({"fileUrl":5})" << true;
    // A nested record must be an object. A bare string in its place throws instead of being read
    // as a plate.
    QTest::newRow("document vehicle not object") << "VehicleDocument" << R"({"vehicle":"ABC"})" << true;
    QTest::newRow("trip driver name number") << "Trip" << R"({"driver":{"id":1,"name":2}})" << true;
    QTest::newRow("trip latitude text") << "Trip" << R"({"startLatitude":"-23.5"})" << true;
    QTest::newRow("trip null nested") << "Trip" << R"({"vehicle":null,"driver":null})" << false;
    QTest::newRow("fuel liters text") << "FuelRecord" << R"({"liters":"40"})" << true;
    QTest::newRow("fuel invoice number") << "FuelRecord" << R"({"invoiceFileUrl":1})" << true;
    QTest::newRow("fine paid number") << "FineRecord" << R"({"paid":1})" << true;
    QTest::newRow("schedule vehicle id text") << "MaintenanceSchedule" << R"({"vehicle":{"id":"4"}})" << true;
    QTest::newRow("schedule recurring text") << "MaintenanceSchedule" << R"({"isRecurring":"true"})" << true;
    QTest::newRow("notification title number") << "AppNotification" << R"({"title":3})" << true;
    QTest::newRow("notification entityId text") << "AppNotification" << R"({"entityId":"9"})" << true;
    QTest::newRow("dashboard count text") << "DashboardSummary" << R"({"openTrips":"2"})" << true;
    // Keys the summary does not keep are still type-checked: text totals throw here, while the
    // correctly typed ignored keys in the last row read fine.
    QTest::newRow("dashboard ignored count text") << "DashboardSummary" << R"({"totalTrips":"2"})" << true;
    QTest::newRow("dashboard ignored cost text") << "DashboardSummary" << R"({"totalKmDriven":"2"})" << true;
    // criticalAlerts is accepted as an array (last row) but not as an object.
    QTest::newRow("dashboard alerts object") << "DashboardSummary" << R"({"criticalAlerts":{}})" << true;
    QTest::newRow("dashboard list of numbers") << "DashboardSummary" << R"({"monthlyCosts":[1,2]})" << true;
    QTest::newRow("dashboard ignored keys typed") << "DashboardSummary"
                                                 << R"({"totalVehicles":3,"totalFinesCost":1.5,"criticalAlerts":[]})"
                                                 << false;
}

void TestModels::readingRules()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    QFETCH(bool, fails);
    const Json j = Json::parse(toStdString(json));
    bool threw = false;
    // Only RecordFormatError is caught. Any other exception escapes and fails the row with its own
    // message instead of counting as a throw.
    try {
        readRecord(record, j);
    } catch (const RecordFormatError&) {
        threw = true;
    }
    QCOMPARE(threw, fails);
}

void TestModels::integers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("fails");
    // expected is only read on rows that must not throw, so the throwing rows carry a placeholder
    // 0.
    QTest::addColumn<int>("expected");

    QTest::newRow("integer") << R"({"v":42})" << false << 42;
    QTest::newRow("negative") << R"({"v":-7})" << false << -7;
    // 1000.0 has no fraction and is accepted as 1000, while 1.5 in the next row is rejected
    // instead of rounded.
    QTest::newRow("whole decimal") << R"({"v":1000.0})" << false << 1000;
    QTest::newRow("fraction") << R"({"v":1.5})" << true << 0;
    // 30000000000 is beyond the int range (2147483647 at most), so it throws instead of wrapping.
    QTest::newRow("beyond int") << R"({"v":30000000000})" << true << 0;
    QTest::newRow("text") << R"({"v":"42"})" << true << 0;
    QTest::newRow("boolean") << R"({"v":true})" << true << 0;
    // null and an absent key both return the fallback argument, which integers() passes as -1.
    QTest::newRow("null gives fallback") << R"({"v":null})" << false << -1;
    QTest::newRow("absent gives fallback") << R"({})" << false << -1;
}

void TestModels::integers()
{
    QFETCH(QString, json);
    QFETCH(bool, fails);
    QFETCH(int, expected);
    const Json j = Json::parse(toStdString(json));
    try {
        // On a throw the QVERIFY(!fails) below is skipped and the catch checks that the row
        // expected one. A row that returns on a fails-true row fails at QVERIFY(!fails).
        const int v = JsonRead::integer(j, "v", -1);
        QVERIFY(!fails);
        QCOMPARE(v, expected);
    } catch (const RecordFormatError&) {
        QVERIFY(fails);
    }
}

void TestModels::isoDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: unparsable

    const QDate d(2024, 3, 5);
    // A date with no time reads as local midnight.
    QTest::newRow("date only") << "2024-03-05" << QDateTime(d, QTime(0, 0));
    QTest::newRow("local date-time") << "2024-03-05T14:30:15" << QDateTime(d, QTime(14, 30, 15));
    QTest::newRow("space and minutes") << "2024-03-05 14:30" << QDateTime(d, QTime(14, 30));
    // Digits beyond milliseconds do not show up in the result (.123456 gives 123 ms), and a
    // one-digit fraction is scaled: .5 gives 500 ms.
    QTest::newRow("micro fraction") << "2024-03-05T14:30:15.123456" << QDateTime(d, QTime(14, 30, 15, 123));
    QTest::newRow("short fraction") << "2024-03-05T14:30:15.5" << QDateTime(d, QTime(14, 30, 15, 500));
    // A UTC value is the same moment as its local rendering. The expected value is built in UTC
    // and converted, so the row holds in any system zone.
    QTest::newRow("utc") << "2024-03-05T14:30:00Z" << QDateTime(d, QTime(14, 30), Qt::UTC).toLocalTime();
    // An offset is applied to get the moment: 14:30 at -03:00 is 17:30 UTC.
    QTest::newRow("offset") << "2024-03-05T14:30:00-03:00"
                            << QDateTime(d, QTime(17, 30), Qt::UTC).toLocalTime();
    // The offset may lack its colon. 14:30:00.250 at +05:30 is 09:00:00.250 UTC.
    QTest::newRow("offset without colon") << "2024-03-05T14:30:00.250+0530"
                                          << QDateTime(d, QTime(9, 0, 0, 250), Qt::UTC).toLocalTime();
    QTest::newRow("garbage") << "tomorrow" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // These rows look ISO-shaped but name no real date or time, or carry extra text. They must be
    // rejected instead of being rolled over to a valid value.
    QTest::newRow("month 13") << "2024-13-01" << QDateTime();
    QTest::newRow("february 30") << "2024-02-30" << QDateTime();
    QTest::newRow("hour 25") << "2024-03-05T25:00:00" << QDateTime();
    QTest::newRow("trailing text") << "2024-03-05T14:30:00Zjunk" << QDateTime();
    QTest::newRow("slashes") << "05/03/2024" << QDateTime();
}

void TestModels::isoDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // parseIsoDateTime returns an empty optional, not an invalid QDateTime, for text it rejects.
    const auto parsed = JsonRead::parseIsoDateTime(toStdString(text));
    if (!expected.isValid()) {
        QVERIFY(!parsed.has_value());
        return;
    }
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, expected);
    // Shown as the system zone shows that moment, whatever form the value takes.
    const QDateTime local = parsed->toLocalTime();
    QCOMPARE(parsed->date(), local.date());
    QCOMPARE(parsed->time(), local.time());
    // The written ISO text must be the same whether the value came back carrying UTC or local
    // time.
    QCOMPARE(JsonWrite::isoDateTime(*parsed), JsonWrite::isoDateTime(local));
}

// Around a change of summer time the zone's offset differs within a day; the values must still be the
// local moments. The zone is set for a thread of its own, as zone answers are kept per thread.
void TestModels::isoDatesAcrossSummerTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("localText");  // as the zone shows it
    // Seconds since the epoch of the expected moment, so a row checks the exact instant and not
    // only how it is shown.
    QTest::addColumn<qint64>("utcSeconds");

    // Central Europe, 2024-03-31: 02:00 local (01:00 UTC) became 03:00.
    QTest::newRow("utc before the change") << "2024-03-31T00:30:00Z" << "2024-03-31T01:30:00" << qint64(1711845000);
    // The two UTC rows are 3600 s apart (1711848600 - 1711845000), yet they show locally as 01:30
    // and 03:30, because the offset moved from +1 to +2 between them.
    QTest::newRow("utc after the change") << "2024-03-31T01:30:00Z" << "2024-03-31T03:30:00" << qint64(1711848600);
    QTest::newRow("local before the change") << "2024-03-31T01:59:00" << "2024-03-31T01:59:00" << qint64(1711846740);
    // 01:59 and 03:01 local are only 120 s apart (1711846860 - 1711846740). The parser must take
    // the offset in force on each side of the change to get this.
    QTest::newRow("local after the change") << "2024-03-31T03:01:00" << "2024-03-31T03:01:00" << qint64(1711846860);
    QTest::newRow("winter day") << "2024-03-30T12:00:00" << "2024-03-30T12:00:00" << qint64(1711796400);
    // +02:00 is the summer offset, so the written local text repeats the input's clock time.
    QTest::newRow("summer day") << "2024-04-01T12:00:00+02:00" << "2024-04-01T12:00:00" << qint64(1711965600);
}

void TestModels::isoDatesAcrossSummerTime()
{
    QFETCH(QString, text);
    QFETCH(QString, localText);
    QFETCH(qint64, utcSeconds);
    // TZ is process-wide, so the caller's value is saved and restored after the run to keep later
    // tests on their own zone.
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    std::optional<qint64> parsedSeconds;
    std::string written;
    // The thread starts after TZ is set and is joined before TZ is restored, so everything it
    // parses and writes sees only the test zone.
    std::thread([&] {
        if (const auto parsed = JsonRead::parseIsoDateTime(toStdString(text))) {
            parsedSeconds = parsed->toSecsSinceEpoch();
            written = JsonWrite::isoDateTime(*parsed);
        }
    }).join();
    // A null saved value means TZ was not set, so it is removed instead of being set to an empty
    // value.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    // If parsing failed inside the thread, parsedSeconds stays empty and the row fails here.
    QVERIFY(parsedSeconds.has_value());
    QCOMPARE(*parsedSeconds, utcSeconds);
    QCOMPARE(QString::fromStdString(written), localText);
}

// ---- Vehicle ---------------------------------------------------------------------------------

void TestModels::vehicleMaintenanceMark_data()
{
    QTest::addColumn<int>("currentKm");
    QTest::addColumn<int>("nextMark");
    QTest::addColumn<int>("interval");
    // The expected mark after a write and a read, which can differ from nextMark when the written
    // interval is clamped.
    QTest::addColumn<int>("markReadBack");

    QTest::newRow("well ahead") << 50000 << 60000 << 10000 << 60000;
    // The 400 km gap (50400 - 50000) is raised to an interval of 1000, so the mark reads back as
    // 50000 + 1000 = 51000. A mark below the odometer (next row) is lifted the same way.
    QTest::newRow("less than 1000 ahead") << 50000 << 50400 << 1000 << 51000;
    QTest::newRow("1000 below current") << 50000 << 49000 << 1000 << 51000;
    QTest::newRow("exactly 1000 ahead") << 50000 << 51000 << 1000 << 51000;
    // The 2000000 km gap is capped at an interval of 999999, so the mark reads back as 0 + 999999.
    QTest::newRow("beyond the largest interval") << 0 << 2000000 << 999999 << 999999;
}

void TestModels::vehicleMaintenanceMark()
{
    QFETCH(int, currentKm);
    QFETCH(int, nextMark);
    QFETCH(int, interval);
    QFETCH(int, markReadBack);
    const Vehicle v({.id = 1, .plate = QStringLiteral("ABC1D23"), .currentKm = currentKm, .nextMaintenanceKm = nextMark});
    // A mark set in the app is not written as such. toJson writes the current odometer as
    // lastMaintenanceKm plus an interval, and fromJson rebuilds the mark as their sum.
    const Json j = v.toJson(pinnedNow);
    QCOMPARE(j.at("lastMaintenanceKm").get<int>(), currentKm);
    QCOMPARE(j.at("maintenanceIntervalKm").get<int>(), interval);
    const Vehicle back = Vehicle::fromJson(j);
    QCOMPARE(back.nextMaintenanceKm(), markReadBack);
    QCOMPARE(back.currentKm(), currentKm);
}

void TestModels::vehicleServerPlanKept_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("lastWritten");
    QTest::addColumn<int>("intervalWritten");

    // A plan read from the server is written back unchanged even when its mark (39000 + 10000 =
    // 49000) is already below the odometer of 50000. A mark set in the app is lifted instead, as
    // vehicleMaintenanceMark shows.
    QTest::newRow("overdue") << R"({"year":2020,"currentKm":50000,"lastMaintenanceKm":39000,"maintenanceIntervalKm":10000})"
                             << 49000 << 39000 << 10000;
    QTest::newRow("due in 400 km") << R"({"year":2020,"currentKm":50000,"lastMaintenanceKm":45400,"maintenanceIntervalKm":5000})"
                                   << 50400 << 45400 << 5000;
    // With no plan keys the mark defaults to 10000, and the written plan is last 0 plus interval
    // 10000.
    QTest::newRow("no plan keys") << R"({"year":2020,"currentKm":500})" << 10000 << 0 << 10000;
}

void TestModels::vehicleServerPlanKept()
{
    QFETCH(QString, json);
    QFETCH(int, mark);
    QFETCH(int, lastWritten);
    QFETCH(int, intervalWritten);
    const Vehicle v = Vehicle::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(v.nextMaintenanceKm(), mark);
    const Json j = v.toJson(pinnedNow);
    QCOMPARE(j.at("lastMaintenanceKm").get<int>(), lastWritten);
    QCOMPARE(j.at("maintenanceIntervalKm").get<int>(), intervalWritten);
    // The cached form reads back as the same record (a record with its year; without one the
    // current year is written).
    QCOMPARE(Vehicle::fromJson(j), v);

    // A mark set in the application is written from today's odometer.
    Vehicle::Data remarked = v.data();
    // Changing the mark turns the plan into one set in the app. The write then starts from
    // currentKm, so the interval is exactly the 10000 added here.
    remarked.nextMaintenanceKm = remarked.currentKm + 10000;
    const Json written = Vehicle(remarked).toJson(pinnedNow);
    QCOMPARE(written.at("lastMaintenanceKm").get<int>(), v.currentKm());
    QCOMPARE(written.at("maintenanceIntervalKm").get<int>(), 10000);
}

void TestModels::vehicleStatus_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("written");

    QTest::newRow("active") << R"({"status":"ACTIVE"})" << "Ativo" << "ACTIVE";
    QTest::newRow("inactive") << R"({"status":"INACTIVE"})" << "Inativo" << "INACTIVE";
    QTest::newRow("maintenance") << R"({"status":"MAINTENANCE"})" << "Revisao" << "MAINTENANCE";
    // Only the three exact upper-case codes are recognized. Any other text, lower case or an
    // absent status reads as active and is written back as ACTIVE.
    QTest::newRow("unknown text") << R"({"status":"SOLD"})" << "Ativo" << "ACTIVE";
    QTest::newRow("lower case") << R"({"status":"maintenance"})" << "Ativo" << "ACTIVE";
    QTest::newRow("absent") << R"({})" << "Ativo" << "ACTIVE";
    QTest::newRow("no maintenance keys") << R"({"currentKm":500})" << "Ativo" << "ACTIVE";
}

void TestModels::vehicleStatus()
{
    QFETCH(QString, json);
    QFETCH(QString, label);
    QFETCH(QString, written);
    const Vehicle v = Vehicle::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(v.status(), label);
    QCOMPARE(v.isActive(), label == QLatin1String("Ativo"));
    QCOMPARE(toQString(v.toJson(pinnedNow).at("status").get<std::string>()), written);
    // No row has plan keys, so the mark is always the 10000 default.
    QCOMPARE(v.nextMaintenanceKm(), 10000);
}

void TestModels::vehicleYear_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("writtenYear");

    // A missing or null year is written as pinnedNow's year (2031) instead of being left out.
    QTest::newRow("absent year takes the current one") << R"({"plate":"A"})" << 2031;
    QTest::newRow("null year takes the current one") << R"({"year":null})" << 2031;
    QTest::newRow("own year kept") << R"({"year":2019})" << 2019;
}

void TestModels::vehicleYear()
{
    QFETCH(QString, json);
    QFETCH(int, writtenYear);
    const Vehicle v = Vehicle::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(v.toJson(pinnedNow).at("year").get<int>(), writtenYear);
}

void TestModels::vehicleFullForm()
{
    const Json in = parse(R"({
        "saleValue": 1.0, "id": 7, "plate": "QWE1R23", "brand": "Fiat", "model": "Strada", "year": 2022,
        "department": "Obras", "currentKm": 12000, "lastMaintenanceKm": 10000, "maintenanceIntervalKm": 5000,
        "status": "ACTIVE", "photoUrl": "/files/a.jpg", "chassis": "9BD", "renavam": "123", "color": "Branco",
        "category": "Utilitario", "fuel": "Flex", "tankCapacityL": 55, "purchaseDate": "2022-02-03T15:45:00",
        "purchaseValue": 98000.5, "acquisitionType": "Compra", "bidProcess": "PL 12/2021",
        "warrantyUntil": "2025-02-03", "extraKeyIgnored": {"x": 1}})");
    const Vehicle v = Vehicle::fromJson(in);
    // The mark comes from the server plan, 10000 + 5000 = 15000, not from currentKm.
    QCOMPARE(v.nextMaintenanceKm(), 15000);
    QCOMPARE(v.tankCapacityL(), std::optional<double>(55.0));
    const Json out = v.toJson(pinnedNow);
    // Keys come out in a fixed order whatever the input order. Keys the vehicle does not write,
    // such as saleValue and extraKeyIgnored, are dropped.
    QCOMPARE(keysOf(out),
             names({"id", "plate", "brand", "model", "year", "department", "currentKm", "lastMaintenanceKm",
                          "maintenanceIntervalKm", "status", "photoUrl", "chassis", "renavam", "color", "category",
                          "fuel", "tankCapacityL", "purchaseDate", "purchaseValue", "acquisitionType", "bidProcess",
                          "warrantyUntil"}));
    QCOMPARE(out.at("purchaseDate").get<std::string>(), std::string("2022-02-03"));
    QCOMPARE(out.at("warrantyUntil").get<std::string>(), std::string("2025-02-03"));
    // The server plan is written back as read, not rewritten from the odometer of 12000.
    QCOMPARE(out.at("lastMaintenanceKm").get<int>(), 10000);
    QCOMPARE(out.at("maintenanceIntervalKm").get<int>(), 5000);
    // The written form is stable through a read (the purchase time is dropped on the first write).
    QVERIFY(Vehicle::fromJson(out).toJson(pinnedNow) == out);

    // Without an id or optional values only the fixed keys are written.
    QCOMPARE(keysOf(Vehicle().toJson(pinnedNow)),
             names({"plate", "brand", "model", "year", "department", "currentKm", "lastMaintenanceKm",
                          "maintenanceIntervalKm", "status"}));
}

void TestModels::vehicleDeactivationNotWritten()
{
    const Vehicle v = Vehicle::fromJson(parse(
        R"({"id":3,"status":"INACTIVE","deactivationDate":"2030-01-10","deactivationReason":"Leilao","saleValue":15000})"));
    QVERIFY(v.deactivationDate().has_value());
    QCOMPARE(v.deactivationReason(), std::optional<QString>(QStringLiteral("Leilao")));
    QCOMPARE(v.saleValue(), std::optional<double>(15000));
    // The deactivation date, reason and sale value are read but never written, so a write and read
    // drops them while the INACTIVE status survives.
    const Vehicle back = Vehicle::fromJson(v.toJson(pinnedNow));
    QVERIFY(!back.deactivationDate().has_value());
    QVERIFY(!back.deactivationReason().has_value());
    QVERIFY(!back.saleValue().has_value());
    QCOMPARE(back.status(), QStringLiteral("Inativo"));
}

void TestModels::vehicleDerived()
{
    const Vehicle v = Vehicle::fromJson(parse(R"({"brand":"VW","model":"Gol","status":"MAINTENANCE"})"));
    QCOMPARE(v.fullName(), QStringLiteral("VW Gol"));
    QVERIFY(!v.isActive());
    // copyWith takes a display label, not a server code.
    const Vehicle active = v.copyWith(QStringLiteral("Ativo"));
    QVERIFY(active.isActive());
    QCOMPARE(active.fullName(), v.fullName());
    QCOMPARE(v.status(), QStringLiteral("Revisao")); // the original is unchanged

    // Two huge server values must not wrap around into a negative mark.
    const Vehicle huge = Vehicle::fromJson(parse(R"({"lastMaintenanceKm":2147483000,"maintenanceIntervalKm":10000})"));
    // 2147483000 + 10000 is beyond 2147483647, the largest int. The mark must stay positive
    // instead of overflowing.
    QVERIFY(huge.nextMaintenanceKm() > 0);
}

// ---- Driver and ManagedUser ------------------------------------------------------------------

void TestModels::driverDefaultsAndForm()
{
    // Only the id is given. The text fields default to empty, active defaults to true and status
    // to AVAILABLE.
    const Driver d = Driver::fromJson(parse(R"({"id":5})"));
    QCOMPARE(d.id(), std::optional<int>(5));
    QVERIFY(d.name().isEmpty() && d.document().isEmpty() && d.phone().isEmpty() && d.department().isEmpty());
    QVERIFY(d.active());
    QCOMPARE(d.status(), QStringLiteral("AVAILABLE"));
    // The seven base keys are written even when empty. The photo URLs appear only when present
    // (next form).
    QCOMPARE(keysOf(d.toJson()), names({"id", "name", "document", "phone", "department", "active", "status"}));

    const Driver full = Driver::fromJson(parse(
        R"({"cnhPhotoUrl":"/c.jpg","photoUrl":"/p.jpg","status":"ON_TRIP","active":false,"name":"Ana","id":2})"));
    // The photo keys follow status in this order, although the input lists them the other way
    // round.
    QCOMPARE(keysOf(full.toJson()), names({"id", "name", "document", "phone", "department", "active", "status",
                                                 "photoUrl", "cnhPhotoUrl"}));
    // A round trip keeps active false and the ON_TRIP status.
    QCOMPARE(Driver::fromJson(full.toJson()), full);
    QVERIFY(!full.active());
}

void TestModels::managedUserRequiredFields_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("fails");

    QTest::newRow("complete") << R"({"id":1,"name":"A","email":"a@x","role":"DRIVER","driverId":4})" << false;
    QTest::newRow("no name") << R"({"email":"a@x","role":"ADMIN"})" << true;
    QTest::newRow("null email") << R"({"name":"A","email":null,"role":"ADMIN"})" << true;
    QTest::newRow("no role") << R"({"name":"A","email":"a@x"})" << true;
}

void TestModels::managedUserRequiredFields()
{
    QFETCH(QString, json);
    QFETCH(bool, fails);
    bool threw = false;
    try {
        // The checks inside the try apply only to the complete row. Every other row throws from
        // fromJson before reaching them.
        const ManagedUser u = ManagedUser::fromJson(Json::parse(toStdString(json)));
        // active is absent from the input and defaults to true.
        QVERIFY(u.active());
        QCOMPARE(u.role(), QStringLiteral("DRIVER"));
        QCOMPARE(u.driverId(), std::optional<int>(4));
    } catch (const RecordFormatError&) {
        threw = true;
    }
    QCOMPARE(threw, fails);
}

void TestModels::managedUserCopyWith_data()
{
    QTest::addColumn<QVariant>("active");   // invalid: not given
    QTest::addColumn<QVariant>("driverId"); // invalid: not given
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("expectedActive");
    QTest::addColumn<QVariant>("expectedDriverId");

    // An invalid QVariant is passed as nullopt, which leaves that field unchanged.
    QTest::newRow("nothing given") << QVariant() << QVariant() << false << true << QVariant(4);
    QTest::newRow("deactivate") << QVariant(false) << QVariant() << false << false << QVariant(4);
    QTest::newRow("new driver") << QVariant() << QVariant(9) << false << true << QVariant(9);
    // The clear flag drops driverId even when a new one is passed.
    QTest::newRow("clear wins over driver") << QVariant() << QVariant(9) << true << true << QVariant();
    QTest::newRow("clear alone") << QVariant() << QVariant() << true << true << QVariant();
}

void TestModels::managedUserCopyWith()
{
    QFETCH(QVariant, active);
    QFETCH(QVariant, driverId);
    QFETCH(bool, clear);
    QFETCH(bool, expectedActive);
    QFETCH(QVariant, expectedDriverId);
    const ManagedUser u = ManagedUser::fromJson(parse(R"({"id":1,"name":"A","email":"a@x","role":"DRIVER","driverId":4})"));
    const ManagedUser c = u.copyWith(active.isValid() ? std::optional<bool>(active.toBool()) : std::nullopt,
                                     driverId.isValid() ? std::optional<int>(driverId.toInt()) : std::nullopt, clear);
    QCOMPARE(c.active(), expectedActive);
    // After a clear, driverIdVariant is expected to be an invalid QVariant, not 0.
    QCOMPARE(c.driverIdVariant(), expectedDriverId);
    QCOMPARE(c.name(), u.name());
    // copyWith returns a new value; the source still has driverId 4.
    QCOMPARE(u.driverId(), std::optional<int>(4));
}

// ---- VehicleDocument -------------------------------------------------------------------------

void TestModels::documentExpiry_data()
{
    QTest::addColumn<qint64>("offsetSecs");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("soon");

    const qint64 h = 3600;
    // Days count whole 24-hour spans truncated toward zero, not calendar days. +36 h is 1.5 days
    // and gives 1, although the expiry date is two calendar days after pinnedNow's date.
    QTest::newRow("36 hours ahead") << 36 * h << 1 << false << true;
    QTest::newRow("later today") << 5 * h << 0 << false << true;
    // -12 h is -0.5 days, which truncates to 0. A document that expired this morning is therefore
    // not yet expired but is due soon.
    QTest::newRow("12 hours past") << -12 * h << 0 << false << true;
    // -36 h is -1.5 days and gives -1. Expired starts at a negative day count.
    QTest::newRow("36 hours past") << -36 * h << -1 << true << false;
    // Thirty days (plus an hour) still counts as expiring soon; 31 does not (next row).
    QTest::newRow("30 days ahead") << 30 * 24 * h + h << 30 << false << true;
    QTest::newRow("31 days ahead") << 31 * 24 * h + h << 31 << false << false;
}

void TestModels::documentExpiry()
{
    QFETCH(qint64, offsetSecs);
    QFETCH(int, days);
    QFETCH(bool, expired);
    QFETCH(bool, soon);
    const VehicleDocument doc({.expiryDate = pinnedNow.addSecs(offsetSecs)});
    QCOMPARE(doc.daysUntilExpiry(pinnedNow), days);
    QCOMPARE(doc.isExpired(pinnedNow), expired);
    QCOMPARE(doc.isExpiringSoon(pinnedNow), soon);
}

void TestModels::documentReading()
{
    const VehicleDocument doc = VehicleDocument::fromJson(
        parse(R"({"id":3,"vehicle":{"id":8,"plate":"ABC"},"documentType":"CRLV","expiryDate":"2031-07-15",
                  "description":"2031","fileUrl":"/files/x.pdf"})"),
        pinnedNow);
    QCOMPARE(doc.plate(), QStringLiteral("ABC"));
    QCOMPARE(doc.expiryDate(), QDateTime(QDate(2031, 7, 15), QTime(0, 0)));
    // A description that looks like a number stays text.
    QCOMPARE(doc.description(), std::optional<QString>(QStringLiteral("2031")));

    // An unparsable expiry falls back to the given now, which leaves 0 days until expiry.
    const VehicleDocument noDate = VehicleDocument::fromJson(parse(R"({"expiryDate":"n/a"})"), pinnedNow);
    QCOMPARE(noDate.expiryDate(), pinnedNow);
    QVERIFY(noDate.plate().isEmpty());
    QCOMPARE(noDate.daysUntilExpiry(pinnedNow), 0);
}

// ---- Trip ------------------------------------------------------------------------------------

void TestModels::tripActivity_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("label");

    // Activity and label are derived separately. The label depends only on whether endKm is set.
    // Activity follows a non-empty status and otherwise falls back to whether endKm is absent, so
    // a trip can be active yet labelled finished.
    QTest::newRow("open with end km") << R"({"status":"OPEN","endKm":120})" << true << "Finalizada";
    QTest::newRow("in progress") << R"({"status":"IN_PROGRESS"})" << true << "Aberta";
    QTest::newRow("finished status without end km") << R"({"status":"FINISHED"})" << false << "Aberta";
    QTest::newRow("no status, no end km") << R"({})" << true << "Aberta";
    QTest::newRow("no status, end km") << R"({"endKm":10})" << false << "Finalizada";
    // An empty status counts as no status, so endKm decides activity.
    QTest::newRow("empty status, end km") << R"({"status":"","endKm":10})" << false << "Finalizada";
    QTest::newRow("empty status, no end km") << R"({"status":""})" << true << "Aberta";
    // A null endKm counts as absent for both activity and label.
    QTest::newRow("null end km") << R"({"endKm":null})" << true << "Aberta";
}

void TestModels::tripActivity()
{
    QFETCH(QString, json);
    QFETCH(bool, active);
    QFETCH(QString, label);
    const Trip t = Trip::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(t.isActive(), active);
    QCOMPARE(t.status(), label);
}

void TestModels::tripOdometerCheck_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("differs");

    // Odometer 100 km in every row with an end km.
    QTest::newRow("route matches") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":98.5})" << 20.0 << false;
    QTest::newRow("route much shorter") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":60})" << 20.0 << true;
    QTest::newRow("route much longer") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":130})" << 20.0 << true;
    // The boundary is inclusive: a gap of exactly 20 does not count as differing, and 79.9 (next
    // row) does.
    QTest::newRow("exactly at the tolerance") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":80})" << 20.0 << false;
    QTest::newRow("just past the tolerance") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":79.9})" << 20.0 << true;
    // At a tolerance of 5, a 10 km gap counts as differing.
    QTest::newRow("tighter tolerance") << R"({"startKm":1000,"endKm":1100,"gpsDistanceKm":90})" << 5.0 << true;
    // Without a route, without an end km, or with no positive odometer distance there is nothing
    // to compare, so these rows never differ.
    QTest::newRow("no route") << R"({"startKm":1000,"endKm":1100})" << 20.0 << false;
    QTest::newRow("not finished") << R"({"startKm":1000,"gpsDistanceKm":3})" << 20.0 << false;
    QTest::newRow("no odometer distance") << R"({"startKm":1000,"endKm":1000,"gpsDistanceKm":3})" << 20.0 << false;
    QTest::newRow("end below start") << R"({"startKm":1000,"endKm":900,"gpsDistanceKm":3})" << 20.0 << false;
}

void TestModels::tripOdometerCheck()
{
    QFETCH(QString, json);
    QFETCH(double, tolerance);
    QFETCH(bool, differs);
    const Trip t = Trip::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(t.odometerDiffersFromRoute(tolerance), differs);
}

void TestModels::tripForm()
{
    const Trip t = Trip::fromJson(parse(R"({
        "status":"IN_PROGRESS","gpsDistanceKm":3.2,"endLongitude":-46.1,"endLatitude":-23.1,"startLongitude":-46,
        "startLatitude":-23,"finishedAt":"2031-06-15T11:00:00","startedAt":"2031-06-15T10:00:00.250",
        "observations":"ok","odometerPhotoUrl":"/o.jpg","endKm":1010,"estimatedDistanceKm":12,"startKm":1000,
        "purpose":"Visita","destination":"B","origin":"A","driver":{"id":4,"name":"Ana"},
        "vehicle":{"id":2,"plate":"ABC"},"id":9})"));
    // The nested vehicle and driver objects are flattened on read into a plate, a driver name and
    // a driver id.
    QCOMPARE(t.plate(), QStringLiteral("ABC"));
    QCOMPARE(t.driver(), QStringLiteral("Ana"));
    QCOMPARE(t.driverId(), std::optional<int>(4));
    QCOMPARE(t.estimatedDistanceKm(), 12.0);
    const Json out = t.toJson();
    // The key order is fixed whatever the input order. status is written last.
    QCOMPARE(keysOf(out), names({"id", "vehicle", "driver", "origin", "destination", "purpose", "startKm",
                                       "estimatedDistanceKm", "endKm", "odometerPhotoUrl", "observations",
                                       "startedAt", "finishedAt", "startLatitude", "startLongitude", "endLatitude",
                                       "endLongitude", "gpsDistanceKm", "status"}));
    QCOMPARE(keysOf(out.at("driver")), names({"id", "name"}));
    // The millisecond fraction survives the write. A time without one is written with no fraction.
    QCOMPARE(out.at("startedAt").get<std::string>(), std::string("2031-06-15T10:00:00.250"));
    QCOMPARE(out.at("finishedAt").get<std::string>(), std::string("2031-06-15T11:00:00"));
    // An equal trip comes back, including the coordinates, the timestamps and the nested ids.
    QCOMPARE(Trip::fromJson(out), t);

    // A trip without driver still writes the driver object, with a null id.
    const Json bare = Trip().toJson();
    QVERIFY(bare.at("driver").at("id").is_null());
    QCOMPARE(bare.at("driver").at("name").get<std::string>(), std::string());
    // A default trip writes only these seven keys, with no id, no status and none of the optional
    // values.
    QCOMPARE(keysOf(bare), names({"vehicle", "driver", "origin", "destination", "purpose", "startKm",
                                        "estimatedDistanceKm"}));
}

// ---- FuelRecord ------------------------------------------------------------------------------

void TestModels::fuelStatus_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("written");

    // Display labels map back to server codes on write. Unknown or absent codes read as pending
    // and are written as PENDING.
    QTest::newRow("approved") << "APPROVED" << "Cadastrado" << "APPROVED";
    QTest::newRow("rejected") << "REJECTED" << "Rejeitado" << "REJECTED";
    QTest::newRow("pending") << "PENDING" << "Pendente" << "PENDING";
    QTest::newRow("unknown") << "ARCHIVED" << "Pendente" << "PENDING";
    QTest::newRow("absent") << QString() << "Pendente" << "PENDING";
}

void TestModels::fuelStatus()
{
    QFETCH(QString, server);
    QFETCH(QString, label);
    QFETCH(QString, written);
    Json j = Json::object();
    // A null server string leaves the key out, which gives the absent row.
    if (!server.isNull())
        j["status"] = toStdString(server);
    const FuelRecord r = FuelRecord::fromJson(j);
    QCOMPARE(r.status(), label);
    QCOMPARE(toQString(r.toJson().at("status").get<std::string>()), written);
    // copyWith with the approved label writes APPROVED for every row, whatever the source status
    // was.
    QCOMPARE(r.copyWith(QStringLiteral("Cadastrado")).toJson().at("status").get<std::string>(), std::string("APPROVED"));
}

void TestModels::fuelForm()
{
    const FuelRecord r = FuelRecord::fromJson(parse(
        R"({"odometerPhotoUrl":"/o.jpg","invoiceFileUrl":"/i.jpg","status":"APPROVED","odometerKm":5000,
            "totalValue":250.75,"liters":40,"driverName":"Ana","driverId":3,"vehicle":{"plate":"XYZ"},"id":11})"));
    // totalValue is read into total(), but only totalValue is written (checked below).
    QCOMPARE(r.total(), 250.75);
    QCOMPARE(r.liters(), 40.0);
    QCOMPARE(r.driver(), QStringLiteral("Ana"));
    QCOMPARE(r.plate(), QStringLiteral("XYZ"));
    const Json out = r.toJson();
    QCOMPARE(keysOf(out), names({"id", "vehicle", "driverId", "driverName", "liters", "totalValue",
                                       "odometerKm", "status", "invoiceFileUrl", "odometerPhotoUrl"}));
    QCOMPARE(out.at("totalValue").get<double>(), 250.75);
    QVERIFY(!out.contains("total"));
    // Reading the written form gives back an equal record, so nothing is lost in the renamed
    // total.
    QCOMPARE(FuelRecord::fromJson(out), r);
}

void TestModels::fuelAttachments_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("invoice");
    QTest::addColumn<bool>("odometer");

    QTest::newRow("both absent") << R"({})" << false << false;
    QTest::newRow("invoice null") << R"({"invoiceFileUrl":null,"odometerPhotoUrl":"/o"})" << false << true;
    QTest::newRow("invoice present") << R"({"invoiceFileUrl":"/i","odometerPhotoUrl":null})" << true << false;
}

void TestModels::fuelAttachments()
{
    QFETCH(QString, json);
    QFETCH(bool, invoice);
    QFETCH(bool, odometer);
    const FuelRecord r = FuelRecord::fromJson(Json::parse(toStdString(json)));
    QCOMPARE(r.hasInvoice(), invoice);
    QCOMPARE(r.hasOdometerPhoto(), odometer);
    // The invoice key is written only when a URL is present. A null value counts as absent.
    QCOMPARE(r.toJson().contains("invoiceFileUrl"), invoice);
}

// ---- FineRecord and MaintenanceSchedule ------------------------------------------------------

void TestModels::fineForm_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("keys");

    // Without a driver, the driver key is left out, while paid is written even though the input
    // has none.
    QTest::newRow("without driver") << R"({"id":1,"vehicle":{"plate":"A"},"fineDate":"2031-01-02T08:00:00",
                                         "amount":195.23,"infraction":"Velocidade"})"
                                    << names({"id", "vehicle", "fineDate", "amount", "infraction", "paid"});
    // A driver with an id but no name is also left out, and so is the id key when the record has
    // none.
    QTest::newRow("driver without name") << R"({"driver":{"id":3}})"
                                         << names({"vehicle", "fineDate", "amount", "infraction", "paid"});
    // Input key order does not matter; location is written only when present, between infraction
    // and paid.
    QTest::newRow("everything") << R"({"paid":true,"location":"Centro","infraction":"X","amount":1,
                                     "fineDate":"2031-01-02","driver":{"name":"Ana"},"vehicle":{"plate":"A"},"id":2})"
                                << names({"id", "vehicle", "driver", "fineDate", "amount", "infraction",
                                                "location", "paid"});
}

void TestModels::fineForm()
{
    QFETCH(QString, json);
    QFETCH(QStringList, keys);
    const FineRecord f = FineRecord::fromJson(Json::parse(toStdString(json)), pinnedNow);
    const Json out = f.toJson();
    QCOMPARE(keysOf(out), keys);
    // Rows without fineDate rely on pinnedNow both when read and when read back, so the fallback
    // date compares equal.
    QCOMPARE(FineRecord::fromJson(out, pinnedNow), f);
}

void TestModels::scheduleWithoutVehicle()
{
    // A missing vehicle reads as id 0 with an empty plate, an unparsable scheduledDate as
    // pinnedNow, and the status defaults to PENDING.
    const MaintenanceSchedule s = MaintenanceSchedule::fromJson(parse(R"({"id":4,"scheduledDate":"bad"})"), pinnedNow);
    QCOMPARE(s.vehicleId(), 0);
    QVERIFY(s.plate().isEmpty());
    QCOMPARE(s.scheduledDate(), pinnedNow);
    QCOMPARE(s.status(), QStringLiteral("PENDING"));
    QVERIFY(s.isPending() && !s.isDone());
    const Json out = s.toJson();
    // The vehicle object is written anyway, with plate before id.
    QCOMPARE(keysOf(out.at("vehicle")), names({"plate", "id"}));
    QCOMPARE(out.at("vehicle").at("plate").get<std::string>(), std::string());
    QCOMPARE(out.at("vehicle").at("id").get<int>(), 0);
}

void TestModels::scheduleForm()
{
    const MaintenanceSchedule s = MaintenanceSchedule::fromJson(parse(R"({
        "completedAt":"2031-05-02T17:00:00","completedKm":40500,"mechanicNotes":"ok","checklistJson":"[]",
        "workshopRating":5,"invoicePhotoUrl":"/n.jpg","recurringIntervalKm":10000,"isRecurring":true,
        "status":"DONE","actualCost":820.4,"estimatedCost":800,"description":"d","serviceType":"Oleo",
        "workshopName":"Oficina","scheduledDate":"2031-05-01T09:00:00","vehicle":{"id":6,"plate":"P"},"id":1})"),
        pinnedNow);
    QVERIFY(s.isDone() && !s.isPending());
    const Json out = s.toJson();
    QCOMPARE(keysOf(out), names({"id", "vehicle", "scheduledDate", "workshopName", "serviceType",
                                       "description", "estimatedCost", "actualCost", "status", "isRecurring",
                                       "recurringIntervalKm", "invoicePhotoUrl", "workshopRating", "checklistJson",
                                       "mechanicNotes", "completedKm", "completedAt"}));
    // The round trip keeps every field, including the completion time, the rating and the
    // checklist text.
    QCOMPARE(MaintenanceSchedule::fromJson(out, pinnedNow), s);

    // Unlike scheduledDate, an unparsable completedAt gives no value instead of falling back to
    // now.
    const MaintenanceSchedule unparsedCompletion =
        MaintenanceSchedule::fromJson(parse(R"({"completedAt":"later"})"), pinnedNow);
    QVERIFY(!unparsedCompletion.completedAt().has_value());
}

// ---- AppNotification and DashboardSummary ----------------------------------------------------

void TestModels::notification_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<bool>("read");

    // A missing role reads as admin, and roles match only in upper case: "driver" also reads as
    // admin.
    QTest::newRow("no role, no readAt") << R"({"id":1})" << UserRole::admin << false;
    QTest::newRow("driver, null readAt") << R"({"targetRole":"DRIVER","readAt":null})" << UserRole::driver << false;
    QTest::newRow("maintenance, read") << R"({"targetRole":"MAINTENANCE","readAt":"2031-01-01T00:00:00"})"
                                       << UserRole::maintenance << true;
    QTest::newRow("lower-case role") << R"({"targetRole":"driver"})" << UserRole::admin << false;
    // Whether a notification is read follows only the presence of a non-null readAt, so even the
    // number 0 counts as read.
    QTest::newRow("odd readAt still read") << R"({"readAt":0})" << UserRole::admin << true;
}

void TestModels::notification()
{
    QFETCH(QString, json);
    QFETCH(UserRole, role);
    QFETCH(bool, read);
    const AppNotification n = AppNotification::fromJson(Json::parse(toStdString(json)), pinnedNow);
    QCOMPARE(n.targetRole(), role);
    QCOMPARE(n.read(), read);
    // No row has createdAt, so it falls back to pinnedNow.
    QCOMPARE(n.createdAt(), pinnedNow);
    // copyWith with no arguments returns a read copy that keeps the id and target role.
    const AppNotification marked = n.copyWith();
    QVERIFY(marked.read());
    QCOMPARE(marked.id(), n.id());
    QCOMPARE(marked.targetRole(), n.targetRole());
}

void TestModels::dashboardEmpty()
{
    const DashboardSummary s = DashboardSummary::fromJson(Json::object());
    // An empty object reads as the default summary.
    QCOMPARE(s, DashboardSummary());
    // All counts and costs are zero and the lists are empty, so the sums below must be exactly 0.
    QCOMPARE(s.activeVehicles() + s.openTrips() + s.pendingFuelRecords() + s.overdueMaintenance()
                 + s.expiredDocuments(),
             0);
    QCOMPARE(s.totalFuelCost() + s.totalMaintenanceCost() + s.avgConsumption(), 0.0);
    QVERIFY(s.monthlyCosts().isEmpty() && s.departmentComparison().isEmpty() && s.vehicleRanking().isEmpty());
}

void TestModels::dashboardLists()
{
    const DashboardSummary s = DashboardSummary::fromJson(parse(
        R"({"activeVehicles":12,"totalFuelCost":1500,"avgConsumption":9.8,
            "monthlyCosts":[{"month":"2031-05","fuel":1200.5,"maintenance":300}],
            "vehicleRanking":[{"plate":"A","km":100},{"plate":"B","km":50}]})"));
    QCOMPARE(s.activeVehicles(), 12);
    QCOMPARE(s.totalFuelCost(), 1500.0);
    QCOMPARE(s.monthlyCosts().size(), 1);
    // Each list entry is exposed as a QVariantMap built from the JSON object, so QML can read its
    // fields by name.
    const QVariantMap month = s.monthlyCosts().first().toMap();
    QCOMPARE(month.value(QStringLiteral("month")).toString(), QStringLiteral("2031-05"));
    QCOMPARE(month.value(QStringLiteral("fuel")).toDouble(), 1200.5);
    QCOMPARE(s.vehicleRanking().at(1).toMap().value(QStringLiteral("plate")).toString(), QStringLiteral("B"));
}

// ---- QML ---------------------------------------------------------------------------------------

void TestModels::readableFromQml()
{
    QJSEngine engine;
    const Vehicle v = Vehicle::fromJson(parse(R"({"id":4,"brand":"Fiat","model":"Uno","status":"INACTIVE"})"));
    // toScriptValue exposes the value's properties to JS, including derived ones such as fullName
    // and the status in label form.
    const QJSValue js = engine.toScriptValue(v);
    QCOMPARE(js.property(QStringLiteral("fullName")).toString(), QStringLiteral("Fiat Uno"));
    QCOMPARE(js.property(QStringLiteral("status")).toString(), QStringLiteral("Inativo"));
    QCOMPARE(js.property(QStringLiteral("id")).toInt(), 4);
    // The absent year is not filled in on read, because the current-year default applies only in
    // toJson. JS therefore sees null or undefined.
    QVERIFY(js.property(QStringLiteral("year")).isNull() || js.property(QStringLiteral("year")).isUndefined());

    const Trip t = Trip::fromJson(parse(R"({"endKm":5})"));
    const QJSValue tjs = engine.toScriptValue(t);
    QCOMPARE(tjs.property(QStringLiteral("endKm")).toInt(), 5);
    // The label follows endKm alone, so a trip with only endKm shows as finished.
    QCOMPARE(tjs.property(QStringLiteral("status")).toString(), QStringLiteral("Finalizada"));
}

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
