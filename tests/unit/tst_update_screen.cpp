/*
 * Tests UpdateScreenState, the model behind the update page, which drives an installer and turns
 * its run into a phase, progress bar, percent, amount, speed, attempt line and error text. Its
 * Harness gives the page the same recording launcher, exit hook and URL opener as the installer
 * tests plus an UpdateInfo, and stores a snapshot on every changed signal, so tests check what the
 * page showed over time, not only at the end. Other tests call showPreview and the static
 * formatters directly to pin exact text and rounding, and the last builds the page from QML to
 * check that the info travels from a signal argument into the state.
 */
#include "fake_update_platform.h"
#include "features/update/update_screen_state.h"
#include "installer_fixtures.h"
#include "streaming_server.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using Phase = UpdateScreenState::Phase;

// Registers StreamedAnswer so lists of it can be QTest data columns.
Q_DECLARE_METATYPE(StreamedAnswer)

namespace {

// What the page showed at each change.
struct Seen
{
    // One snapshot per changed signal: the phase, whether a total was known, and the attempt and
    // speed lines.
    Phase phase;
    bool hasTotal;
    QString attempt;
    QString speed;
};

// One update page with fakes and short periods; records every change it shows.
struct Harness
{
    // The info is set before the connection, so any change it causes is not recorded in seen.
    explicit Harness(UpdateInfo info, UpdateTimings timings = fastTimings())
    {
        UpdateFacilities f;
        f.network = &network;
        f.launcher = &launcher;
        f.exit = &exit;
        f.urlOpener = &opener;
        f.workFolder = work.path();
        state = std::make_unique<UpdateScreenState>();
        state->setFacilities(f);
        state->setTimings(timings);
        state->setUpdateInfo(info);
        QObject::connect(state.get(), &UpdateScreenState::changed, state.get(), [this] {
            // Each change appends the whole visible state, so later changes never overwrite
            // earlier ones.
            seen.append({state->phase(), state->hasTotal(), state->attemptText(), state->speedText()});
        });
    }

    // Resetting in the body destroys the state while seen, declared after it, is still alive for
    // the lambda above.
    ~Harness() { state.reset(); }

    // Same short periods as the installer tests, with the same five-second stall limit so slow
    // streams are not taken for stalls.
    static UpdateTimings fastTimings()
    {
        UpdateTimings t;
        t.speedInterval = 20ms;
        t.retryWaitUnit = 5ms;
        t.exitDelay = 1ms;
        t.stallLimit = 5000ms;
        return t;
    }

    // Waits until the update either ended the application or stopped on the error view.
    bool settle()
    {
        // A successful run ends in an exit code and a failed one rests on the Error phase; a stop
        // reaches neither, so stop tests wait in other ways.
        return QTest::qWaitFor([this] { return !exit.codes.isEmpty() || state->phase() == Phase::Error; }, 20000);
    }

    // Collapses runs of the same phase, so many progress changes during one download give a single
    // Downloading; a phase revisited after another appears again.
    QList<Phase> phases() const
    {
        QList<Phase> out;
        for (const Seen& s : seen)
            if (out.isEmpty() || out.last() != s.phase)
                out << s.phase;
        return out;
    }

    // Keeps the distinct non-empty attempt lines in first-seen order, however many changes
    // repeated them.
    QStringList attempts() const
    {
        QStringList out;
        for (const Seen& s : seen)
            if (!s.attempt.isEmpty() && !out.contains(s.attempt))
                out << s.attempt;
        return out;
    }

    QTemporaryDir work;
    QNetworkAccessManager network;
    FakeProcessLauncher launcher;
    FakeApplicationExit exit;
    FakeUrlOpener opener;
    std::unique_ptr<UpdateScreenState> state;
    QList<Seen> seen;
};

} // namespace

class TstUpdateScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheInstaller_data();
    void followsTheInstaller();
    void tryAgainStartsFresh();
    void stopShowsNoError();
    void closingDuringDownload();
    void progressView_data();
    void progressView();
    void formatBytes_data();
    void formatBytes();
    void formatSpeed_data();
    void formatSpeed();
    void formatError_data();
    void formatError();
    void openSite_data();
    void openSite();
    void refusedUpdateShowsWhy_data();
    void refusedUpdateShowsWhy();
    void infoFromQml();
};

