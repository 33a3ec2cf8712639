/*
 * Tests ConnectivityService, which decides whether the device is online from reported network
 * interface kinds and a DNS lookup of a probe host. Fakes supply the interface report, the
 * resolver's answer and a clock, and the fixture's spy records the changed signal. init makes the
 * first decision. Later reports take effect after events are processed, and the fake clock decides
 * when a lookup runs again. After dispose, reports have no effect.
 */
#include "data/connectivity_service.h"
#include "fake_platform.h"

#include <QSignalSpy>
#include <QTest>

#include "scripted_server.h"

using namespace Qt::StringLiterals;
using Kinds = QList<InterfaceKind>;
using Addresses = std::optional<QList<QHostAddress>>;

namespace {

struct Fixture
{
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    // The probe host is given at construction; firstDecision checks that it is the name the
    // resolver is asked for.
    ConnectivityService service{&report, &resolver, &clock, u"probe.example.org"_s};
    // Records every changed emission; the first argument of each is the new online flag.
    QSignalSpy changes{&service, &ConnectivityService::changed};

    // Sends a report and then processes events, so the handling the report triggers finishes
    // before any assertion.
    void reportAndSettle(Kinds kinds)
    {
        report.report(std::move(kinds));
        QCoreApplication::processEvents();
    }
};

// A one-address answer, which counts as reachable.
const Addresses kResolved = QList<QHostAddress>{QHostAddress(u"203.0.113.5"_s)};

} // namespace

// Needed so the optional address list can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Addresses)

class TestConnectivityService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hasConnection_data();
    void hasConnection();
    void firstDecision_data();
    void firstDecision();
    void probeFailureGoesOffline();
    void probeSpacing();
    void bluetoothOnlyIsOfflineWithoutLookup();
    void disposeStopsReports();
};

// Mobile, WiFi, Ethernet and VPN count as a connection; Bluetooth, Other and None do not. A list
// counts as soon as any entry counts.
void TestConnectivityService::hasConnection_data()
{
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << Kinds{} << false;
    QTest::newRow("mobile") << Kinds{InterfaceKind::Mobile} << true;
    QTest::newRow("wifi") << Kinds{InterfaceKind::WiFi} << true;
    QTest::newRow("ethernet") << Kinds{InterfaceKind::Ethernet} << true;
    QTest::newRow("vpn") << Kinds{InterfaceKind::Vpn} << true;
    QTest::newRow("bluetooth") << Kinds{InterfaceKind::Bluetooth} << false;
    QTest::newRow("other") << Kinds{InterfaceKind::Other} << false;
    QTest::newRow("none") << Kinds{InterfaceKind::None} << false;
    QTest::newRow("bluetooth and wifi") << Kinds{InterfaceKind::Bluetooth, InterfaceKind::WiFi} << true;
}

void TestConnectivityService::hasConnection()
{
    QFETCH(Kinds, kinds);
    QFETCH(bool, expected);
    QCOMPARE(ConnectivityService::hasConnection(kinds), expected);
}

void TestConnectivityService::firstDecision_data()
{
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<Addresses>("answer");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("lookups");

    // A failed lookup, an empty list or a null address all decide offline.
    QTest::newRow("wifi, probe answers") << Kinds{InterfaceKind::WiFi} << kResolved << true << 1;
    QTest::newRow("wifi, probe fails") << Kinds{InterfaceKind::WiFi} << Addresses() << false << 1;
    QTest::newRow("wifi, no address") << Kinds{InterfaceKind::WiFi} << Addresses(QList<QHostAddress>{}) << false << 1;
    QTest::newRow("wifi, empty address") << Kinds{InterfaceKind::WiFi}
                                         << Addresses(QList<QHostAddress>{QHostAddress()}) << false << 1;
    // Without an interface that counts, the service decides offline without any lookup.
    QTest::newRow("no network") << Kinds{} << kResolved << false << 0;
    QTest::newRow("bluetooth only") << Kinds{InterfaceKind::Bluetooth} << kResolved << false << 0;
}

