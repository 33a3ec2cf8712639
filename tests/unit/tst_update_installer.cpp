/*
 * Exercises the update installer against local HTTP servers, checking each way an install call
 * resolves: a started setup program, a typed failure with its message, a cancel, or the installer
 * being destroyed mid-run. Each test builds a Harness, which wires the installer to a recording
 * process launcher, exit hook and URL opener, shortens its timings, and logs every step, progress,
 * speed and retry signal. The test then starts the install, waits for the awaited result to land
 * in outcome, and compares the logs with its data row, including how many requests the server saw.
 */
#include "data/update_installer.h"
#include "fake_update_platform.h"
#include "scripted_server.h"
#include "installer_fixtures.h"
#include "streaming_server.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using Kind = UpdateInstaller::FailureKind;
using Step = UpdateInstaller::Step;

// Registers StreamedAnswer with the meta-type system so QFETCH can carry lists of it as a data
// column.
Q_DECLARE_METATYPE(StreamedAnswer)

namespace {

// One installer with fakes and short periods; records everything it reports.
struct Harness
{
    // The facilities point at members of this harness, so the harness must outlive the installer;
    // every signal the installer emits is logged into a field below.
    explicit Harness(UpdateTimings timings = fastTimings())
    {
        UpdateFacilities f;
        f.network = &network;
        f.launcher = &launcher;
        f.exit = &exit;
        f.urlOpener = &opener;
        // The QTemporaryDir is removed with the harness, so each test gets its own empty work
        // folder.
        f.workFolder = work.path();
        installer = std::make_unique<UpdateInstaller>();
        installer->setFacilities(f);
        installer->setTimings(timings);
        // These connections use the installer itself as context, so they drop once it is destroyed
        // and the logs keep only what arrived before.
        UpdateInstaller* i = installer.get();
        QObject::connect(i, &UpdateInstaller::stepChanged, i, [this](Step step) { steps << step; });
        QObject::connect(i, &UpdateInstaller::progressChanged, i, [this](qint64 received, qint64 total) {
            this->received = received;
            // sawTotal sticks once any report carries a positive total, so a download whose size
            // is never known leaves it false.
            sawTotal = sawTotal || total > 0;
        });
        QObject::connect(i, &UpdateInstaller::speedMeasured, i, [this] { ++speeds; });
        QObject::connect(i, &UpdateInstaller::retrying, i, [this](int retryCount) { retries << retryCount; });
        QObject::connect(i, &UpdateInstaller::installerStarted, i, [this] { ++startedSignals; });
    }

    // Destroying the installer in the body runs before any member is destroyed; steps, retries and
    // the other logs are declared after installer and would otherwise die first, leaving the
    // lambdas writing into dead fields if it emitted while going away.
    ~Harness() { installer.reset(); }

    // Short periods make speed samples and retry waits happen within a test, while stallLimit
    // stays at five seconds so a deliberately slow stream is not taken for a stall; unreachable
    // lowers it.
    static UpdateTimings fastTimings()
    {
        UpdateTimings t;
        t.speedInterval = 20ms;
        t.retryWaitUnit = 5ms;
        t.exitDelay = 1ms;
        t.stallLimit = 5000ms;
        return t;
    }

    void start(UpdateInfo info)
    {
        // The continuation also uses the installer as context, so when a test destroys it mid-run
        // the callback never fires and outcome stays empty.
        QCoro::connect(installer->install(std::move(info)), installer.get(),
                       [this](std::optional<UpdateInstaller::Failure> failure) { outcome = std::move(failure); });
    }

    // Waits until the installation resolved.
    bool settle()
    {
        // qWaitFor keeps the event loop running, which the download, timers and servers all need,
        // for up to 20 seconds; false means the install never resolved.
        return QTest::qWaitFor([this] { return outcome.has_value(); }, 20000);
    }

