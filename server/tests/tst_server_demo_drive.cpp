/*
 * The NMEA writer is checked three ways: nmeaSentence against known sentences, nmeaLog of
 * demoDrive against the committed log file, and the server executable's --write-nmea output
 * against that same file. The committed log is then parsed back: its lines must alternate RMC and
 * GGA with correct checksums, and its RMC fixes, converted to degrees and km/h, must be one second
 * apart, move 5 to 20 m per step, stay between 20 and 50 km/h and pass the Gazetteer's demo stops
 * in order. Place coordinates are wrapped as fixes so one distance helper serves both comparisons.
 */
#include "gazetteer.h"
#include "nmea_drive.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veloma::server;

// The demo drive's NMEA log: the committed file is what the server writes, every sentence checks
// out, and the fixes make a believable city drive through the demo municipality's places.
class TstServerDemoDrive : public QObject
{
    Q_OBJECT

private:
    // Time and date stay as the raw field text; only position and speed are converted to numbers.
    struct LoggedFix
    {
        QByteArray time;
        QByteArray date;
        double latitude = 0;
        double longitude = 0;
        double speedKmh = 0;
    };

    // The path is fixed at build time through VELOMA_SOURCE_DIR, so the file read is the one in
    // the source tree.
    static QString committedPath() { return QStringLiteral(VELOMA_SOURCE_DIR "/config/demo-drive.nmea"); }

