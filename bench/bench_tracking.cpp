// Trip tracking throughput. BM_OfflinePositions: positions per second the tracking service takes in
// while offline (each one kept in memory and appended to the journal on the real file system, in
// a temporary folder; past the cap the oldest are dropped and the journal is compacted now and
// then, as on a long drive without signal). BM_FlushAfterReconnect: points per second sent, one at
// a time and oldest first, once the connection returns, against the scripted server on loopback.

#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/location_service.h"
#include "data/store/app_store.h"
#include "data/trip_tracking_service.h"
#include "fake_location_source.h"
#include "fake_platform.h"
#include "platform/qt_file_system.h"
#include "scripted_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

struct Rig
{
    QTemporaryDir dir;
    QtFileSystem files{dir.path() + QStringLiteral("/documents"), dir.path() + QStringLiteral("/tmp")};
    ScriptedServer server;
    QNetworkAccessManager network;
    ApiService api{&network, server.baseUrl()};
    FakeNetworkInterfaceReport report;
    FakeHostResolver resolver;
    FakeClock clock;
    ConnectivityService connectivity{&report, &resolver, &clock, QStringLiteral("probe.test")};
    FakePreferencesStore prefs;
    FakeLocationSource source;
    LocationService location{&source};
    std::unique_ptr<TripTrackingService> service;
    int pushed = 0;

    Rig()
    {
        api.setToken(QStringLiteral("t"));
        connectivity.setProbeSpacing(0ms);
        server.setFallback(ScriptedAnswer::empty(204));
        service = std::make_unique<TripTrackingService>(&api, &connectivity, &location, &prefs, &files, &clock);
        tracking()->setRetryDelay(10ms);
    }

    TripTrackingService* tracking() { return service.get(); }

    void goOffline()
    {
        report.kinds = {};
        runTask(connectivity.init());
    }

    void goOnline() { report.report({InterfaceKind::WiFi}); }

    // Back and forth between two places 111 m apart: every position passes the 25 m filter.
    void drive()
    {
        ++pushed;
        GeoFix fix;
        fix.latitude = -23.5 + (pushed % 2) * 0.001;
        fix.longitude = -46.6;
        fix.accuracyMetres = 5.0;
        fix.headingDegrees = 0.0;
        fix.speedMetresPerSecond = 12.0;
        fix.timestamp = clock.now().addMSecs(pushed);
        source.push(fix);
    }
};

void BM_OfflinePositions(benchmark::State& state)
{
    Rig rig;
    rig.goOffline();
    runTask(rig.tracking()->start(5));
    for (auto _ : state)
        rig.drive();
    state.SetItemsProcessed(state.iterations());
    state.counters["waiting"] = rig.tracking()->bufferedCount();
}

void BM_FlushAfterReconnect(benchmark::State& state)
{
    const int points = int(state.range(0));
    Rig rig;
    rig.goOffline();
    runTask(rig.tracking()->start(5));
    for (auto _ : state) {
        state.PauseTiming();
        rig.goOffline();
        for (int i = 0; i < points; ++i)
            rig.drive();
        state.ResumeTiming();

        QEventLoop loop;
        bool stuck = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            stuck = true;
            loop.quit();
        });
        QObject::connect(rig.tracking(), &TripTrackingService::bufferChanged, &loop, [&] {
            if (rig.tracking()->bufferedCount() == 0)
                loop.quit();
        });
        limit.start(60s);
        rig.goOnline();
        if (rig.tracking()->bufferedCount() > 0)
            loop.exec();
        if (stuck) {
            state.SkipWithError("the waiting points were not all sent within 60 s");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}

} // namespace

BENCHMARK(BM_OfflinePositions)->UseRealTime();
BENCHMARK(BM_FlushAfterReconnect)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
