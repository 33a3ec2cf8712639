/*
 * Tests QtLocationSource and the makeLocationSource factory using NMEA logs written into a
 * per-test temporary directory. Helpers build RMC and GGA sentences with valid checksums, with or
 * without a fix, for three nearby positions plus a far-off one that must never be delivered. Most
 * tests write a log, get a source from an "nmea:" setting resolved against that directory, then
 * either collect positionUpdated signals during the replay or await currentPosition under a time
 * limit. toFix is also checked directly on a QGeoPositionInfo. init runs before every test
 * function, so each gets an empty directory.
 */
#include "platform/qt_location_source.h"
#include "scripted_server.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

// Used to set an attribute whose value is meaningless, which toFix must treat as absent.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kKnot = 1852.0 / 3600.0; // metres per second

QByteArray sentence(const QByteArray& body)
{
    // The NMEA checksum is the XOR of every byte between '$' and '*'. It is written as two
    // uppercase hex digits, zero-padded, so a sum of 0x5 becomes "05".
    quint8 sum = 0;
    for (char c : body)
        sum ^= quint8(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Recommended minimum data: a fix with its date; speed (knots) and course may be empty.
QByteArray rmc(const QByteArray& time, const QByteArray& position, const QByteArray& knots,
               const QByteArray& course)
{
    // Status A marks the fix as valid; the date field is fixed and only the time of day varies.
    return sentence("GPRMC," + time + ",A," + position + ',' + knots + ',' + course + ",151226,,,A");
}

QByteArray gga(const QByteArray& time, const QByteArray& position)
{
    // Quality 1 marks a fix; the satellite count, dilution and altitude are fixed values.
    return sentence("GPGGA," + time + ',' + position + ",1,08,0.9,760.0,M,-5.0,M,,");
}

// The same without a fix: RMC status V, GGA quality 0 (receivers repeat a stale or rough position).
QByteArray rmcVoid(const QByteArray& time, const QByteArray& position)
{
    return sentence("GPRMC," + time + ",V," + position + ",0.0,0.0,151226,,,N");
}

QByteArray ggaVoid(const QByteArray& time, const QByteArray& position)
{
    return sentence("GPGGA," + time + ',' + position + ",0,00,99.9,760.0,M,-5.0,M,,");
}

// The position is in degrees and minutes: 23° + 33.03′/60 = 23.5505, and S makes it negative.
const QByteArray kStart = "2333.0300,S,04638.0000,W"; // -23.5505, -46.633333
const QByteArray kNext = "2333.0000,S,04637.9000,W";  // -23.55, -46.631667
const QByteArray kLast = "2332.9000,S,04637.8000,W";  // -23.548333, -46.63
const QByteArray kTunnel = "2300.0000,S,04600.0000,W"; // -23, -46: never a position of the drive

// Every expected timestamp falls on the same fixed UTC day; only the clock time changes.
QDateTime utc(int h, int m, int s)
{
    return QDateTime(QDate(2026, 12, 15), QTime(h, m, s), Qt::UTC);
}

} // namespace

class TstQtLocationSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void toFix_data();
    void toFix();
    void streamReplaysTheLog();
    void streamTakesOnlyFixes_data();
    void streamTakesOnlyFixes();
    void currentPosition();
    void noFixInTime();
    void sourceGoneWhileWaiting();
    void factory_data();
    void factory();

private:
    QString writeLog(const QString& name, const QByteArray& content);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstQtLocationSource::init()
{
    // Replacing the pointer deletes the previous test's directory, so no log leaks between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TstQtLocationSource::writeLog(const QString& name, const QByteArray& content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // Returns an empty path if the file cannot be created; the caller's later checks then fail.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The QFile closes when it goes out of scope at the return, so the content is on disk before a
    // source reads it.
    file.write(content);
    return path;
}

void TstQtLocationSource::toFix_data()
{
    // NaN: the attribute is set to NaN; absent columns: the attribute is not set.
    QTest::addColumn<QVariant>("accuracy");
    QTest::addColumn<QVariant>("heading");
    QTest::addColumn<QVariant>("speed");
    QTest::newRow("all given") << QVariant(4.5) << QVariant(270.0) << QVariant(12.0);
    QTest::newRow("none given") << QVariant() << QVariant() << QVariant();
    QTest::newRow("NaN is absent") << QVariant(kNaN) << QVariant(kNaN) << QVariant(kNaN);
    // A heading of 0.0 is a real value and must survive; only NaN and unset attributes map to
    // nullopt.
    QTest::newRow("mixed") << QVariant(kNaN) << QVariant(0.0) << QVariant();
}

void TstQtLocationSource::toFix()
{
    QFETCH(QVariant, accuracy);
    QFETCH(QVariant, heading);
    QFETCH(QVariant, speed);
    QGeoPositionInfo info(QGeoCoordinate(-23.5505, -46.6333), utc(12, 0, 0));
    auto set = [&info](QGeoPositionInfo::Attribute which, const QVariant& value) {
        // Only valid variants set the attribute, so a QVariant() row leaves it entirely unset.
        if (value.isValid())
            info.setAttribute(which, value.toDouble());
    };
    set(QGeoPositionInfo::HorizontalAccuracy, accuracy);
    set(QGeoPositionInfo::Direction, heading);
    set(QGeoPositionInfo::GroundSpeed, speed);

    const GeoFix fix = QtLocationSource::toFix(info);
    QCOMPARE(fix.latitude, -23.5505);
    QCOMPARE(fix.longitude, -46.6333);
    QCOMPARE(fix.timestamp, utc(12, 0, 0));
    // Both an unset attribute and NaN are expected to become nullopt.
    auto expected = [](const QVariant& v) {
        return v.isValid() && !qIsNaN(v.toDouble()) ? std::optional(v.toDouble()) : std::nullopt;
    };
    QVERIFY(fix.accuracyMetres == expected(accuracy));
    QVERIFY(fix.headingDegrees == expected(heading));
    QVERIFY(fix.speedMetresPerSecond == expected(speed));
}

void TstQtLocationSource::streamReplaysTheLog()
{
    const QString path = writeLog(QStringLiteral("drive.nmea"),
                                  rmc("120000.00", kStart, "10.0", "45.0") + gga("120000.00", kStart) +
                                      rmc("120001.00", kNext, "12.0", "90.0") + gga("120001.00", kNext) +
                                      rmc("120002.00", kLast, "", "") + gga("120002.00", kLast));
    const std::unique_ptr<LocationSource> source =
        makeLocationSource(QStringLiteral("nmea:drive.nmea"), m_dir->path());
    QVERIFY(source);
    QVERIFY(runTask(source->isServiceEnabled()));
    // A log source reports the service as enabled and permission as granted without asking anyone.
    QCOMPARE(runTask(source->checkPermission()), LocationPermission::granted);

    QList<GeoFix> fixes;
    connect(source.get(), &LocationSource::positionUpdated, this, [&](const GeoFix& f) { fixes << f; });
    // Captured before the replay starts. Every stamp must come after it, which shows fixes carry
    // arrival time rather than the log's clock.
    const QDateTime replayStarted = QDateTime::currentDateTime();
    QVERIFY(source->startUpdates());
    // The three fixes are one second apart in the log; the 20 s timeout only covers a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(fixes.size(), 3, 20000);

    const QList<QGeoCoordinate> route{{-23.5505, -46.633333}, {-23.55, -46.631667}, {-23.548333, -46.63}};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(std::abs(fixes[i].latitude - route[i].latitude()) < 1e-5, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(fixes[i].longitude - route[i].longitude()) < 1e-5, qPrintable(QString::number(i)));
        // A replay is timed as it arrives (the log's 12:00:0i stands for "now"), in order.
        QVERIFY(fixes[i].timestamp >= (i == 0 ? replayStarted : fixes[i - 1].timestamp));
        QVERIFY(fixes[i].timestamp <= QDateTime::currentDateTime());
    }
    QVERIFY(fixes[0].speedMetresPerSecond);
    // 10 knots × 1852/3600 ≈ 5.144 m/s, checked to within 1e-3.
    QVERIFY(std::abs(*fixes[0].speedMetresPerSecond - 10.0 * kKnot) < 1e-3);
    QVERIFY(fixes[0].headingDegrees == 45.0);
    QVERIFY(fixes[1].headingDegrees == 90.0);
    // Empty speed and course fields give no value at all, not zero.
    QVERIFY(!fixes[2].speedMetresPerSecond);
    QVERIFY(!fixes[2].headingDegrees);

    source->stopUpdates();
}