void TstUpdateScreen::followsTheInstaller_data()
{
    QTest::addColumn<QList<StreamedAnswer>>("answers");
    QTest::addColumn<bool>("rightDigest");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QString>("error"); // empty: the installer starts

    const QByteArray body = installerBytes();
    // The first attempt shows no line; the second and third show "2 de 3" and "3 de 3".
    const QStringList retried{QStringLiteral("Tentativa 2 de 3"), QStringLiteral("Tentativa 3 de 3")};
    // Every row leaves the feed size out, so whether the bar shows depends only on the response
    // carrying a length.
    QTest::newRow("installs") << QList{streamed(body, true)} << true << true << QStringList() << QString();
    QTest::newRow("installs, size unknown") << QList{streamed(body, false)} << true << false << QStringList()
                                            << QString();
    QTest::newRow("503 then the installer") << QList{status(503), streamed(body, true)} << true << true
                                            << QStringList{QStringLiteral("Tentativa 2 de 3")} << QString();
    // No bar is shown because no body ever arrives.
    QTest::newRow("503 on every attempt") << QList{status(503)} << true << false << retried
                                          << "Erro no servidor: Servidor retornou 503";
    // The bar is shown because the whole file downloads with a known length before verification
    // fails.
    QTest::newRow("digest mismatch")
        << QList{streamed(body, true)} << false << true << QStringList()
        << "A verificacao de integridade falhou. O arquivo pode estar corrompido.";
}

void TstUpdateScreen::followsTheInstaller()
{
    QFETCH(QList<StreamedAnswer>, answers);
    QFETCH(bool, rightDigest);
    QFETCH(bool, barShown);
    QFETCH(QStringList, attempts);
    QFETCH(QString, error);

    const QByteArray body = installerBytes();
    StreamingServer server;
    server.on(QStringLiteral("/Veloma_Setup.exe"), answers);
    Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), server.url(QStringLiteral("/Veloma_Setup.exe")),
                         rightDigest ? digestOf(body) : QString(64, QLatin1Char('a')), std::nullopt));
    // Before startUpdate the page sits in Checking.
    QCOMPARE(h.state->phase(), Phase::Checking);
    h.state->startUpdate();
    // The page turns busy at once, before the event loop runs.
    QVERIFY(h.state->busy());
    QVERIFY(h.settle());

    QCOMPARE(h.state->errorText(), error);
    QCOMPARE(h.attempts(), attempts);
    bool sawBar = false;
    bool sawSpeed = false;
    // Only Downloading snapshots count toward the bar and the speed line.
    for (const Seen& s : h.seen) {
        if (s.phase != Phase::Downloading)
            continue;
        sawBar = sawBar || s.hasTotal;
        sawSpeed = sawSpeed || !s.speed.isEmpty();
    }
    QCOMPARE(sawBar, barShown);
    const QList<Phase> phases = h.phases();
    if (error.isEmpty()) {
        QCOMPARE(phases.mid(phases.size() - 3), (QList<Phase>{Phase::Downloading, Phase::Verifying, Phase::Installing}));
        QVERIFY(sawSpeed);
        QCOMPARE(h.exit.codes, QList<int>{0});
        // Busy stays true after a successful install, while the application is ending.
        QVERIFY(h.state->busy());
    } else {
        QCOMPARE(phases.last(), Phase::Error);
        QVERIFY(h.exit.codes.isEmpty());
        // An error clears busy, so the page can offer to try again.
        QVERIFY(!h.state->busy());
    }
}

void TstUpdateScreen::tryAgainStartsFresh()
{
    StreamingServer server;
    const QByteArray body = installerBytes();
    // Answers are used in order: the three 503s exhaust the first run and the fourth serves the
    // fresh run.
    server.on(QStringLiteral("/Veloma_Setup.exe"), {status(503), status(503), status(503), streamed(body, true, 0)});
    Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), server.url(QStringLiteral("/Veloma_Setup.exe")),
                         digestOf(body), body.size()));
    h.state->startUpdate();
    QVERIFY(h.settle());
    QCOMPARE(h.state->phase(), Phase::Error);
    // Three failed attempts leave the retry count at 2.
    QCOMPARE(h.state->retryCount(), 2);

    // "Tentar Novamente": the count starts again at 0 and the first attempt succeeds.
    h.seen.clear();
    h.state->startUpdate();
    // startUpdate resets the count and error text synchronously, checked before any event loop
    // runs.
    QCOMPARE(h.state->retryCount(), 0);
    QCOMPARE(h.state->errorText(), QString());
    QVERIFY(h.settle());
    QCOMPARE(h.exit.codes, QList<int>{0});
    // Three requests from the failed run plus one from the fresh run.
    QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), 4);
    QCOMPARE(h.attempts(), QStringList());
}

