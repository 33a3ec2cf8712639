/*
 * Tests LocationService against in-process facility doubles, covering the permission and service
 * questions, single point requests, the filtered position stream, distances, error texts and
 * settings loading. Each data-driven slot builds a fresh FakeLocationSource or FailingSource and
 * hands a raw pointer to a LocationService, or nullptr to model a device with no location
 * facility. Coroutine results are driven to completion with runTask before comparing. The fake's
 * query log and push return value expose which platform queries ran and whether the stream is
 * open. AppConfig is read from an ini file written into a temporary directory.
 */
#include "data/app_config.h"
#include "data/location_service.h"
#include "fake_location_source.h"
#include "scripted_server.h"

#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <numbers>

// Registered so LocationPermission can be a QTest data column in answers_data.
Q_DECLARE_METATYPE(LocationPermission)

namespace {

// The error column holds an int. This value marks rows where currentPointWithReason must return a
// point, so answers checks point and error presence against "error == kPoint".
constexpr int kPoint = -1; // expected error column: a fix, no error
// Used both as a row marker and as the coordinate value. streamFilter tests it with std::isnan,
// because NaN never compares equal to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Markers of streamFilter's rows (positions 10 km north of the others, but flagged).
constexpr double kNoFix = 10000.0;
// Both values are far outside the short distances of the other rows, so streamFilter can match
// them with == and then set hasFix false or latitude 91.
constexpr double kOffGlobe = 10001.0;
// Degrees of latitude per metre along a meridian (sphere of the WGS 84 equatorial radius).
const double kDegreesPerMetre = 180.0 / (std::numbers::pi * LocationService::kEarthRadiusMetres);

// A facility whose queries fail with an error other than "not implemented" at one step.
class FailingSource : public FakeLocationSource
{
public:
    // The step name at which to throw. It is compared with the exact names passed to fail(), so a
    // value matching none of them never throws.
    QString failAt;

    // Each override calls fail() before delegating, so a matching step throws before the base
    // query runs.
    QCoro::Task<bool> isServiceEnabled() override
    {
        fail(QStringLiteral("enabled"));
        co_return co_await FakeLocationSource::isServiceEnabled();
    }
    QCoro::Task<LocationPermission> checkPermission() override
    {
        fail(QStringLiteral("check"));
        co_return co_await FakeLocationSource::checkPermission();
    }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        fail(QStringLiteral("request"));
        co_return co_await FakeLocationSource::requestPermission();
    }
    QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) override
    {
        fail(QStringLiteral("current"));
        co_return co_await FakeLocationSource::currentPosition(limit);
    }

private:
    // Throws std::runtime_error, which is not the "not implemented" case, so LocationService must
    // treat it as a genuine platform failure.
    void fail(const QString& step) const
    {
        if (step == failAt)
            throw std::runtime_error("platform failure");
    }
};

// "enabled,check" -> {"enabled", "check"}
QStringList steps(const char* names)
{
    // SkipEmptyParts drops empty pieces, so an empty string gives an empty list rather than a list
    // holding one empty name.
    return QString::fromLatin1(names).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Stamps the current UTC time so that streamFilter can also match received positions to sent ones
// by timestamp.
GeoFix fixAt(const QPointF& p)
{
    GeoFix f;
    // QPointF is used as a (latitude, longitude) pair: x is latitude and y is longitude, matching
    // the distanceKm columns.
    f.latitude = p.x();
    f.longitude = p.y();
    f.timestamp = QDateTime::currentDateTimeUtc();
    return f;
}

} // namespace

class TstLocationService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void otherPlatformErrors_data();
    void otherPlatformErrors();
    void distanceKm_data();
    void distanceKm();
    void streamFilter_data();
    void streamFilter();
    void streamStopsTheSource();
    void messages_data();
    void messages();
    void config_data();
    void config();
};