void TstQtLocationSource::streamTakesOnlyFixes_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QList<double>>("latitudes"); // of the positions delivered, in order

    // Fixes 0.2 s apart: valid, then without a fix (both sentences), valid again, and so on.
    QTest::newRow("valid, void, valid, void, valid")
        << QByteArray(rmc("120000.00", kStart, "10.0", "0.0") + gga("120000.00", kStart) +
                      rmcVoid("120000.20", kTunnel) + ggaVoid("120000.20", kTunnel) +
                      rmc("120000.40", kNext, "10.0", "0.0") + gga("120000.40", kNext) +
                      rmcVoid("120000.60", kTunnel) + ggaVoid("120000.60", kTunnel) +
                      rmc("120000.80", kLast, "10.0", "0.0") + gga("120000.80", kLast))
        << QList<double>{-23.5505, -23.55, -23.548333};
    QTest::newRow("a stretch without a fix between two fixes")
        << QByteArray(rmc("120000.00", kStart, "10.0", "0.0") + gga("120000.00", kStart) +
                      rmc("120000.20", kNext, "10.0", "0.0") + gga("120000.20", kNext) +
                      rmcVoid("120000.40", kTunnel) + ggaVoid("120000.40", kTunnel) +
                      rmcVoid("120000.60", kTunnel) + ggaVoid("120000.60", kTunnel) +
                      rmc("120000.80", kLast, "10.0", "0.0") + gga("120000.80", kLast))
        << QList<double>{-23.5505, -23.55, -23.548333};
    // Each sentence on its own: a fix reported by one sentence and denied by the other of the
    // same second is taken from the sentence that has it, never from the one without.
    QTest::newRow("RMC valid, GGA without a fix")
        << QByteArray(rmc("120000.00", kStart, "10.0", "0.0") + gga("120000.00", kStart) +
                      rmc("120000.20", kNext, "10.0", "0.0") + ggaVoid("120000.20", kTunnel) +
                      rmc("120000.40", kLast, "10.0", "0.0") + gga("120000.40", kLast))
        << QList<double>{-23.5505, -23.55, -23.548333};
}