    QTemporaryDir work;
    QNetworkAccessManager network;
    FakeProcessLauncher launcher;
    FakeApplicationExit exit;
    FakeUrlOpener opener;
    std::unique_ptr<UpdateInstaller> installer;
    // Outer optional: resolved yet; inner: the failure, nullopt once the installer was started.
    std::optional<std::optional<UpdateInstaller::Failure>> outcome;
    QList<Step> steps;
    QList<int> retries;
    // Holds only the latest received count, so after a full download it equals the body size.
    qint64 received = 0;
    bool sawTotal = false;
    int speeds = 0;
    int startedSignals = 0;
};

// Version strings are fixed; digest and size stay optional so rows can leave either out of the
// feed.
UpdateInfo infoFor(const QString& url, std::optional<QString> sha, std::optional<qint64> size)
{
    return UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), url, std::move(sha), size);
}

} // namespace

class TstUpdateInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installs_data();
    void installs();
    void failures_data();
    void failures();
    void unreachable_data();
    void unreachable();
    void cancelEndsTheDownload();
    void destroyedDuringDownload();
    void refusedSources_data();
    void refusedSources();
};

// Each row sets whether the response carries a length, whether the feed gives a size and in which
// case the digest is written, and expects whether a total is seen, the request count and the retry
// numbers; "503 then the installer" expects two requests and one retry signal numbered 1.
void TstUpdateInstaller::installs_data()
{
    QTest::addColumn<QList<StreamedAnswer>>("answers");
    QTest::addColumn<bool>("feedSize");
    QTest::addColumn<bool>("upperCaseDigest");
    QTest::addColumn<bool>("sizeKnown");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<int>>("retries");

    const QByteArray body = installerBytes();
    QTest::newRow("length known") << QList{streamed(body, true)} << false << false << true << 1 << QList<int>();
    QTest::newRow("no length, size from the feed")
        << QList{streamed(body, false)} << true << false << true << 1 << QList<int>();
    QTest::newRow("no length, no size") << QList{streamed(body, false)} << false << false << false << 1
                                        << QList<int>();
    QTest::newRow("digest in upper case") << QList{streamed(body, true)} << true << true << true << 1 << QList<int>();
    QTest::newRow("503 then the installer") << QList{status(503), streamed(body, true)} << true << false << true << 2
                                            << QList<int>{1};
}