void TstUpdateScreen::stopShowsNoError()
{
    StreamingServer server;
    const QByteArray body = installerBytes();
    StreamedAnswer slow = streamed(body, true, 4096);
    slow.chunkDelay = 30ms;
    server.on(QStringLiteral("/Veloma_Setup.exe"), {slow});
    Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), server.url(QStringLiteral("/Veloma_Setup.exe")),
                         digestOf(body), body.size()));
    h.state->startUpdate();
    QVERIFY(QTest::qWaitFor([&] { return h.state->bytesReceived() > 0; }, 10000));
    // Stop clears busy at once.
    h.state->stop();
    QVERIFY(!h.state->busy());
    QTest::qWait(200);
    // The page stays on Downloading with no error text, so a stop is never shown as a failure.
    QCOMPARE(h.state->phase(), Phase::Downloading);
    QCOMPARE(h.state->errorText(), QString());
    QVERIFY(h.state->bytesReceived() < body.size());
    QVERIFY(h.launcher.started.isEmpty());
    QVERIFY(h.exit.codes.isEmpty());
}

void TstUpdateScreen::closingDuringDownload()
{
    // The page (and its installer) goes away in the middle of a download and of a retry wait: nothing
    // runs on it afterwards.
    StreamingServer server;
    const QByteArray body = installerBytes();
    StreamedAnswer slow = streamed(body, true, 4096);
    slow.chunkDelay = 30ms;
    server.on(QStringLiteral("/Veloma_Setup.exe"), {slow});
    UpdateTimings timings = Harness::fastTimings();
    // A 100 ms retry unit keeps the wait running when the page is destroyed.
    timings.retryWaitUnit = 100ms;
    {
        Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"),
                             server.url(QStringLiteral("/Veloma_Setup.exe")), digestOf(body), body.size()),
                  timings);
        h.state->startUpdate();
        QVERIFY(QTest::qWaitFor([&] { return h.state->bytesReceived() > 0; }, 10000));
        // Destroys the page, and with it its installer, mid-download.
        h.state.reset();
        QTest::qWait(100);
        QVERIFY(h.launcher.started.isEmpty());
    }
    {
        server.on(QStringLiteral("/Veloma_Setup.exe"), {status(503)});
        Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"),
                             server.url(QStringLiteral("/Veloma_Setup.exe")), digestOf(body), body.size()),
                  timings);
        h.state->startUpdate();
        // A retry count of 1 means the first attempt failed and the wait is running.
        QVERIFY(QTest::qWaitFor([&] { return h.state->retryCount() == 1; }, 10000));
        h.state.reset();
        QTest::qWait(300);
        QVERIFY(h.launcher.started.isEmpty());
    }
}

void TstUpdateScreen::progressView_data()
{
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<bool>("hasTotal");
    QTest::addColumn<double>("bar");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("amount");
    // 1 of 100 is 1 %, but the bar and percent text are floored at 3 %.
    QTest::newRow("1 % shows the 3 % floor") << 1LL << 100LL << true << 0.03 << "3%" << "1 B de 100 B";
    // 524288 of 1048576 bytes is exactly half.
    QTest::newRow("half") << 512LL * 1024 << 1024LL * 1024 << true << 0.5 << "50%" << "512.0 KB de 1.0 MB";
    // 999 of 1000 keeps the bar at 0.999 while the text rounds to 100%.
    QTest::newRow("almost all rounds up") << 999LL << 1000LL << true << 0.999 << "100%" << "999 B de 1000 B";
    // The bar clamps at 1.0 while the amount still shows the overshoot.
    QTest::newRow("more than announced") << 150LL << 100LL << true << 1.0 << "100%" << "150 B de 100 B";
    // With total 0 there is no total, the bar rests at the 3 % floor, and 5000 / 1024 = 4.88
    // prints as 4.9 KB.
    QTest::newRow("size unknown") << 5000LL << 0LL << false << 0.03 << "3%" << "4.9 KB de 0 B";
}