    // A file that cannot be opened gives an empty log, which the non-empty and size checks then
    // fail on.
    static QByteArray committed()
    {
        QFile file(committedPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // ddmm.mmmmm / dddmm.mmmmm and a hemisphere letter, as degrees.
    static double degrees(const QByteArray& value, const QByteArray& hemisphere, int degreeDigits)
    {
        // The first degreeDigits characters are whole degrees, the rest minutes: "4807.038" with 2
        // digits gives 48 + 7.038/60, about 48.1173; S and W turn it negative.
        const double d = value.left(degreeDigits).toDouble() + value.mid(degreeDigits).toDouble() / 60;
        return hemisphere == "S" || hemisphere == "W" ? -d : d;
    }

    // The log's fixes, read from its $GPRMC sentences (the ones that carry speed and date).
    static std::vector<LoggedFix> rmcFixes(const QByteArray& log)
    {
        std::vector<LoggedFix> out;
        for (const QByteArray& line : log.split('\n')) {
            if (!line.startsWith("$GPRMC"))
                continue;
            // Cutting at '*' first keeps the checksum out of the last field; value() gives an
            // empty field, read as 0, where a sentence is short.
            const QList<QByteArray> f = line.left(line.indexOf('*')).split(',');
            LoggedFix fix;
            fix.time = f.value(1);
            fix.latitude = degrees(f.value(3), f.value(4), 2);
            fix.longitude = degrees(f.value(5), f.value(6), 3);
            // Field 7 is knots; 1.852 converts to km/h, so 10 knots reads as 18.52 km/h.
            fix.speedKmh = f.value(7).toDouble() * 1.852;
            fix.date = f.value(9);
            out.push_back(fix);
        }
        return out;
    }

    static QTime clock(const LoggedFix& fix)
    {
        // Only the first six characters are read, so "080000.00" becomes 08:00:00 and the fraction
        // is dropped.
        return QTime::fromString(QString::fromLatin1(fix.time.left(6)), QStringLiteral("HHmmss"));
    }

    // Only the coordinates are filled, enough for metres to compare a fix with a place.
    static LoggedFix placeFix(const Place& place)
    {
        LoggedFix at;
        at.latitude = place.latitude;
        at.longitude = place.longitude;
        return at;
    }

    static double metres(const LoggedFix& a, const LoggedFix& b)
    {
        // The Gazetteer's haversine distance in km, scaled to metres.
        return Gazetteer::haversineKm(a.latitude, a.longitude, b.latitude, b.longitude) * 1000;
    }

private Q_SLOTS:
    void checksumIsTheXorOfTheBody_data()
    {
        QTest::addColumn<QByteArray>("sentence");
        // Receivers' sentences as commonly published, with their checksums.
        QTest::newRow("fix data") << QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
        QTest::newRow("recommended minimum")
            << QByteArray("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
        QTest::newRow("checksum below 0x10") << QByteArray("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D");
    }
    void checksumIsTheXorOfTheBody()
    {
        QFETCH(QByteArray, sentence);
        // The body is what lies between '$' and '*'; the expected sentence has no line ending, so
        // nmeaSentence must add none.
        const QByteArray body = sentence.mid(1, sentence.indexOf('*') - 1);
        QCOMPARE(nmeaSentence(body), sentence);
    }

    void committedLogIsWhatTheServerWrites()
    {
        const QByteArray log = committed();
        QVERIFY2(!log.isEmpty(), qPrintable(committedPath()));
        // The in-process log built from the demo gazetteer must equal the committed file byte for
        // byte.
        QCOMPARE(nmeaLog(demoDrive(Gazetteer::demo())), log);

        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("drive.nmea"));
        QProcess proc;
        // VELOMA_SERVER_EXE is a build-time path; the run has up to 60 seconds to finish and must
        // exit with 0.
        proc.start(QStringLiteral(VELOMA_SERVER_EXE), {QStringLiteral("--write-nmea"), out});
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 0);
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY2(written.readAll() == log, "veloma-server --write-nmea differs from config/demo-drive.nmea");
    }

    void everySentenceChecksOut()
    {
        const QByteArray log = committed();
        // Splitting on '\n' leaves each sentence's '\r', which the pattern below requires at the
        // end.
        QList<QByteArray> lines = log.split('\n');
        QVERIFY(lines.last().isEmpty());   // the last sentence ends its line too
        lines.removeLast();
        QVERIFY(lines.size() > 2);
        // An even count is needed because sentences come in RMC and GGA pairs.
        QCOMPARE(lines.size() % 2, 0);
        // Group 1 is the body the checksum covers, group 2 the sentence type, group 3 the time
        // field, group 4 the two uppercase hex digits.
        static const QRegularExpression shape(QStringLiteral("^\\$(GP(RMC|GGA),([0-9.]+),[^*]*)\\*([0-9A-F]{2})\r$"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = shape.match(QString::fromLatin1(lines[i]));
            QVERIFY2(m.hasMatch(), lines[i].constData());
            quint8 sum = 0;
            for (const char c : m.captured(1).toLatin1())
                sum ^= quint8(c);
            QVERIFY2(sum == m.captured(4).toUInt(nullptr, 16), lines[i].constData());
            // Each second: the minimum record first, then the fix data of the same moment.
            QCOMPARE(m.captured(2), i % 2 == 0 ? QStringLiteral("RMC") : QStringLiteral("GGA"));
            // The GGA sentence must carry the same time text as the RMC before it; each RMC's
            // status field must be "A".
            if (i % 2 == 1)
                QCOMPARE(m.captured(3), QString::fromLatin1(lines[i - 1].split(',').value(1)));
            else
                QCOMPARE(lines[i].split(',').value(2), QByteArray("A"));
        }
    }

    void fixesMakeACityDriveThroughThePlaces()
    {
        const std::vector<LoggedFix> fixes = rmcFixes(committed());
        QVERIFY(fixes.size() > 1);
        // The first fix's time and date are pinned to exact text.
        QCOMPARE(fixes.front().time, QByteArray("080000.00"));
        QCOMPARE(fixes.front().date, QByteArray("050126"));
        // One RMC per second, so 541 fixes would span 540 seconds, 9 minutes.
        const double minutes = double(fixes.size() - 1) / 60;
        QVERIFY2(minutes >= 8 && minutes <= 10, qPrintable(QString::number(minutes)));
        for (size_t i = 1; i < fixes.size(); ++i) {
            const double step = metres(fixes[i - 1], fixes[i]);
            // At one second apart, 5 to 20 m a step is 18 to 72 km/h of actual movement.
            QVERIFY2(step >= 5 && step <= 20, qPrintable(QStringLiteral("fix %1: %2 m").arg(i).arg(step)));
            QCOMPARE(clock(fixes[i - 1]).secsTo(clock(fixes[i])), 1);
        }
        // Starting at 1000 lets the first real speed replace it.
        double slowest = 1000;
        double fastest = 0;
        for (const LoggedFix& fix : fixes) {
            slowest = std::min(slowest, fix.speedKmh);
            fastest = std::max(fastest, fix.speedKmh);
        }
        QVERIFY2(slowest >= 20 && fastest <= 50, qPrintable(QStringLiteral("%1..%2 km/h").arg(slowest).arg(fastest)));
        QVERIFY(fastest - slowest >= 10);   // it slows down somewhere

        // Starts at the first place, ends at the last, and passes by every one in order.
        const Gazetteer places = Gazetteer::demo();
        size_t from = 0;
        const QStringList stops = demoDriveStops();
        QVERIFY(stops.size() >= 3);
        for (const QString& name : stops) {
            const Place* place = places.find(name);
            QVERIFY2(place, qPrintable(name));
            const LoggedFix at = placeFix(*place);
            // Each stop is searched from the fix where the previous one matched, so the stops must
            // be reached in list order; two stops may match the same fix.
            size_t k = from;
            while (k < fixes.size() && metres(fixes[k], at) > 15)
                ++k;
            QVERIFY2(k < fixes.size(), qPrintable(name));
            from = k;
        }
        // find is not null-checked here because the loop above already required every stop to
        // exist.
        QVERIFY(metres(fixes.front(), placeFix(*places.find(stops.front()))) <= 15);
        QVERIFY(metres(fixes.back(), placeFix(*places.find(stops.back()))) <= 15);
    }
};

QTEST_GUILESS_MAIN(TstServerDemoDrive)
#include "tst_server_demo_drive.moc"
