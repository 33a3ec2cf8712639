// Live tracking against a real veloma-server: a driver's trip is tracked while driving; the server
// goes away in the middle of the drive and comes back; the trip is finished. The server's route must
// be the driven positions after the 25 m filter, in the order they were recorded, each once.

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

// The positions that pass the 25 m filter, in order.
QList<Fix> filtered(const QList<Fix>& drive)
{
    QList<Fix> out;
    for (const Fix& f : drive) {
        if (!out.isEmpty()) {
            const Fix& last = out.constLast();
            GeoFix a;
            a.latitude = last.latitude;
            a.longitude = last.longitude;
            GeoFix b;
            b.latitude = f.latitude;
            b.longitude = f.longitude;
            if (!PositionStream::farEnough(a, b, LocationService::kDistanceFilterMetres))
                continue;
        }
        out << f;
    }
    return out;
}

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
    QVERIFY2(m_server->start(ServerOptions{}), qPrintable(m_server->lastError()));
}

void TestE2eTracking::routeSurvivesAnOutage()
{
    QTemporaryDir docs;
    // The NMEA log the demo replays is read by the platform source (its own tests); here the test
    // hands the same kind of drive to the service one fix at a time, so that it decides when the
    // server goes away.
    const QList<Fix> drive = writeDrive(docs.filePath(QStringLiteral("drive.nmea")), 48);
    const QList<Fix> expected = filtered(drive);
    QVERIFY(expected.size() >= 15);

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
    TripTrackingService* tracking = store.tracking();
    // The device cannot tell a server that went away from a slow one: it retries on its own wait,
    // shortened here so that the run stays short.
    tracking->setRetryDelay(std::chrono::milliseconds(500));
    runTask(tracking->start(*tripId));
    QCOMPARE(tracking->activeTripId(), tripId);
    QVERIFY(gps.updating);

    QDateTime at = QDateTime::currentDateTime();
    auto driveOn = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            gps.push(drive[i].latitude, drive[i].longitude, at = at.addSecs(1));
            QTest::qWait(20);
        }
    };
    const qsizetype third = drive.size() / 3;
    driveOn(0, third);
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() == 0, 30000);
    const int beforeOutage = int(serverPoints(driver, *tripId).size());
    QVERIFY(beforeOutage >= 4);

    m_server->stop();
    driveOn(third, 2 * third);
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() >= 4, 30000);
    QCOMPARE(tracking->health(), TripTrackingService::Health::Buffering);
    QVERIFY2(m_server->restart(), qPrintable(m_server->lastError()));
    driveOn(2 * third, drive.size());
    QTRY_VERIFY_WITH_TIMEOUT(tracking->bufferedCount() == 0, 60000);

    QVERIFY(runTask(tracking->flushTrip(*tripId)));
    const Trip trip = *store.tripList().findById(*tripId);
    TripFinishInput finish;
    finish.endKm = trip.startKm() + 3;
    runTask(store.finishTrip(trip, finish));
    runTask(tracking->stop());
    QVERIFY(!tracking->activeTripId());

    // Every recorded point once, in the order driven.
    const Json points = serverPoints(driver, *tripId);
    QCOMPARE(int(points.size()), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const Json& p = points[size_t(i)];
        QVERIFY2(std::abs(p["latitude"].get<double>() - expected[i].latitude) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(p["longitude"].get<double>() - expected[i].longitude) < 1e-9, qPrintable(QString::number(i)));
    }
}

QTEST_GUILESS_MAIN(TestE2eTracking)
#include "tst_e2e_tracking.moc"
