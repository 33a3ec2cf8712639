// The reports over a large period: 10,000 fuel records and 10,000 trips. Figures: building each CSV,
// the PDF (portrait), the user-interface thread's share of showing a loaded period (the summary, the
// departments and the lists), and, while the CSV and PDF are built off that thread, the longest gap
// between two turns of its event loop (goal: at most 50 ms). Peak resident memory is reported as a
// counter (kilobytes, for the whole process so far).
#include "features/reports/report_csv.h"
#include "features/reports/report_figures.h"
#include "features/reports/report_pdf.h"
#include "data/store/record_list.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kRecords = 10000;

QList<Vehicle> vehicles()
{
    QList<Vehicle> out;
    for (int i = 0; i < 200; ++i) {
        Vehicle::Data d;
        d.id = i + 1;
        d.plate = QStringLiteral("ABC%1").arg(i, 4, 10, QLatin1Char('0'));
        d.department = QStringLiteral("Secretaria %1").arg(i % 12);
        out << Vehicle(d);
    }
    return out;
}

QList<FuelRecord> fuelRecords()
{
    QList<FuelRecord> out;
    out.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        FuelRecord::Data d;
        d.id = i + 1;
        d.plate = QStringLiteral("ABC%1").arg(i % 220, 4, 10, QLatin1Char('0'));
        d.driver = i % 17 == 0 ? QStringLiteral("Souza, \"Pedro\"") : QStringLiteral("Motorista %1").arg(i % 300);
        d.liters = 20 + i % 40;
        d.total = d.liters * 6.19;
        d.odometerKm = 10000 + i;
        d.status = i % 9 == 0 ? QStringLiteral("Rejeitado") : QStringLiteral("Cadastrado");
        out << FuelRecord(d);
    }
    return out;
}

QList<Trip> trips()
{
    QList<Trip> out;
    out.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Trip::Data d;
        d.id = i + 1;
        d.plate = QStringLiteral("ABC%1").arg(i % 200, 4, 10, QLatin1Char('0'));
        d.driver = QStringLiteral("Motorista %1").arg(i % 300);
        d.origin = QStringLiteral("Prefeitura");
        d.destination = i % 5 == 0 ? QStringLiteral("=Hospital, Ala B") : QStringLiteral("Escola Municipal %1").arg(i % 40);
        d.startKm = 1000 + i;
        if (i % 10)
            d.endKm = 1010 + i;
        out << Trip(d);
    }
    return out;
}

const QList<FuelRecord>& fuelData()
{
    static const QList<FuelRecord> data = fuelRecords();
    return data;
}
const QList<Trip>& tripData()
{
    static const QList<Trip> data = trips();
    return data;
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = double(usage.ru_maxrss);
}

void BM_FuelCsv(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCsv::fuelCsv(fuelData()));
    peakMemory(state);
}
BENCHMARK(BM_FuelCsv)->Unit(benchmark::kMillisecond);

void BM_TripsCsv(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCsv::tripsCsv(tripData()));
    peakMemory(state);
}
BENCHMARK(BM_TripsCsv)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state)
{
    const ReportPdf::Input input{fuelData(), tripData(), QStringLiteral("01/01/2026 a 31/12/2026")};
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportPdf::pdf(input, QPageLayout::Portrait));
    peakMemory(state);
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond);

// Counting the period's figures (done off the user-interface thread).
void BM_CountFigures(benchmark::State& state)
{
    const QList<Vehicle> fleet = vehicles();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReportFigures::summarize(fuelData(), tripData()));
        benchmark::DoNotOptimize(ReportFigures::byDepartment(fuelData(), fleet));
    }
    peakMemory(state);
}
BENCHMARK(BM_CountFigures)->Unit(benchmark::kMillisecond);

// What stays on the user-interface thread once a period arrived: the lists take the records.
void BM_ShowPeriodOnUiThread(benchmark::State& state)
{
    const QList<DepartmentSpending> departments = ReportFigures::byDepartment(fuelData(), vehicles());
    for (auto _ : state) {
        RecordList<FuelRecord> fuel;
        RecordList<Trip> trip;
        RecordList<DepartmentSpending> shown;
        shown.replaceAll(departments);
        fuel.replaceAll(fuelData());
        trip.replaceAll(tripData());
    }
    peakMemory(state);
}
BENCHMARK(BM_ShowPeriodOnUiThread)->Unit(benchmark::kMillisecond);

// The longest pause of the event loop while both CSV files and the PDF are built off its thread.
void BM_LongestUiStallWhileBuilding(benchmark::State& state)
{
    double worst = 0.0;
    for (auto _ : state) {
        const QList<FuelRecord> fuel = fuelData();
        const QList<Trip> trip = tripData();
        QFuture<QByteArray> csv = QtConcurrent::run([fuel] { return ReportCsv::fuelCsv(fuel); });
        QFuture<QByteArray> csv2 = QtConcurrent::run([trip] { return ReportCsv::tripsCsv(trip); });
        QFuture<QByteArray> pdf = QtConcurrent::run([fuel, trip] {
            return ReportPdf::pdf(ReportPdf::Input{fuel, trip, QString()}, QPageLayout::Portrait);
        });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QEventLoop loop;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
            if (csv.isFinished() && csv2.isFinished() && pdf.isFinished())
                loop.quit();
        });
        tick.start();
        loop.exec();
        worst = std::max(worst, double(longest) / 1e6);
    }
    state.counters["longest_stall_ms"] = worst;
    peakMemory(state);
}
BENCHMARK(BM_LongestUiStallWhileBuilding)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
