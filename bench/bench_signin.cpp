// Sign-in of the administrator until the store's `initialize` has completed, against a real
// veloma-server on loopback holding the demo data plus the bulk seed, with the server's normal
// password hashing cost. The server's password check is measured apart, and the answer bodies of the
// sign-in are decoded again (JSON text -> records) so that decoding's share is known; the medians
// and the shares are printed at the end.
//
// Usage: bench_signin [--seed-bulk=SPEC] [--runs=N] [benchmark options]
//   SPEC is handed to the server's --seed-bulk as given (default 1000: a thousand drivers, trips and
//   fuel records); N is the number of sign-ins whose median is taken (default 31).
// The server is the one built beside this benchmark (../server/src/veloma-server) unless
// VELOMA_SERVER_BIN names another one.

#include "../tests/e2e/e2e_client.h"
#include "../tests/e2e/server_process.h"
#include "models/app_notification.h"
#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/json_text.h"
#include "models/maintenance_schedule.h"
#include "models/managed_user.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "models/vehicle_document.h"
#include "data/store/store_support.h"
#include "scripted_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

ServerProcess* g_server = nullptr;
// The answers of the administrator's initial loads, as the server sent them.
std::vector<std::pair<QString, QByteArray>> g_bodies;

QByteArray fetchWithToken(const QString& url, const QString& token)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// How an answer's text becomes JSON: as the app reads it, or with the library's own parser (the
// comparison).
enum class Parser { App, Library };

// As the store decodes a list answer: parsed once, records read straight from the list.
template<typename T>
size_t decodeList(const QByteArray& body, Parser parser)
{
    const std::string_view text(body.constData(), size_t(body.size()));
    const Json answer = parser == Parser::App ? JsonText::parse(text) : Json::parse(text.begin(), text.end());
    return size_t(store_support::buildList<T>(store_support::extractList(answer)).size());
}

size_t decodeBody(const QString& path, const QByteArray& body, Parser parser = Parser::App)
{
    if (path.startsWith(QLatin1String("/api/vehicles")))
        return decodeList<Vehicle>(body, parser);
    if (path.startsWith(QLatin1String("/api/drivers")))
        return decodeList<Driver>(body, parser);
    if (path.startsWith(QLatin1String("/api/fuel-records")))
        return decodeList<FuelRecord>(body, parser);
    if (path.startsWith(QLatin1String("/api/trips")))
        return decodeList<Trip>(body, parser);
    if (path.startsWith(QLatin1String("/api/notifications")))
        return decodeList<AppNotification>(body, parser);
    if (path.startsWith(QLatin1String("/api/fines")))
        return decodeList<FineRecord>(body, parser);
    if (path.startsWith(QLatin1String("/api/schedules")))
        return decodeList<MaintenanceSchedule>(body, parser);
    if (path.startsWith(QLatin1String("/api/documents")))
        return decodeList<VehicleDocument>(body, parser);
    if (path.startsWith(QLatin1String("/api/users")))
        return decodeList<ManagedUser>(body, parser);
    return 0;
}

void BM_AdminSignInToInitialized(benchmark::State& state)
{
    QTemporaryDir docs;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<E2eClient>(g_server->baseUrl(), docs.path());
        state.ResumeTiming();
        runTask(client->signIn(QStringLiteral("ADMIN")));
        state.PauseTiming();
        state.counters["trips"] = double(client->store().trips().size());
        state.counters["fuel"] = double(client->store().fuelRecords().size());
        state.counters["drivers"] = double(client->store().drivers().size());
        client->store().dispose();
        client.reset();
        state.ResumeTiming();
    }
}

// The sign-in request alone: the server checks the password at its normal hashing cost, which is slow
// on purpose and is part of every sign-in above.
void BM_ServerPasswordCheck(benchmark::State& state)
{
    const DemoAccount account = demoAccount(QStringLiteral("ADMIN"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), account.email},
                                                      {QStringLiteral("password"), account.password}})
                                .toJson(QJsonDocument::Compact);
    QNetworkAccessManager network;
    for (auto _ : state) {
        QNetworkRequest request{QUrl(g_server->baseUrl() + QStringLiteral("/api/auth/login"))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            state.SkipWithError("sign-in refused");
        reply->deleteLater();
    }
}

