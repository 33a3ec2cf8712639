// Live tracking against a real veloma-server: a driver's trip is tracked while driving; the server
// goes away in the middle of the drive, the access token (short-lived here) expires meanwhile, and
// when the server is back the refresh itself fails for a while (a locked keychain); the device loses its
// connection for the end of the drive and the trip is finished while those points wait on it. The server's route must be
// the driven positions after the 25 m filter, in the order they were recorded, each once, and the
// trip's GPS distance the length of that whole route.

#include "e2e_client.h"
#include "data/trip_tracking_service.h"
#include "fake_location_source.h"
#include "scripted_server.h"
#include "server_process.h"

#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

QString builtServer()
{
    return ServerProcess::defaultBinary(QStringLiteral(VELOMA_SERVER_BIN));
}

QByteArray withChecksum(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

QByteArray nmeaAngle(double degrees, int degreeDigits)
{
    const double a = std::abs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60.0;
    return QByteArray::number(whole).rightJustified(degreeDigits, '0')
           + QByteArray::number(minutes, 'f', 5).rightJustified(8, '0');
}

struct Fix
{
    double latitude;
    double longitude;
};

// A drive north-east in steps of about 11 m, one fix a second (replayed at that pace).
QList<Fix> writeDrive(const QString& path, int fixes)
{
    QList<Fix> drive;
    QByteArray log;
    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    // The vehicle stands still for the last seconds: the replay holds each fix until the next time
    // arrives, and standing fixes are filtered out anyway.
    for (int i = 0; i < fixes + 3; ++i) {
        const int step = std::min(i, fixes - 1);
        const Fix f{-23.5505 + step * 0.00008, -46.6333 + step * 0.00006};
        drive << f;
        const QDateTime at = start.addSecs(i);
        const QByteArray time = at.toString(QStringLiteral("HHmmss")).toLatin1() + ".00";
        const QByteArray date = at.toString(QStringLiteral("ddMMyy")).toLatin1();
        const QByteArray lat = nmeaAngle(f.latitude, 2) + (f.latitude < 0 ? ",S" : ",N");
        const QByteArray lng = nmeaAngle(f.longitude, 3) + (f.longitude < 0 ? ",W" : ",E");
        log += withChecksum("GPRMC," + time + ",A," + lat + "," + lng + ",23.5,36.9," + date + ",,,A");
        log += withChecksum("GPGGA," + time + "," + lat + "," + lng + ",1,08,0.9,760.0,M,0.0,M,,");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        throw std::runtime_error("cannot write the NMEA log");
    return drive;
}

// The drive's steps that pass the 25 m filter: a step is about 10.8 m, so every third one (32.4 m;
// two steps are 21.6 m), up to step 45 (the last two and the standing fixes are too close).
const QList<int> kKeptSteps{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45};
// The length of the route through those steps (haversine, WGS 84 equatorial radius).
constexpr double kRouteKm = 0.486331766942629;

Json serverPoints(E2eClient& client, int tripId)
{
    return runTask(client.api().get(QStringLiteral("/api/trips/%1/tracking/points").arg(tripId)));
}

} // namespace

class TestE2eTracking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void routeSurvivesAnOutage();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
};

void TestE2eTracking::initTestCase()
{
    m_server = std::make_unique<ServerProcess>(builtServer(), m_dir.path());
    if (!m_server->binaryExists())
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    ServerOptions options;
    // Access tokens expire within the outage below: the points met there wait for a refresh.
    options.accessTtlSeconds = 3;
    QVERIFY2(m_server->start(options), qPrintable(m_server->lastError()));
}

