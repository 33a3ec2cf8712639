// The store against a real veloma-server on loopback: every role initialises against the demo
// data, and a driver's offline work reaches the server exactly once after the server comes back.

#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/auth_service.h"
#include "data/connectivity_service.h"
#include "data/offline_service.h"
#include "data/offline_trip_service.h"
#include "fake_platform.h"
#include "platform/qt_file_system.h"
#include "scripted_server.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Every signIn logs in with this one password, so each demo account used below (admin, driver,
// maintenance) must accept it.
const QString kPassword = QStringLiteral("Demo@2026");

// Bytes the server takes for a JPEG photo (it checks the image type from the first bytes).
QByteArray jpeg(const QByteArray& payload)
{
    // The fixed leading and trailing bytes wrap the payload, so different payloads such as "NF0"
    // and "KM1" give different files that the server still accepts as JPEG.
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + payload + QByteArray("\xFF\xD9", 2);
}

QString serverBinary()
{
    // A non-empty environment variable overrides the compiled-in path. initTestCase checks both
    // that the result is non-empty and that the file exists.
    const QByteArray fromEnv = qgetenv("VELOMA_SERVER_BIN");
    return fromEnv.isEmpty() ? QStringLiteral(VELOMA_SERVER_BIN) : QString::fromLocal8Bit(fromEnv);
}

// One veloma-server process over a database file that outlives restarts.
class ServerProcess
{
public:
    // The database file and the files folder both come from this directory. A second start on the
    // same object therefore reuses whatever the first run wrote.
    explicit ServerProcess(const QString& dir) : m_dir(dir) {}
    ~ServerProcess() { stop(); }

    // Starts on the given port (0: any free one); answers the base URL, or empty on failure.
    QString start(quint16 port, bool seed)
    {
        // Both paths derive from m_dir. This lets the restart in offlineWorkReachesServerOnce,
        // started with seed false, find the users and vehicles seeded by the first start.
        QStringList args{QStringLiteral("--db"), m_dir + QStringLiteral("/fleet.sqlite"), QStringLiteral("--listen"),
                         QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--files"),
                         m_dir + QStringLiteral("/files")};
        // Only the first start seeds the demo data. The restart relies on the database kept in
        // m_dir.
        if (seed)
            args << QStringLiteral("--seed") << QStringLiteral("demo") << QStringLiteral("--config")
                 << QStringLiteral(VELOMA_SOURCE_DIR "/config/demo.ini");
        m_process.setProgram(serverBinary());
        m_process.setArguments(args);
        // The server's error output goes straight to the test's stderr. Standard output stays on
        // the pipe that is read below for the listening line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return {};
        // Captures the URL after "listening on" up to the first whitespace. That URL already
        // carries the port the server picked when it was asked for 0.
        static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
        // Output accumulates across reads, since the listening line can arrive split over several
        // chunks. Matching the whole buffer each round still finds it.
        QByteArray out;
        QDeadlineTimer deadline(120000); // seeding hashes the demo passwords
        // The loop also ends if the process exits early. start then answers empty, just as on a
        // timeout.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            // Each wait lasts at most 200 ms, so both the deadline and the process state are
            // checked often.
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                return match.captured(1);
        }
        return {};
    }

    void stop()
    {
        // The test may already have stopped the server before the destructor calls stop again. An
        // idle process makes this a no-op.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Asks for a normal exit first. kill follows only if the process is still running after
        // ten seconds.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_dir;
    QProcess m_process;
};

// The client stack of one signed-in user.
struct Client
{
    QNetworkAccessManager network;
    ApiService api;
    FakePreferencesStore prefs;
    FakeCredentialStore credentials;
    // Members are built in declaration order, so api, prefs and credentials exist before auth
    // takes their addresses. Likewise report, resolver and clock exist before connectivity.
    AuthService auth{&api, &prefs, &credentials};
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("localhost")};
    QtFileSystem files;
    // Created in the constructor body, after every member whose address AppStore takes has been
    // constructed.
    std::unique_ptr<AppStore> store;
    AppUser user;

    Client(const QString& baseUrl, const QString& documents)
        : api(&network, baseUrl), files(documents, documents + QStringLiteral("/tmp"))
    {
        clock.current = QDateTime::currentDateTime();
        // On an unauthorised answer the API asks auth to refresh the session before giving up.
        api.setOnUnauthorized([this]() { return auth.tryRefresh(); });
        store = std::make_unique<AppStore>(&api, &connectivity, &prefs, &files, &clock);
    }

    void signIn(const QString& email)
    {
        // Order matters here: connectivity first, then login, then the store. Initialising the
        // store needs the role and driver id that the login returned.
        runTask(connectivity.init());
        user = runTask(auth.login(email, kPassword));
        runTask(store->initialize(user.role(), user.driverId()));
    }

    void setOnline(bool online)
    {
        clock.advance(60000); // past the probe spacing
        // The fake hands its answer out by move: give it a fresh one for each probe.
        resolver.answer = QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.1"))};
        // An empty interface list reports no network, and a WiFi entry reports one. The resolver
        // answer set just before goes with the WiFi report.
        report.report(online ? QList<InterfaceKind>{InterfaceKind::WiFi} : QList<InterfaceKind>{});
    }
};

} // namespace