// Each row describes one facility state. The expected results are the permission answer, the
// point-or-error outcome and the ordered list of queries made.
void TstLocationService::answers_data()
{
    QTest::addColumn<bool>("present");     // false: no facility at all (null source)
    QTest::addColumn<bool>("unsupported"); // every query "not implemented"
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<LocationPermission>("permission");
    QTest::addColumn<LocationPermission>("requestAnswer");
    QTest::addColumn<bool>("hasFix");
    QTest::addColumn<bool>("trackingAllowed");
    QTest::addColumn<int>("error");         // a LocationError, or kPoint
    QTest::addColumn<QStringList>("asked"); // the facility's queries for one current point, in order

    using P = LocationPermission;
    const int unavailable = int(LocationError::unavailable);
    // With no facility both questions fail without asking anything, so the expected log is empty
    // even though a source object is still built.
    QTest::newRow("no location facility") << false << false << true << P::granted << P::granted << true
                                          << false << unavailable << QStringList();
    QTest::newRow("not implemented") << true << true << true << P::granted << P::granted << true << false
                                     << unavailable << steps("enabled");
    // permission denied and requestAnswer granted would let a prompt succeed. The expected log of
    // only "enabled" shows that a disabled service ends the sequence before permission is checked.
    QTest::newRow("service off: reported before any permission prompt")
        << true << false << false << P::denied << P::granted << true << false
        << int(LocationError::serviceDisabled) << steps("enabled");
    QTest::newRow("granted") << true << false << true << P::granted << P::granted << true << true << kPoint
                             << steps("enabled,check,current");
    // requestAnswer is set to denied so that any request would change the outcome. The log without
    // "request" shows undetermined goes straight to the point query.
    QTest::newRow("undetermined counts as granted")
        << true << false << true << P::undetermined << P::denied << true << true << kPoint
        << steps("enabled,check,current");
    QTest::newRow("denied, then granted on request")
        << true << false << true << P::denied << P::granted << true << true << kPoint
        << steps("enabled,check,request,current");
    QTest::newRow("denied, then denied forever on request")
        << true << false << true << P::denied << P::deniedForever << true << false
        << int(LocationError::permissionDeniedForever) << steps("enabled,check,request");
    QTest::newRow("denied, then denied again")
        << true << false << true << P::denied << P::denied << true << false
        << int(LocationError::permissionDenied) << steps("enabled,check,request");
    QTest::newRow("denied forever: not asked again")
        << true << false << true << P::deniedForever << P::granted << true << false
        << int(LocationError::permissionDeniedForever) << steps("enabled,check");
    // trackingAllowed is true while the point fails, showing that ensureTrackingPermission does
    // not depend on getting a position.
    QTest::newRow("no fix in time") << true << false << true << P::granted << P::granted << false << true
                                    << int(LocationError::timeout) << steps("enabled,check,current");
}

void TstLocationService::answers()
{
    QFETCH(bool, present);
    QFETCH(bool, unsupported);
    QFETCH(bool, enabled);
    QFETCH(LocationPermission, permission);
    QFETCH(LocationPermission, requestAnswer);
    QFETCH(bool, hasFix);
    QFETCH(bool, trackingAllowed);
    QFETCH(int, error);
    QFETCH(QStringList, asked);

    // One facility per question: a permission request changes what the facility answers next.
    auto makeSource = [&] {
        auto source = std::make_unique<FakeLocationSource>();
        source->unsupported = unsupported;
        source->serviceEnabled = enabled;
        source->permission = permission;
        source->requestAnswer = requestAnswer;
        // Clearing the fake's stored fix makes currentPosition produce nothing, which the "no fix
        // in time" row expects to surface as LocationError::timeout.
        if (!hasFix)
            source->fix.reset();
        return source;
    };

    const auto forPermission = makeSource();
    // A null pointer stands in for a device with no location facility. The fake still exists so
    // its empty log can be compared.
    LocationService permissionService(present ? forPermission.get() : nullptr);
    QCOMPARE(runTask(permissionService.ensureTrackingPermission()), trackingAllowed);

    const auto forPoint = makeSource();
    LocationService pointService(present ? forPoint.get() : nullptr);
    const LocationResult result = runTask(pointService.currentPointWithReason());
    QCOMPARE(forPoint->log, asked);
    // A point and an error are mutually exclusive here: exactly one of them must be present,
    // chosen by whether the row's error is kPoint.
    QCOMPARE(result.point.has_value(), error == kPoint);
    QCOMPARE(result.error.has_value(), error != kPoint);
    if (result.error)
        QCOMPARE(int(*result.error), error);
    else
        QCOMPARE(*result.point, (LocationPoint{forPoint->fix->latitude, forPoint->fix->longitude}));

    const auto forBarePoint = makeSource();
    LocationService barePointService(present ? forBarePoint.get() : nullptr);
    // currentPoint must agree with currentPointWithReason on whether a point is produced, though
    // it returns no reason.
    const std::optional<LocationPoint> point = runTask(barePointService.currentPoint());
    QCOMPARE(point.has_value(), error == kPoint);
}