void TstUpdateInstaller::installs()
{
    QFETCH(QList<StreamedAnswer>, answers);
    QFETCH(bool, feedSize);
    QFETCH(bool, upperCaseDigest);
    QFETCH(bool, sizeKnown);
    QFETCH(int, requests);
    QFETCH(QList<int>, retries);

    const QByteArray body = installerBytes();
    StreamingServer server;
    server.on(QStringLiteral("/Veloma_Setup.exe"), answers);
    // The upper-case row shows the digest comparison does not depend on the case of the hex
    // digits.
    const QString digest = upperCaseDigest ? digestOf(body).toUpper() : digestOf(body);
    Harness h;
    h.start(infoFor(server.url(QStringLiteral("/Veloma_Setup.exe")), digest,
                    feedSize ? std::optional<qint64>(body.size()) : std::nullopt));
    QVERIFY(h.settle());

    // An outcome holding no failure means the installer was started.
    QVERIFY(!h.outcome->has_value());
    QCOMPARE(h.launcher.started.size(), 1);
    const auto& start = h.launcher.started.first();
    // The setup program must be started with exactly these four switches, in this order.
    QCOMPARE(start.arguments, (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                           QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS")}));
    QCOMPARE(QFileInfo(start.program).fileName(), QStringLiteral("Veloma_Setup.exe"));
    QCOMPARE(start.program, h.installer->installerPath());
    QCOMPARE(start.content, body); // the file started is the file that was verified
    // The installer waits in a folder only this user can write, inside the work folder.
    const QFileInfo folder(QFileInfo(start.program).absolutePath());
    // The setup's folder must sit directly inside the work folder, one level below it.
    QCOMPARE(folder.absolutePath(), QFileInfo(h.work.path()).absoluteFilePath());
    // Masking out everything but group write, other write and other read must leave an empty set.
    QCOMPARE(folder.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(h.startedSignals, 1);
    // A successful install ends the application once, with exit code 0.
    QCOMPARE(h.exit.codes, QList<int>{0});
    QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), requests);
    QCOMPARE(h.retries, retries);

    // Only the last three steps are compared because a retried run logs extra steps first; with
    // "503 then the installer" downloading appears twice.
    QCOMPARE(h.steps.mid(h.steps.size() - 3), (QList<Step>{Step::downloading, Step::verifying, Step::installing}));
    QCOMPARE(h.steps.count(Step::downloading), requests); // each attempt starts from nothing
    QCOMPARE(h.received, qint64(body.size()));
    // The "no length, size from the feed" row still sees a total, so the feed's size stands in
    // when the response gives none.
    QCOMPARE(h.sawTotal, sizeKnown);
    QVERIFY(h.speeds > 0); // the speed is measured whether or not the size is known
}

void TstUpdateInstaller::failures_data()
{
    QTest::addColumn<QList<StreamedAnswer>>("answers");
    QTest::addColumn<qlonglong>("feedSize"); // -1: none
    QTest::addColumn<QString>("digest");     // "body": the right one
    QTest::addColumn<bool>("launcherWorks");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<int>>("retries");
    QTest::addColumn<int>("starts");

    const QByteArray body = installerBytes();
    const QString integrity = QStringLiteral("A verificacao de integridade falhou. O arquivo pode estar corrompido.");
    // An install makes three attempts, with retry signals numbered 1 and 2 between them, so rows
    // that fail every time expect three requests.
    const QList<int> retried{1, 2};
    // The feed announces one byte more than the server actually sends.
    QTest::newRow("size mismatch") << QList{streamed(body, true, 0)} << qlonglong(body.size() + 1) << "body" << true
                                   << Kind::file << "Tamanho do arquivo nao confere com o esperado." << 1 << QList<int>()
                                   << 0;
    // Sixty-four 'a' characters form a well-formed hex digest that does not match the body.
    QTest::newRow("digest mismatch") << QList{streamed(body, true, 0)} << -1LL << QString(64, QLatin1Char('a')) << true
                                     << Kind::file << integrity << 1 << QList<int>() << 0;
    QTest::newRow("digest not hexadecimal") << QList{streamed(body, true, 0)} << -1LL << "xyz" << true << Kind::file
                                            << integrity << 1 << QList<int>() << 0;
    // An empty digest column leaves the feed without a digest, and the installer reports the same
    // integrity failure as for a wrong one.
    QTest::newRow("no digest in the feed") << QList{streamed(body, true, 0)} << -1LL << QString() << true << Kind::file
                                           << integrity << 1 << QList<int>() << 0;
    // A single answer in the list serves every request, so all three attempts get the 503.
    QTest::newRow("503 on every attempt") << QList{status(503)} << -1LL << "body" << true << Kind::server
                                          << "Servidor retornou 503" << 3 << retried << 0;
    // A 404 is retried just like a 503.
    QTest::newRow("404 on every attempt") << QList{status(404)} << -1LL << "body" << true << Kind::server
                                          << "Servidor retornou 404" << 3 << retried << 0;
    // The launcher is tried exactly once, but a failed launch neither announces a start nor ends
    // the application.
    QTest::newRow("installer does not start") << QList{streamed(body, true, 0)} << -1LL << "body" << false
                                              << Kind::file << "Nao foi possivel iniciar o instalador." << 1
                                              << QList<int>() << 1;
}

void TstUpdateInstaller::failures()
{
    QFETCH(QList<StreamedAnswer>, answers);
    QFETCH(qlonglong, feedSize);
    QFETCH(QString, digest);
    QFETCH(bool, launcherWorks);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    QFETCH(int, requests);
    QFETCH(QList<int>, retries);
    QFETCH(int, starts);

    const QByteArray body = installerBytes();
    StreamingServer server;
    server.on(QStringLiteral("/Veloma_Setup.exe"), answers);
    std::optional<QString> sha;
    // The "body" marker becomes the real digest; an empty column leaves sha unset.
    if (digest == QLatin1String("body"))
        sha = digestOf(body);
    else if (!digest.isEmpty())
        sha = digest;
    Harness h;
    // With succeed false the launcher refuses to start the program.
    h.launcher.succeed = launcherWorks;
    h.start(infoFor(server.url(QStringLiteral("/Veloma_Setup.exe")), sha,
                    feedSize < 0 ? std::nullopt : std::optional<qint64>(feedSize)));
    QVERIFY(h.settle());

    QVERIFY(h.outcome->has_value());
    // The outer optional says the install resolved, the inner one holds the failure.
    const UpdateInstaller::Failure failure = **h.outcome;
    QCOMPARE(failure.kind, kind);
    QCOMPARE(failure.message, message);
    QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), requests);
    QCOMPARE(h.retries, retries);
    QCOMPARE(h.launcher.started.size(), starts);
    // No failure row may announce a start or end the application.
    QCOMPARE(h.startedSignals, 0);
    QVERIFY(h.exit.codes.isEmpty());
}