// One server process serves every test. initTestCase starts it once with the demo seed, and
// offlineWorkReachesServerOnce stops it and restarts it on the same port.
class TestStoreSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rolesInitialise_data();
    void rolesInitialise();
    void offlineWorkReachesServerOnce();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    QString m_baseUrl;
    // Holds the port picked at the first start, so the restart listens where existing Clients
    // already point.
    quint16 m_port = 0;
};

void TestStoreSync::initTestCase()
{
    // Skips rather than fails when the binary is missing.
    if (serverBinary().isEmpty() || !QFileInfo::exists(serverBinary()))
        QSKIP("veloma-server is not built");
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<ServerProcess>(m_dir.path());
    // Port 0 lets the system choose a free port, and seed true loads the demo data.
    m_baseUrl = m_server->start(0, true);
    QVERIFY2(!m_baseUrl.isEmpty(), "the server did not start");
    m_port = quint16(QUrl(m_baseUrl).port());
}

void TestStoreSync::rolesInitialise_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<UserRole>("role");
    // Each row signs in as a seeded demo user. The role column is what that login must report.
    QTest::newRow("admin") << "admin@veloma.demo" << UserRole::admin;
    QTest::newRow("driver") << "motorista@veloma.demo" << UserRole::driver;
    QTest::newRow("maintenance") << "manutencao@veloma.demo" << UserRole::maintenance;
}

void TestStoreSync::rolesInitialise()
{
    QFETCH(QString, email);
    QFETCH(UserRole, role);

    QTemporaryDir docs;
    Client client(m_baseUrl, docs.path());
    client.signIn(email);
    QCOMPARE(client.user.role(), role);
    const AppStore& s = *client.store;
    // After initialize returns, loading has to be finished and polling has to be running.
    QVERIFY(!s.isLoading());
    QVERIFY(s.isPolling());
    QVERIFY(!s.vehicles().isEmpty());
    // Maintenance users may see no trips, but every other role must see some.
    QVERIFY(!s.trips().isEmpty() || role == UserRole::maintenance);
    if (role == UserRole::admin) {
        QVERIFY(!s.drivers().isEmpty());
        QVERIFY(!s.users().isEmpty());
        QVERIFY(!s.fines().isEmpty());
        QVERIFY(!s.schedules().isEmpty());
        QVERIFY(!s.documents().isEmpty());
    }
    if (role == UserRole::maintenance)
        QVERIFY(!s.schedules().isEmpty());
    if (role == UserRole::driver) {
        QVERIFY(client.user.driverId().has_value());
        // A driver's store holds only that driver's trips, so every trip carries the user's driver
        // id.
        for (const Trip& t : s.trips())
            QCOMPARE(t.driverId(), client.user.driverId());
    }
}