void TstLocationService::otherPlatformErrors_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<bool>("reachesCaller");
    QTest::newRow("asking whether the service is on") << "enabled" << true;
    QTest::newRow("checking the permission") << "check" << true;
    QTest::newRow("requesting the permission") << "request" << true;
    // A platform failure while fetching the point is reported as unavailable instead of being
    // thrown.
    QTest::newRow("asking for the fix: unavailable") << "current" << false;
}

void TstLocationService::otherPlatformErrors()
{
    QFETCH(QString, failAt);
    QFETCH(bool, reachesCaller);
    auto makeSource = [&] {
        auto source = std::make_unique<FailingSource>();
        source->failAt = failAt;
        // Denied makes the flow reach the "request" step, so every step named in the table is
        // actually called.
        source->permission = LocationPermission::denied;
        return source;
    };

    // Never fails: false while asking, and a failing fix is not its concern.
    const auto forPermission = makeSource();
    // For the first three rows the call must return false rather than throw. In the "current" row
    // the permission flow succeeds because it never asks for a point.
    QCOMPARE(runTask(LocationService(forPermission.get()).ensureTrackingPermission()), !reachesCaller);

    const auto forPoint = makeSource();
    LocationService service(forPoint.get());
    if (reachesCaller) {
        // Failures before the point query propagate to the caller as the original
        // std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(service.currentPointWithReason()));
    } else {
        const LocationResult result = runTask(service.currentPointWithReason());
        QVERIFY(!result.point);
        QVERIFY(result.error == LocationError::unavailable);
    }
}

void TstLocationService::distanceKm_data()
{
    QTest::addColumn<QPointF>("a"); // x: latitude, y: longitude
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("km");
    // 111.32 km per degree follows from pi * R / 180 with the WGS 84 equatorial radius of about
    // 6378.137 km, which gives about 111.319 km.
    QTest::newRow("one degree of latitude at the equator") << QPointF(0, 0) << QPointF(1, 0) << 111.32;
    QTest::newRow("one degree of latitude on another meridian")
        << QPointF(-23.5, -46.6) << QPointF(-22.5, -46.6) << 111.32;
    // A degree of longitude on the equator equals a degree of latitude, which holds for a
    // spherical model but not for an ellipsoid.
    QTest::newRow("one degree of longitude on the equator") << QPointF(0, 10) << QPointF(0, 11) << 111.32;
    QTest::newRow("a point to itself") << QPointF(-23.5505, -46.6333) << QPointF(-23.5505, -46.6333) << 0.0;
}

void TstLocationService::distanceKm()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, km);
    const double there = LocationService::distanceKm({a.x(), a.y()}, {b.x(), b.y()});
    const double back = LocationService::distanceKm({b.x(), b.y()}, {a.x(), a.y()});
    // The tolerance is 0.01 km, that is 10 m. On failure the measured value is printed to four
    // decimals.
    QVERIFY2(std::abs(there - km) < 0.01, qPrintable(QString::number(there, 'f', 4)));
    // Distance must be symmetric. QCOMPARE on doubles uses Qt's fuzzy floating-point comparison.
    QCOMPARE(back, there);
}