void TstQtLocationSource::streamTakesOnlyFixes()
{
    QFETCH(QByteArray, log);
    QFETCH(QList<double>, latitudes);
    writeLog(QStringLiteral("tunnel.nmea"), log);
    const std::unique_ptr<LocationSource> source =
        makeLocationSource(QStringLiteral("nmea:tunnel.nmea"), m_dir->path());
    QVERIFY(source);
    QList<GeoFix> fixes;
    connect(source.get(), &LocationSource::positionUpdated, this, [&](const GeoFix& f) { fixes << f; });
    QVERIFY(source->startUpdates());
    // The last fix of the log is delivered last: once it is here, nothing else will come.
    QTRY_VERIFY_WITH_TIMEOUT(!fixes.isEmpty() && std::abs(fixes.constLast().latitude - latitudes.constLast()) < 1e-5,
                             20000);
    QList<double> got;
    for (const GeoFix& f : fixes) {
        // Every delivered fix must be flagged as a fix, including those built from one valid
        // sentence of a pair.
        QVERIFY(f.hasFix);
        // Rounding to six decimals makes the RMC and GGA copies of one fix compare equal and match
        // the expected list.
        got << std::round(f.latitude * 1e6) / 1e6;
    }
    // Consecutive repeats of one position (two sentences of the same fix) count once.
    got.erase(std::unique(got.begin(), got.end()), got.end());
    // After collapsing repeats, exactly the valid positions remain, in log order, with no far-off
    // one among them.
    QCOMPARE(got, latitudes);
    source->stopUpdates();
}