void TestConnectivityService::firstDecision()
{
    QFETCH(Kinds, kinds);
    QFETCH(Addresses, answer);
    QFETCH(bool, online);
    QFETCH(int, lookups);

    Fixture f;
    f.report.kinds = kinds;
    f.resolver.answer = answer;
    QSignalSpy flag(&f.service, &ConnectivityService::isOnlineChanged);
    runTask(f.service.init());

    QCOMPARE(f.service.isOnline(), online);
    QCOMPARE(f.resolver.lookups, lookups);
    if (lookups > 0)
        QCOMPARE(f.resolver.hosts.first(), u"probe.example.org"_s);
    // The first decision is not sent on the change stream, but bindings do see it.
    QCOMPARE(f.changes.size(), 0);
    // isOnlineChanged fires only for an offline first decision, which shows the flag reads true
    // before init.
    QCOMPARE(flag.size(), online ? 0 : 1);
}

void TestConnectivityService::probeFailureGoesOffline()
{
    Fixture f;
    runTask(f.service.init());
    QVERIFY(f.service.isOnline());

    // 20'000 clock units is past the probe spacing, so the next report looks the host up again.
    f.clock.advance(20'000);
    f.resolver.answer.reset();
    f.reportAndSettle(Kinds{InterfaceKind::WiFi});
    QVERIFY(!f.service.isOnline());
    QCOMPARE(f.changes.size(), 1);
    QCOMPARE(f.changes.first().first().toBool(), false);

    // The same answer again is not a change.
    f.clock.advance(20'000);
    f.reportAndSettle(Kinds{InterfaceKind::WiFi});
    QCOMPARE(f.changes.size(), 1);
    // Three lookups: one from init and one for each of the two spaced reports.
    QCOMPARE(f.resolver.lookups, 3);
}

void TestConnectivityService::probeSpacing()
{
    Fixture f;
    f.resolver.answer.reset();
    runTask(f.service.init());
    QVERIFY(!f.service.isOnline());
    QCOMPARE(f.resolver.lookups, 1);

    // The network comes back within the spacing: the earlier answer stands, nothing is probed.
    f.resolver.answer = kResolved;
    // 10'000 is within the spacing, so the report is not probed.
    f.clock.advance(10'000);
    f.reportAndSettle(Kinds{InterfaceKind::WiFi});
    QVERIFY(!f.service.isOnline());
    QCOMPARE(f.resolver.lookups, 1);
    QCOMPARE(f.changes.size(), 0);

    // The next report after the spacing probes again.
    f.clock.advance(6'000);
    f.reportAndSettle(Kinds{InterfaceKind::WiFi});
    QVERIFY(f.service.isOnline());
    QCOMPARE(f.resolver.lookups, 2);
    QCOMPARE(f.changes.size(), 1);
    QCOMPARE(f.changes.first().first().toBool(), true);
}

void TestConnectivityService::bluetoothOnlyIsOfflineWithoutLookup()
{
    Fixture f;
    runTask(f.service.init());
    const int lookups = f.resolver.lookups;
    f.clock.advance(20'000);
    // A Bluetooth-only report goes offline without a lookup, and that is a change.
    f.reportAndSettle(Kinds{InterfaceKind::Bluetooth});
    QVERIFY(!f.service.isOnline());
    QCOMPARE(f.resolver.lookups, lookups);
    QCOMPARE(f.changes.size(), 1);
}

void TestConnectivityService::disposeStopsReports()
{
    Fixture f;
    runTask(f.service.init());
    // After dispose, an empty report changes nothing: the service stays online and emits no
    // change.
    f.service.dispose();
    f.clock.advance(20'000);
    f.reportAndSettle(Kinds{});
    QVERIFY(f.service.isOnline());
    QCOMPARE(f.changes.size(), 0);
}

QTEST_GUILESS_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