void TstLocationService::streamFilter_data()
{
    QTest::addColumn<QList<double>>("metresNorth"); // positions along a meridian; NaN: no coordinates
    QTest::addColumn<QList<int>>("passed");         // indices of the positions passed on
    QTest::newRow("the first always passes") << QList<double>{0} << QList<int>{0};
    // 0 passes. 10 and 20 are within 25 m of it. 30 passes. 40 is only 10 m past 30, so the passed
    // indices are {0, 3}.
    QTest::newRow("10 m apart are skipped until 25 m from the last passed")
        << QList<double>{0, 10, 20, 30, 40} << QList<int>{0, 3};
    // 65 is 25 m past the last passed position (40) but only 15 m past the last seen one (50), so
    // it passes only because distance is measured from 40.
    QTest::newRow("measured from the last passed, not the last seen")
        << QList<double>{0, 20, 40, 50, 65} << QList<int>{0, 2, 4};
    QTest::newRow("just under 25 m is skipped, just over passes")
        << QList<double>{0, 24.5, 25.5} << QList<int>{0, 2};
    // A skipped NaN first row does not count as the first position, so index 1 becomes the first
    // to pass, and 30 m later index 3 passes.
    QTest::newRow("NaN coordinates are skipped") << QList<double>{kNaN, 0, kNaN, 30} << QList<int>{1, 3};
    // kNoFix: the device flags the position as without a fix; kOffGlobe: a latitude beyond 90.
    QTest::newRow("positions without a fix are skipped")
        << QList<double>{kNoFix, 0, kNoFix, 30, kOffGlobe, 60} << QList<int>{1, 3, 5};
}

void TstLocationService::streamFilter()
{
    QFETCH(QList<double>, metresNorth);
    QFETCH(QList<int>, passed);
    FakeLocationSource source;
    LocationService service(&source);
    // A non-null source must yield a stream that is already open, with position signals wired
    // before any push.
    const std::unique_ptr<PositionStream> stream = service.trackingStream();
    QVERIFY(stream && stream->isOpen());
    QList<GeoFix> received;
    connect(stream.get(), &PositionStream::position, this, [&](const GeoFix& f) { received << f; });

    const double startLatitude = -23.5;
    QList<GeoFix> sent;
    for (double metres : metresNorth) {
        // Positions step north along the -46.6 meridian. For example, 30 m becomes a latitude
        // change of 30 * kDegreesPerMetre, about 0.00027 degrees.
        GeoFix f = fixAt({startLatitude + metres * kDegreesPerMetre, -46.6});
        if (std::isnan(metres))
            f.latitude = f.longitude = kNaN;
        else if (metres == kNoFix)
            f.hasFix = false;
        else if (metres == kOffGlobe)
            f.latitude = 91.0;
        sent << f;
        // push returns true while the stream is open. received is read right after the loop, so
        // delivery must happen synchronously within push.
        QVERIFY(source.push(f));
    }

    QCOMPARE(received.size(), passed.size());
    for (int i = 0; i < passed.size(); ++i) {
        // Both latitude and timestamp are compared, because positions sent in quick succession can
        // carry equal timestamps.
        QCOMPARE(received[i].latitude, sent[passed[i]].latitude);
        QCOMPARE(received[i].timestamp, sent[passed[i]].timestamp);
    }
}

void TstLocationService::streamStopsTheSource()
{
    FakeLocationSource source;
    LocationService service(&source);
    std::unique_ptr<PositionStream> stream = service.trackingStream();
    QSignalSpy positions(stream.get(), &PositionStream::position);
    // Opening a tracking stream must start the source's updates immediately.
    QVERIFY(source.updating);
    QVERIFY(source.push(-23.5, -46.6));
    QCOMPARE(positions.size(), 1);

    // After close, the source stops updating and a further push is refused, so the spy count stays
    // at 1.
    stream->close();
    QVERIFY(!source.updating);
    QVERIFY(!stream->isOpen());
    QVERIFY(!source.push(-23.0, -46.6));
    QCOMPARE(positions.size(), 1);

    // Destroying an open stream stops the source as well.
    stream = service.trackingStream();
    QVERIFY(source.updating);
    stream.reset();
    QVERIFY(!source.updating);

    // A stream the facility could not open says so.
    source.failStart = true;
    // A failed start still yields a stream object that reports it is not open, distinguishing it
    // from having no facility.
    stream = service.trackingStream();
    QVERIFY(stream && !stream->isOpen());

    // Only a null facility gives a null stream.
    QVERIFY(!LocationService(nullptr).trackingStream());
}