void TstUpdateScreen::progressView()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(bool, hasTotal);
    QFETCH(double, bar);
    QFETCH(QString, percent);
    QFETCH(QString, amount);
    UpdateScreenState state;
    // showPreview fills the view straight from the given figures without any network; with the
    // last two arguments empty and zero the speed line shows the -- placeholder.
    state.showPreview(Phase::Downloading, received, total, {}, 0);
    QCOMPARE(state.hasTotal(), hasTotal);
    QCOMPARE(state.shownProgress(), bar);
    QCOMPARE(state.percentText(), percent);
    QCOMPARE(state.amountText(), amount);
    QCOMPARE(state.speedLine(), QStringLiteral("--"));
}

void TstUpdateScreen::formatBytes_data()
{
    QTest::addColumn<qlonglong>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0LL << "0 B";
    QTest::newRow("1023") << 1023LL << "1023 B";
    QTest::newRow("1024") << 1024LL << "1.0 KB";
    QTest::newRow("1536") << 1536LL << "1.5 KB";
    // 1048575 / 1024 = 1023.999, still below the 1048576 MB threshold, so it prints as 1024.0 KB.
    QTest::newRow("1048575") << 1048575LL << "1024.0 KB";
    QTest::newRow("1048576") << 1048576LL << "1.0 MB";
    QTest::newRow("52428800") << 52428800LL << "50.0 MB";
}

void TstUpdateScreen::formatBytes()
{
    QFETCH(qlonglong, bytes);
    QFETCH(QString, text);
    QCOMPARE(UpdateScreenState::formatBytes(bytes), text);
}

void TstUpdateScreen::formatSpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0 B/s";
    // Below 1024 the fraction is dropped, not rounded: 1023.9 prints as 1023.
    QTest::newRow("whole part only") << 1023.9 << "1023 B/s";
    QTest::newRow("1024") << 1024.0 << "1.0 KB/s";
    QTest::newRow("just under a megabyte") << 1048575.0 << "1024.0 KB/s";
    QTest::newRow("1048576") << 1048576.0 << "1.0 MB/s";
    // 2621440 / 1048576 = 2.5.
    QTest::newRow("2.5 MB") << 2621440.0 << "2.5 MB/s";
}

void TstUpdateScreen::formatSpeed()
{
    QFETCH(double, speed);
    QFETCH(QString, text);
    QCOMPARE(UpdateScreenState::formatSpeed(speed), text);
}

void TstUpdateScreen::formatError_data()
{
    using Kind = UpdateScreenState::FailureKind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // Network and timeout text ignore the message, server text prefixes it, file text is the
    // message itself, and other gets a fixed text.
    QTest::newRow("network") << int(Kind::network) << "Connection refused"
                             << "Sem conexao com a internet. Verifique sua rede.";
    QTest::newRow("timeout") << int(Kind::timeout) << "" << "Tempo esgotado. A conexao esta muito lenta.";
    QTest::newRow("server") << int(Kind::server) << "Servidor retornou 500" << "Erro no servidor: Servidor retornou 500";
    QTest::newRow("file") << int(Kind::file) << "Tamanho do arquivo nao confere com o esperado."
                          << "Tamanho do arquivo nao confere com o esperado.";
    QTest::newRow("other") << int(Kind::other) << "boom" << "Ocorreu um erro inesperado ao baixar a atualizacao.";
}

void TstUpdateScreen::formatError()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(UpdateScreenState::formatError(UpdateScreenState::FailureKind(kind), message), text);
}

void TstUpdateScreen::openSite_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only the https address opens; local files, other schemes and plain http to another host do
    // not.
    QTest::newRow("web address") << "https://downloads.example/Veloma_Setup.exe" << true;
    QTest::newRow("local file") << "file:///tmp/Veloma_Setup.exe" << false;
    QTest::newRow("other scheme") << "javascript:alert(1)" << false;
    QTest::newRow("plain http to another host") << "http://downloads.example/Veloma_Setup.exe" << false;
}