void TstUpdateInstaller::unreachable_data()
{
    QTest::addColumn<bool>("silent"); // false: nobody listens; true: the server never answers
    QTest::addColumn<Kind>("kind");
    QTest::newRow("no connection") << false << Kind::network;
    QTest::newRow("nothing arrives") << true << Kind::timeout;
}

void TstUpdateInstaller::unreachable()
{
    QFETCH(bool, silent);
    QFETCH(Kind, kind);

    // The server holds its answer for a minute, far past the 100 ms stall limit set below, so
    // "nothing arrives" ends in a timeout; for "no connection" it is closed before the request.
    ScriptedServer server;
    server.on("GET", QStringLiteral("/Veloma_Setup.exe"), ScriptedAnswer::json(200, "{}").withDelay(60s));
    QString url = server.baseUrl() + QStringLiteral("/Veloma_Setup.exe");
    if (!silent)
        server.close();
    UpdateTimings timings = Harness::fastTimings();
    timings.stallLimit = 100ms;
    Harness h(timings);
    // The digest and size are never reached, since the download fails first.
    h.start(infoFor(url, QString(64, QLatin1Char('a')), 10));
    QVERIFY(h.settle());
    QVERIFY(h.outcome->has_value());
    QCOMPARE((*h.outcome)->kind, kind);
    // Both failure kinds are retried like server errors: signals 1 and 2 over three attempts.
    QCOMPARE(h.retries, (QList<int>{1, 2}));
    // A closed server records no requests, so the count is only checked in the silent row.
    if (silent)
        QCOMPARE(server.count("GET", QStringLiteral("/Veloma_Setup.exe")), 3);
    QVERIFY(h.launcher.started.isEmpty());
}

void TstUpdateInstaller::cancelEndsTheDownload()
{
    StreamingServer server;
    const QByteArray body = installerBytes();
    StreamedAnswer slow = streamed(body, true, 4096);
    // The 30 ms delay between chunks keeps the download running long enough to cancel it mid-way.
    slow.chunkDelay = 30ms;
    server.on(QStringLiteral("/Veloma_Setup.exe"), {slow});
    Harness h;
    h.start(infoFor(server.url(QStringLiteral("/Veloma_Setup.exe")), digestOf(body), body.size()));
    // Waiting for the first bytes makes the cancel land inside the download rather than before it.
    QVERIFY(QTest::qWaitFor([&] { return h.received > 0; }, 10000));
    h.installer->cancel();
    // A cancelled installation resolves at once, as an unexpected end.
    QVERIFY(h.outcome && h.outcome->has_value());
    // Read without running the event loop, so the resolution happened inside cancel itself.
    QCOMPARE((*h.outcome)->kind, Kind::other);
    // The speed count is taken now; the 200 ms wait, ten speed intervals long, must add none,
    // showing the speed timer stopped.
    const int speeds = h.speeds;
    QTest::qWait(200);
    QCOMPARE(h.speeds, speeds);
    QVERIFY(h.launcher.started.isEmpty());
    QVERIFY(h.exit.codes.isEmpty());
    // One request and a partial byte count show the download was cut short rather than completed.
    QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), 1);
    QVERIFY(h.received < body.size());
}

