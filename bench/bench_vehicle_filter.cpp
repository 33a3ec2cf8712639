// Filtering and ordering the fleet register: 10,000 vehicles, a search text and two filters, once per
// sort key. BM_FilterModel is what the page does on a change of criterion (the filter model over the
// list model, refiltered with the page's own rules, rows entering in their sorted places);
// BM_PlainBaseline does the same selection with std::copy_if and std::sort over the same records. Each
// iteration applies one change: the search text alternates between two values, so every pass really
// filters and orders again.

#include "data/store/record_filter_model.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "features/vehicles/vehicles_page_state.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <numeric>

namespace {

constexpr int kFleet = 10000;

// Builds the same 10,000 vehicles on every call, because the generator has a fixed seed, so both
// benchmarks and every run filter identical records. Model and brand cycle by index, while
// department, status, category and kilometres are drawn at random. Statuses lists "Ativo" twice,
// so about half the fleet is drawn active.
QList<Vehicle> fleet()
{
    static const QStringList departments{QStringLiteral("Saude"), QStringLiteral("Educacao"), QStringLiteral("Obras"),
                                         QStringLiteral("Administracao"), QStringLiteral("Transporte")};
    static const QStringList statuses{QStringLiteral("Ativo"), QStringLiteral("Ativo"), QStringLiteral("Revisao"),
                                      QStringLiteral("Inativo")};
    static const QStringList models{QStringLiteral("Strada"), QStringLiteral("Gol"), QStringLiteral("Hilux"),
                                    QStringLiteral("Master"), QStringLiteral("Onibus Escolar"), QStringLiteral("CG 160")};
    static const QStringList categories{QStringLiteral("CARRO"), QStringLiteral("CAMINHAO"), QStringLiteral("ONIBUS"),
                                        QStringLiteral("MOTO")};
    QRandomGenerator random(2026);
    QList<Vehicle> out;
    out.reserve(kFleet);
    for (int i = 0; i < kFleet; ++i) {
        Vehicle::Data d;
        d.id = i + 1;
        d.plate = QStringLiteral("%1%2%3").arg(QChar(u'A' + random.bounded(26))).arg(QChar(u'A' + random.bounded(26)))
                      .arg(random.bounded(100000), 5, 10, QLatin1Char('0'));
        d.brand = QStringLiteral("Marca %1").arg(i % 17);
        d.model = models.at(i % models.size());
        d.department = departments.at(random.bounded(departments.size()));
        d.status = statuses.at(random.bounded(statuses.size()));
        d.category = categories.at(random.bounded(categories.size()));
        d.currentKm = random.bounded(300000);
        // bounded(-2000, 10000) returns a value from -2000 up to 9999, so some vehicles are
        // already past their maintenance point: a currentKm of 150000 gives a nextMaintenanceKm
        // between 148000 and 159999.
        d.nextMaintenanceKm = d.currentKm + random.bounded(-2000, 10000);
        out << Vehicle(d);
    }
    return out;
}

// Only the search text differs between the two calls ("a" or "o"); status and category stay fixed.
// Alternating the text is what makes each iteration a real change of criterion.
VehiclesPageState::Criteria criteria(bool flip)
{
    VehiclesPageState::Criteria c;
    c.query = flip ? QStringLiteral("a") : QStringLiteral("o");
    c.status = QStringLiteral("Ativo");
    c.category = QStringLiteral("CARRO");
    return c;
}

void BM_FilterModel(benchmark::State& state)
{
    // The benchmark argument is cast straight to a sort key, so the DenseRange(0, 3) registration
    // runs this once for each of the four keys 0 to 3.
    const auto order = VehiclesPageState::SortOrder(state.range(0));
    RecordList<Vehicle> list;
    list.replaceAll(fleet());
    RecordListModel model(&list);
    RecordFilterModel shown;
    shown.setSourceModel(&model);
    VehiclesPageState::Criteria current = criteria(false);
    // The filter captures current by reference, so assigning to current in the loop changes what
    // the next refilterRows() sees without installing a new filter. The row it receives indexes
    // list.
    shown.setFilter([&](int row) { return VehiclesPageState::matches(list.at(row), current); });
    // Ties on the key fall back to the row index, which makes the order strict and repeatable:
    // equal keys keep their list order. The baseline uses the same comparator, so both benchmarks
    // produce the same sequence.
    shown.setLessThan([&](int a, int b) {
        if (VehiclesPageState::keyLess(list.at(a), list.at(b), order))
            return true;
        if (VehiclesPageState::keyLess(list.at(b), list.at(a), order))
            return false;
        return a < b;
    });
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        current = criteria(flip);
        shown.refilterRows();
        benchmark::DoNotOptimize(shown.count());
    }
    // Holds the row count after the last pass. The first pass uses "a", so the figure depends on
    // whether the iteration count is odd or even.
    state.counters["shown"] = shown.count();
}

void BM_PlainBaseline(benchmark::State& state)
{
    const auto order = VehiclesPageState::SortOrder(state.range(0));
    const QList<Vehicle> all = fleet();
    std::vector<int> rows;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const VehiclesPageState::Criteria c = criteria(flip);
        // The index vector is rebuilt inside the timed loop, so the baseline pays for a full
        // 0..9999 copy on every pass. Rows is only cleared and keeps its capacity from the pass
        // before.
        std::vector<int> every(all.size());
        std::iota(every.begin(), every.end(), 0);
        rows.clear();
        std::copy_if(every.begin(), every.end(), std::back_inserter(rows),
                     [&](int row) { return VehiclesPageState::matches(all.at(row), c); });
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            if (VehiclesPageState::keyLess(all.at(a), all.at(b), order))
                return true;
            if (VehiclesPageState::keyLess(all.at(b), all.at(a), order))
                return false;
            return a < b;
        });
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["shown"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_FilterModel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBaseline)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