void TstUpdateScreen::openSite()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    Harness h(UpdateInfo(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"), address, std::nullopt, std::nullopt));
    // siteAvailable must agree with what openSite then does.
    QCOMPARE(h.state->siteAvailable(), opened);
    h.state->openSite();
    QCOMPARE(h.opener.opened.size(), opened ? 1 : 0);

    if (opened)
        QCOMPARE(h.opener.opened.first(), QUrl(address));
    // The version line reads current version, arrow, new version.
    QCOMPARE(h.state->versionLine(), QStringLiteral("v1.0.0 \u2192 v2.0.0"));
}

void TstUpdateScreen::refusedUpdateShowsWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal");   // of the feed; empty: believed
    QTest::addColumn<QString>("shown");
    // The {server} marker is replaced with the live server's URL, so any fetch would be counted.
    QTest::newRow("feed not signed by the publisher") << "{server}/Veloma_Setup.exe" << UpdateService::kUnsignedFeed
                                                      << UpdateService::kUnsignedFeed;
    // An empty refusal means the feed is believed; here the address alone is refused as insecure.
    QTest::newRow("plain http download address") << "http://downloads.example/Veloma_Setup.exe" << QString()
                                                 << UpdateService::kInsecureDownload;
}

void TstUpdateScreen::refusedUpdateShowsWhy()
{
    // The page says why at once: no download, no retry, no installer, and no browser for the address.
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);
    const QByteArray body = installerBytes();
    StreamingServer server;
    server.on(QStringLiteral("/Veloma_Setup.exe"), {streamed(body, true)});
    UpdateInfo info(QStringLiteral("2.0.0"), QStringLiteral("1.0.0"),
                    QString(address).replace(QLatin1String("{server}/Veloma_Setup.exe"),
                                             server.url(QStringLiteral("/Veloma_Setup.exe"))),
                    digestOf(body), std::nullopt);
    if (!refusal.isEmpty())
        info = info.refusedBecause(refusal);
    Harness h(info);
    h.state->startUpdate();
    QVERIFY(h.settle());
    QCOMPARE(h.state->phase(), Phase::Error);
    QCOMPARE(h.state->errorText(), shown);
    // No retry and no request: the refusal is shown before any download starts.
    QCOMPARE(h.state->retryCount(), 0);
    QCOMPARE(server.count(QStringLiteral("/Veloma_Setup.exe")), 0);
    QVERIFY(h.launcher.started.isEmpty());
    QVERIFY(!h.state->siteAvailable());
    h.state->openSite();
    QVERIFY(h.opener.opened.isEmpty());
}

void TstUpdateScreen::infoFromQml()
{
    // The opener receives the UpdateInfo as a signal argument and hands it to the page as a property.
    QQmlEngine engine;
    // Lets the QML import the update module from the resource path.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // autoStart is false so the page does not begin an update when created.
    component.setData(R"(
        import QtQuick
        import Veloma.Update
        Item {
            id: opener
            signal offered(var info)
            property var page: null
            Component { id: pageComponent; UpdateScreen { autoStart: false } }
            onOffered: (info) => { page = pageComponent.createObject(opener, { "info": info }) }
        }
    )", QUrl());
    std::unique_ptr<QObject> opener(component.create());
    QVERIFY2(opener, qPrintable(component.errorString()));
    const UpdateInfo info(QStringLiteral("2.1.0"), QStringLiteral("1.9.0"), QStringLiteral("https://d.example/s.exe"),
                          std::nullopt, 42);
    // Emits offered with the info wrapped in a QVariant, matching the var argument.
    QMetaObject::invokeMethod(opener.get(), "offered", Q_ARG(QVariant, QVariant::fromValue(info)));
    auto* page = opener->property("page").value<QObject*>();
    QVERIFY(page);
    // The page exposes its state object through the controller property.
    auto* state = page->property("controller").value<UpdateScreenState*>();
    QVERIFY(state);
    // The info must arrive equal to the one sent.
    QCOMPARE(state->info().value<UpdateInfo>(), info);
    QCOMPARE(state->versionLine(), QStringLiteral("v1.9.0 \u2192 v2.1.0"));

    // The same fields as a plain map build the same record.
    UpdateScreenState fromMap;
    // The map has no digest key, matching the info's missing digest, and gives the size as a plain
    // int.
    fromMap.setInfo(QVariantMap{{QStringLiteral("version"), QStringLiteral("2.1.0")},
                                {QStringLiteral("currentVersion"), QStringLiteral("1.9.0")},
                                {QStringLiteral("downloadUrl"), QStringLiteral("https://d.example/s.exe")},
                                {QStringLiteral("size"), 42}});
    QCOMPARE(fromMap.info().value<UpdateInfo>(), info);
}

QTEST_MAIN(TstUpdateScreen)
#include "tst_update_screen.moc"