void TstLocationService::messages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The text column is "LocationError." followed by the enumerator name, and the message column
    // is the user-facing sentence.
    QTest::newRow("serviceDisabled") << int(LocationError::serviceDisabled) << "LocationError.serviceDisabled"
                                     << "GPS desativado. Ative a localizacao nas configuracoes do celular.";
    QTest::newRow("permissionDeniedForever")
        << int(LocationError::permissionDeniedForever) << "LocationError.permissionDeniedForever"
        << "Permissao de GPS negada permanentemente. Va em Configuracoes > Aplicativos > Veloma > "
           "Permissoes.";
    QTest::newRow("permissionDenied")
        << int(LocationError::permissionDenied) << "LocationError.permissionDenied"
        << "Permissao de GPS negada. Toque novamente e aceite a permissao.";
    QTest::newRow("timeout") << int(LocationError::timeout) << "LocationError.timeout"
                             << "GPS demorou demais. Verifique se esta ao ar livre e tente novamente.";
    QTest::newRow("unavailable") << int(LocationError::unavailable) << "LocationError.unavailable"
                                 << "GPS indisponivel neste dispositivo.";
}

void TstLocationService::messages()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(locationErrorText(LocationError(error)), text);
    QCOMPARE(locationErrorMessage(LocationError(error)), message);
}

void TstLocationService::config_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("locationSource");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("refused");
    // A file with none of the location or trips keys keeps the defaults: an empty source and a
    // tolerance of 20.
    QTest::newRow("absent keys keep the defaults")
        << QByteArray("[maps]\nwebMapsHost=maps.example\n") << QString() << 20.0 << false;
    QTest::newRow("an NMEA log and a tolerance")
        << QByteArray("[location]\nsource=nmea:logs/drive.nmea\n[trips]\nodometerTolerancePercent=35\n")
        << "nmea:logs/drive.nmea" << 35.0 << false;
    QTest::newRow("no facility, decimal tolerance")
        << QByteArray("[location]\nsource=none\n[trips]\nodometerTolerancePercent=12.5\n") << "none" << 12.5
        << false;
    QTest::newRow("zero tolerance") << QByteArray("[trips]\nodometerTolerancePercent=0\n") << QString() << 0.0
                                    << false;
    // Negative, non-numeric and empty tolerances fall back to 20 and log a warning naming the key.
    QTest::newRow("negative tolerance refused")
        << QByteArray("[trips]\nodometerTolerancePercent=-5\n") << QString() << 20.0 << true;
    QTest::newRow("not a number refused")
        << QByteArray("[trips]\nodometerTolerancePercent=muito\n") << QString() << 20.0 << true;
    QTest::newRow("empty tolerance refused")
        << QByteArray("[trips]\nodometerTolerancePercent=\n") << QString() << 20.0 << true;
}

void TstLocationService::config()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, locationSource);
    QFETCH(double, tolerance);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file sits directly in the temporary directory, so the expected settingsDir is that
    // directory.
    const QString path = dir.filePath(QStringLiteral("veloma.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    const AppConfig defaults = AppConfig::defaults();
    QVERIFY(defaults.locationSource.isEmpty());
    QCOMPARE(defaults.odometerTolerancePercent, 20.0);

    // Each refused row must emit a warning matching the key name. If none is emitted, QTest
    // reports the ignored message as missing and the row fails.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("odometerTolerancePercent")));
    const AppConfig config = AppConfig::fromFile(path);
    QCOMPARE(config.locationSource, locationSource);
    QCOMPARE(config.odometerTolerancePercent, tolerance);
    // Comparing through QDir accepts differences in path form, such as a trailing separator.
    QCOMPARE(QDir(config.settingsDir), QDir(dir.path()));
}

QTEST_MAIN(TstLocationService)
#include "tst_location_service.moc"