void TestE2eTracking::routeSurvivesAnOutage()
{
    QTemporaryDir docs;
    // The NMEA log the demo replays is read by the platform source (its own tests); here the test
    // hands the same kind of drive to the service one fix at a time, so that it decides when the
    // server goes away.
    const QList<Fix> drive = writeDrive(docs.filePath(QStringLiteral("drive.nmea")), 48);
    QList<Fix> expected;
    for (int step : kKeptSteps)
        expected << drive[step];

    FakeLocationSource gps;
    E2eClient driver(m_server->baseUrl(), docs.path());
    driver.setLocation(&gps);
    runTask(driver.signIn(QStringLiteral("DRIVER")));
    AppStore& store = driver.store();
    // A trip of the driver left in progress would refuse a new one.
    for (const Trip& trip : store.trips()) {
        if (trip.isActive() && trip.driverId() == driver.user().driverId()) {
            TripFinishInput done;
            done.endKm = trip.startKm() + 1;
            runTask(store.finishTrip(trip, done));
        }
    }

    const Vehicle vehicle = store.vehicles().first();
    const QString photoUrl = runTask(store.uploadPhoto(samplePhoto(3, "JPG"), QStringLiteral("km_ini_1.jpg")));
    TripStartInput input;
    input.plate = vehicle.plate();
    input.driverId = driver.user().driverId();
    input.origin = QStringLiteral("Garagem central");
    input.destination = QStringLiteral("Posto de saude");
    input.purpose = QStringLiteral("Vistoria");
    input.startKm = vehicle.currentKm();
    input.odometerPhotoUrl = photoUrl;
    const std::optional<int> tripId = runTask(store.startTrip(input));
    QVERIFY(tripId);
    TripTrackingService* tracking = driver.tracking();
    // The device cannot tell a server that went away from a slow one: it retries on its own wait,
    // shortened here so that the run stays short.
    tracking->setRetryDelay(std::chrono::milliseconds(500));
    runTask(tracking->start(*tripId));
    QCOMPARE(tracking->activeTripId(), tripId);
    QVERIFY(gps.updating);

    // Each fix is timed when it is taken, between the trip's start and its finish.
    auto driveOn = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            gps.push(drive[i].latitude, drive[i].longitude, QDateTime::currentDateTime());
            QTest::qWait(20);
        }
    };
    const qsizetype third = drive.size() / 3;
    driveOn(0, third);
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() == 0, 30000);
    const int beforeOutage = int(serverPoints(driver, *tripId).size());
    QVERIFY(beforeOutage >= 4);

    const QString refreshWrite = QStringLiteral("write ") + AuthService::kRefreshTokenKey;
    m_server->stop();
    driveOn(third, 2 * third);
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() >= 4, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(tracking->health(), TripTrackingService::Health::Buffering, 30000);
    // The access token has run out while the server was away: the first answer after it is a 401.
    QTest::qWait(3500);
    const qsizetype refreshesBefore = driver.credentials().log.count(refreshWrite);
    const int held = tracking->bufferedCount();
    // The server is back but the keychain is locked: the refresh fails for a passing reason, and
    // the points the server refused with 401 stay on the device.
    driver.credentials().unavailable = true;
    QVERIFY2(m_server->restart(), qPrintable(m_server->lastError()));
    QTest::qWait(3000);
    QVERIFY(tracking->bufferedCount() >= held);
    driver.credentials().unavailable = false;
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() == 0, 60000);
    QVERIFY2(driver.credentials().log.count(refreshWrite) > refreshesBefore, "no session refresh after the outage");

    // The end of the drive without a connection: its points are still on the device at the finish.
    driver.setOnline(false);
    driveOn(2 * third, drive.size());
    const int waiting = tracking->pendingPointCount(*tripId);
    QCOMPARE(waiting, 4); // steps 36, 39, 42 and 45
    QVERIFY(!runTask(tracking->flushTrip(*tripId)));
    const Trip trip = *store.tripList().findById(*tripId);
    TripFinishInput finish;
    finish.endKm = trip.startKm() + 3;
    finish.gpsDistanceKm = 0.1; // what a device would measure on the partial route
    runTask(store.finishTrip(trip, finish));
    runTask(tracking->stop());
    QVERIFY(!tracking->activeTripId());
    QCOMPARE(tracking->pendingPointCount(*tripId), waiting);
    driver.setOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(tracking->pendingPointCount(*tripId) == 0, 60000);

    // Every recorded point once, in the order driven.
    const Json points = serverPoints(driver, *tripId);
    QCOMPARE(int(points.size()), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const Json& p = points[size_t(i)];
        QVERIFY2(std::abs(p["latitude"].get<double>() - expected[i].latitude) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(p["longitude"].get<double>() - expected[i].longitude) < 1e-9, qPrintable(QString::number(i)));
    }
    const Json finished = runTask(driver.api().get(QStringLiteral("/api/trips/%1").arg(*tripId)));
    QVERIFY2(std::abs(finished["gpsDistanceKm"].get<double>() - kRouteKm) < 1e-6, finished.dump().c_str());
}

QTEST_GUILESS_MAIN(TestE2eTracking)
#include "tst_e2e_tracking.moc"