void TstUpdateInstaller::destroyedDuringDownload()
{
    // The installer goes away in the middle of a download and of a retry wait: nothing runs on it afterwards.
    StreamingServer server;
    const QByteArray body = installerBytes();
    StreamedAnswer slow = streamed(body, true, 4096);
    slow.chunkDelay = 30ms;
    server.on(QStringLiteral("/Veloma_Setup.exe"), {slow});
    UpdateTimings timings = Harness::fastTimings();
    // A 100 ms retry unit keeps the wait after the first 503 running while the installer is
    // destroyed.
    timings.retryWaitUnit = 100ms;
    {
        Harness h(timings);
        h.start(infoFor(server.url(QStringLiteral("/Veloma_Setup.exe")), digestOf(body), body.size()));
        QVERIFY(QTest::qWaitFor([&] { return h.received > 0; }, 10000));
        // Destroyed mid-download; 100 ms later nothing must have been launched.
        h.installer.reset();
        QTest::qWait(100);
        QVERIFY(h.launcher.started.isEmpty());
    }
    {
        // The second block replaces the answers with a single 503 so the install enters a retry
        // wait.
        server.on(QStringLiteral("/Veloma_Setup.exe"), {status(503)});
        // Taken first because the request from the first block is already counted.
        const int before = server.count(QStringLiteral("/Veloma_Setup.exe"));
        Harness h(timings);
        h.start(infoFor(server.url(QStringLiteral("/Veloma_Setup.exe")), digestOf(body), body.size()));
        // A single retry signal means the first attempt failed and the wait began.
        QVERIFY(QTest::qWaitFor([&] { return h.retries == QList<int>{1}; }, 10000));
        h.installer.reset();
        QTest::qWait(300);
        QVERIFY(h.launcher.started.isEmpty());
        QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), before + 1); // no attempt after the wait
    }
}

void TstUpdateInstaller::refusedSources_data()
{
    QTest::addColumn<QString>("source");   // "file": a local file; "http": plain http to another host; "refused"
    QTest::addColumn<QString>("message");
    QTest::newRow("local file") << "file" << UpdateService::kInsecureDownload;
    QTest::newRow("plain http to another host") << "http" << UpdateService::kInsecureDownload;
    QTest::newRow("feed not signed by the publisher") << "refused" << UpdateService::kUnsignedFeed;
}

void TstUpdateInstaller::refusedSources()
{
    // Only an https address (plain http to this machine only) of a believed feed is an installer
    // source, even with the right digest; nothing is fetched, retried or opened in the browser.
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QByteArray body = installerBytes();
    // The right bytes go into a real file, so the local-file row is refused for its source, not
    // its content.
    const QString path = dir.filePath(QStringLiteral("Veloma_Setup.exe"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    ScriptedServer server;
    server.on("GET", QStringLiteral("/Veloma_Setup.exe"), ScriptedAnswer::text(200, body));
    // The local-file address is the default; the other rows replace it.
    UpdateInfo info = infoFor(QUrl::fromLocalFile(path).toString(), digestOf(body), body.size());
    if (source == QLatin1String("http"))
        info = infoFor(QStringLiteral("http://downloads.example/Veloma_Setup.exe"), digestOf(body), body.size());
    else if (source == QLatin1String("refused"))
        info = infoFor(server.baseUrl() + QStringLiteral("/Veloma_Setup.exe"), digestOf(body), body.size())
                   .refusedBecause(UpdateService::kUnsignedFeed);
    Harness h;
    h.start(info);
    QVERIFY(h.settle());
    QVERIFY(h.outcome->has_value());
    QCOMPARE((*h.outcome)->kind, Kind::file);
    QCOMPARE((*h.outcome)->message, message);
    QVERIFY(h.launcher.started.isEmpty());
    QVERIFY(h.retries.isEmpty());
    // In the "refused" row the server would have served the right bytes, so zero requests shows
    // the refusal comes before any fetch.
    QCOMPARE(server.requests().size(), 0);
    // The refused info also opens no browser: openDownloadSite returns false and the opener
    // records nothing.
    QVERIFY(!h.installer->openDownloadSite(info));
    QVERIFY(h.opener.opened.isEmpty());
}

// Generates the main function that runs each private slot as a test.
QTEST_MAIN(TstUpdateInstaller)
#include "tst_update_installer.moc"