void TestStoreSync::offlineWorkReachesServerOnce()
{
    QTemporaryDir docs;
    Client driver(m_baseUrl, docs.path());
    driver.signIn(QStringLiteral("motorista@veloma.demo"));
    QVERIFY(!driver.store->vehicles().isEmpty());
    const Vehicle vehicle = driver.store->vehicles().first();
    // A random base between 900000 and 949999 tags this run's odometer values. The admin side
    // later finds the records by base, base+1 and base+25.
    const int base = 900000 + int(QRandomGenerator::global()->bounded(50000));

    // The server goes away and the device notices.
    m_server->stop();
    // Stopping the process alone is not what takes the client offline. The empty interface report
    // is, and QTRY polls until the state follows.
    driver.setOnline(false);
    QTRY_VERIFY(!driver.connectivity.isOnline());

    QStringList photos;
    for (int i = 0; i < 2; ++i) {
        // All photo paths are collected so that, after syncing, the test can check that every
        // local file was removed.
        const QString invoice = *driver.store->savePhotoLocally(jpeg("NF" + QByteArray::number(i)), QStringLiteral("nfe_%1.jpg").arg(i));
        const QString odometer = *driver.store->savePhotoLocally(jpeg("KM" + QByteArray::number(i)), QStringLiteral("km_%1.jpg").arg(i));
        photos << invoice << odometer;
        FuelRecordInput input;
        input.plate = vehicle.plate();
        input.driverId = driver.user.driverId();
        input.driverName = driver.user.name();
        input.liters = 30 + i;
        input.total = 180 + i;
        input.odometerKm = base + i;
        input.localInvoicePath = invoice;
        input.localOdometerPath = odometer;
        // This queues two fuel records, with odometer base and base+1, while offline.
        runTask(driver.store->addFuelRecord(input, true));
    }
    const QString start = *driver.store->savePhotoLocally(jpeg("START"), QStringLiteral("km_ini.jpg"));
    const QString end = *driver.store->savePhotoLocally(jpeg("END"), QStringLiteral("km_fim.jpg"));
    photos << start << end;
    OfflineTripStartInput trip;
    trip.plate = vehicle.plate();
    trip.driverId = *driver.user.driverId();
    trip.driverName = driver.user.name();
    trip.origin = QStringLiteral("Origem e2e %1").arg(base);
    trip.destination = QStringLiteral("Destino e2e");
    trip.purpose = QStringLiteral("Teste");
    trip.startKm = base;
    trip.estimatedKm = 10;
    trip.localOdometerPath = start;
    const QString localId = runTask(driver.store->startTripOffline(trip));
    {
        // The last offline trip is the one just started. Its data gets the end photo path and is
        // written back under localId before the finish.
        OfflineTrip::Data d = driver.store->offlineTrips().last().data();
        d.localEndOdometerPath = end;
        driver.store->offlineTripService()->updateTrip(localId, OfflineTrip(d));
    }
    OfflineTripFinishInput finish;
    finish.endKm = base + 25;
    runTask(driver.store->finishTripOffline(driver.store->offlineTrips().last(), finish));
    // Three items are pending: two fuel records and one trip.
    QCOMPARE(driver.store->pendingSyncCount(), 3);

    // The server comes back on the same address; the connection event starts the synchronisation.
    QVERIFY(!m_server->start(m_port, false).isEmpty());
    // The restart reuses m_port, so the driver's base URL stays valid. Reporting WiFi is the
    // connection event that starts the sync.
    driver.setOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(driver.connectivity.isOnline(), 10000);
    QDeadlineTimer syncDeadline(60000);
    // Waits up to 60 s until nothing is pending and no sync is running. Without the isSyncing
    // check, the loop could exit in the middle of a run.
    while ((driver.store->pendingSyncCount() > 0 || driver.store->isSyncing()) && !syncDeadline.hasExpired())
        QTest::qWait(100);
    // Diagnostics only. The test prints the queued fuel records and the answer or error of one
    // direct upload, and the QCOMPARE below still fails.
    if (driver.store->pendingSyncCount() > 0) {
        // Say why: a direct run tells the server's answer.
        for (const OfflineFuelRecord& r : driver.store->offlineQueue())
            qWarning() << "still queued" << r.plate() << r.clientId();
        try {
            RequestOptions o;
            o.idempotencyKey = QStringLiteral("probe");
            qWarning() << runTask(driver.api.uploadFile(jpeg("X"), QStringLiteral("x.jpg"), o));
        } catch (const ApiException& e) {
            qWarning() << e.toString();
        }
    }
    QCOMPARE(driver.store->pendingSyncCount(), 0);
    // A successful sync deletes each local photo, so none of the collected paths may remain.
    for (const QString& p : photos)
        QVERIFY2(!QFileInfo::exists(p), qPrintable(p));

    // A second synchronisation (a resend) changes nothing.
    runTask(driver.store->syncAll(UserRole::driver));

    // The admin reads the server's state through a store of its own, using the same documents
    // folder.
    Client admin(m_baseUrl, docs.path());
    admin.signIn(QStringLiteral("admin@veloma.demo"));
    int fuelFound = 0;
    for (const FuelRecord& r : admin.store->fuelRecords()) {
        // Only records with this run's two odometer values are counted. Exactly 2 shows that
        // neither the sync nor the resend duplicated them.
        if (r.odometerKm() == base || r.odometerKm() == base + 1) {
            ++fuelFound;
            QVERIFY(r.hasInvoice());
            QVERIFY(r.hasOdometerPhoto());
        }
    }
    QCOMPARE(fuelFound, 2);
    int tripsFound = 0;
    for (const Trip& t : admin.store->trips()) {
        // The trip is found by its origin, which includes base. For example, base 912345 must give
        // endKm 912370, exactly once.
        if (t.origin() == trip.origin) {
            ++tripsFound;
            QCOMPARE(t.endKm(), base + 25);
            QVERIFY(t.odometerPhotoUrl().has_value());
        }
    }
    QCOMPARE(tripsFound, 1);
}

// A GUI-less main is enough, since no window is created.
QTEST_GUILESS_MAIN(TestStoreSync)
#include "tst_store_sync.moc"