void decodeAll(benchmark::State& state, Parser parser)
{
    size_t bytes = 0;
    for (const auto& [path, body] : g_bodies)
        bytes += size_t(body.size());
    for (auto _ : state) {
        size_t records = 0;
        for (const auto& [path, body] : g_bodies)
            records += decodeBody(path, body, parser);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_DecodeSignInAnswers(benchmark::State& state)
{
    decodeAll(state, Parser::App);
}

// The same with the library's own parser, for comparison.
void BM_DecodeSignInAnswersLibraryParser(benchmark::State& state)
{
    decodeAll(state, Parser::Library);
}

// Keeps the medians so that decoding's share of the sign-in can be printed.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};


// Takes this benchmark's own options out of argv (the rest are Google Benchmark's).
QString takeOption(int& argc, char** argv, const char* name, const QString& fallback)
{
    const size_t length = std::strlen(name);
    QString value = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            value = QString::fromLocal8Bit(argv[i] + length + 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

void registerBenchmarks(int runs)
{
    benchmark::RegisterBenchmark("BM_AdminSignInToInitialized", BM_AdminSignInToInitialized)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(runs)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ServerPasswordCheck", BM_ServerPasswordCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(std::max(runs / 2, 1))
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_DecodeSignInAnswers", BM_DecodeSignInAnswers)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_DecodeSignInAnswersLibraryParser", BM_DecodeSignInAnswersLibraryParser)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString seed = takeOption(argc, argv, "--seed-bulk", QStringLiteral("1000"));
    bool runsOk = false;
    const int runs = takeOption(argc, argv, "--runs", QStringLiteral("31")).toInt(&runsOk);
    if (!runsOk || runs < 1) {
        std::fprintf(stderr, "bench_signin: --runs expects a positive number\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    registerBenchmarks(runs);

    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../server/src/veloma-server");
    QTemporaryDir dir;
    ServerProcess server(ServerProcess::defaultBinary(built), dir.path());
    if (!server.binaryExists()) {
        std::fprintf(stderr, "bench_signin: no veloma-server at %s (set VELOMA_SERVER_BIN)\n", qPrintable(built));
        return 1;
    }
    ServerOptions options;
    options.bulk = seed;
    options.cheapHashes = false;
    if (!server.start(options)) {
        std::fprintf(stderr, "bench_signin: the server did not start: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    g_server = &server;

    {
        QTemporaryDir docs;
        E2eClient admin(server.baseUrl(), docs.path());
        runTask(admin.signIn(QStringLiteral("ADMIN")));
        const QString token = admin.credentials().values.value(AuthService::kTokenKey);
        // The vehicles come page by page, as the store asks for them.
        for (int page = 0;; ++page) {
            const QString path =
                QStringLiteral("/api/vehicles?page=%1&size=%2").arg(page).arg(AppStore::kPageSize);
            const QByteArray body = fetchWithToken(server.baseUrl() + path, token);
            g_bodies.emplace_back(path, body);
            const Json answer = JsonText::parseOrDiscarded(std::string_view(body.constData(), size_t(body.size())));
            const auto pages = answer.is_object() ? answer.find("totalPages") : answer.end();
            if (pages == answer.end() || !pages->is_number() || page + 1 >= pages->get<int>())
                break;
        }
        const QStringList paths{QStringLiteral("/api/drivers?size=1000"), QStringLiteral("/api/fuel-records?size=1000"),
                                QStringLiteral("/api/trips?size=1000"),
                                QStringLiteral("/api/notifications/unread?role=ADMIN"), QStringLiteral("/api/fines"),
                                QStringLiteral("/api/schedules"), QStringLiteral("/api/documents"),
                                QStringLiteral("/api/users")};
        for (const QString& path : paths)
            g_bodies.emplace_back(path, fetchWithToken(server.baseUrl() + path, token));
        admin.store().dispose();
    }
    size_t answerBytes = 0;
    for (const auto& [path, body] : g_bodies)
        answerBytes += size_t(body.size());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto signIn = reporter.medians.find("BM_AdminSignInToInitialized");
    const auto decode = reporter.medians.find("BM_DecodeSignInAnswers");
    if (signIn != reporter.medians.end() && decode != reporter.medians.end() && signIn->second > 0) {
        std::printf("seed --seed-bulk %s, %d sign-ins, %zu answers of %.1f MB in all\n", qPrintable(seed), runs,
                    g_bodies.size(), double(answerBytes) / 1e6);
        std::printf("sign-in to initialized, median: %.1f ms (goal with 1000 of each: <= 60 ms quiet, 100 ms held)\n",
                    signIn->second);
        std::printf("decoding the same answers, median: %.1f ms = %.1f %% of the sign-in (goal <= 15 %%)\n",
                    decode->second, 100.0 * decode->second / signIn->second);
        const auto check = reporter.medians.find("BM_ServerPasswordCheck");
        if (check != reporter.medians.end())
            std::printf("of the sign-in, the server's password check: %.1f ms; everything else: %.1f ms\n",
                        check->second, signIn->second - check->second);
    }
    return 0;
}