void TstQtLocationSource::currentPosition()
{
    // Every sentence holds the same position, so whichever fix answers the request, it is the
    // start point.
    writeLog(QStringLiteral("here.nmea"), rmc("093000.00", kStart, "0.0", "0.0") + gga("093000.00", kStart) +
                                              rmc("093001.00", kStart, "0.0", "0.0"));
    const std::unique_ptr<LocationSource> source =
        makeLocationSource(QStringLiteral("nmea:here.nmea"), m_dir->path());
    QVERIFY(source);
    const QDateTime asked = QDateTime::currentDateTime();
    const GeoFix fix = runTask(source->currentPosition(10s));
    QVERIFY(std::abs(fix.latitude + 23.5505) < 1e-5);
    QVERIFY(std::abs(fix.longitude + 46.633333) < 1e-5);
    // The fix is stamped when it arrives, within the request window, not with the log's clock
    // time.
    QVERIFY(fix.timestamp >= asked && fix.timestamp <= QDateTime::currentDateTime());
}

void TstQtLocationSource::noFixInTime()
{
    // A log without a single valid fix: the request ends in a timeout, never in a wait without end.
    writeLog(QStringLiteral("void.nmea"), sentence("GPRMC,093000.00,V,,,,,,,151226,,,N"));
    const std::unique_ptr<LocationSource> source =
        makeLocationSource(QStringLiteral("nmea:void.nmea"), m_dir->path());
    QVERIFY(source);
    // With only 300 ms allowed, the request must end in LocationTimeout.
    QVERIFY_THROWS_EXCEPTION(LocationTimeout, runTask(source->currentPosition(300ms)));
}

void TstQtLocationSource::sourceGoneWhileWaiting()
{
    writeLog(QStringLiteral("void.nmea"), sentence("GPRMC,093000.00,V,,,,,,,151226,,,N"));
    std::unique_ptr<LocationSource> source =
        makeLocationSource(QStringLiteral("nmea:void.nmea"), m_dir->path());
    QVERIFY(source);
    // The request starts before the source is destroyed, while it still has no fix.
    QCoro::Task<GeoFix> waiting = source->currentPosition(10s);
    source.reset();
    try {
        runTask(std::move(waiting));
        QFAIL("a fix from a destroyed source");
    } catch (const LocationTimeout&) {
        QFAIL("the request waited for its time limit");
    } catch (const std::runtime_error&) {
    }
}

void TstQtLocationSource::factory_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("warns");
    // "none" yields no source and no warning. Every other row without a source expects a warning.
    QTest::newRow("none") << "none" << false << false;
    QTest::newRow("a log beside the settings") << "nmea:drive.nmea" << true << false;
    QTest::newRow("a log by absolute path") << "nmea:ABS" << true << false;
    QTest::newRow("a missing log") << "nmea:missing.nmea" << false << true;
    QTest::newRow("a log without a name") << "nmea:" << false << true;
    QTest::newRow("an unknown setting") << "gps-please" << false << true;
}

void TstQtLocationSource::factory()
{
    QFETCH(QString, setting);
    QFETCH(bool, made);
    QFETCH(bool, warns);
    // This log backs both the relative-name row and the absolute-path row.
    const QString path = writeLog(QStringLiteral("drive.nmea"), rmc("120000.00", kStart, "", ""));
    // Turns the placeholder into the absolute path of the log just written.
    setting.replace(QStringLiteral("ABS"), path);
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    const std::unique_ptr<LocationSource> source = makeLocationSource(setting, m_dir->path());
    QCOMPARE(bool(source), made);
}

QTEST_MAIN(TstQtLocationSource)
#include "tst_qt_location_source.moc"
