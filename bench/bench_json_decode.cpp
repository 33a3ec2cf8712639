// JSON text -> records for the lists loaded at sign-in. Reports time and throughput per list and for
// the whole sign-in load (100 vehicles, 1,000 trips, 1,000 fuel records, 1,000 drivers).

#include "models/driver.h"
#include "models/fuel_record.h"
#include "models/trip.h"
#include "models/vehicle.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QList>
#include <string>

namespace {

// Builds JSON array text for each list loaded at sign-in from fixed patterns of the loop index,
// then times turning that text back into QLists of records. decode parses the whole text into one
// Json array and calls each record type's fromJson per element, and decodeList repeats that inside
// the benchmark loop. Each benchmark builds its input once in a function-local static, so
// generating the text stays outside the timed loop and is shared by all repetitions.
// BM_ParseOnlyTrips1000 times the parse step alone on the same trips text, and BM_DecodeSignInLoad
// runs all four decodes in one iteration.
const char* const departments[] = {"Obras", "Saude", "Educacao", "Administracao", "Transporte"};

// Fields vary with i so the records differ in length and content: i = 3 gives plate "ABC1003",
// brand "Fiat" (odd i), year 2018 and departments[3]. Every seventh vehicle, starting at i = 0,
// has MAINTENANCE status.
std::string vehiclesText(int count)
{
    Json array = Json::array();
    for (int i = 0; i < count; ++i) {
        Json v = Json::object();
        v["id"] = i + 1;
        v["plate"] = "ABC" + std::to_string(1000 + i);
        v["brand"] = i % 2 ? "Fiat" : "Volkswagen";
        v["model"] = i % 2 ? "Strada Freedom 1.3" : "Gol 1.0";
        v["year"] = 2015 + i % 10;
        v["department"] = departments[i % 5];
        v["currentKm"] = 10000 + i * 137;
        v["lastMaintenanceKm"] = 10000 + i * 100;
        v["maintenanceIntervalKm"] = 10000;
        v["status"] = i % 7 ? "ACTIVE" : "MAINTENANCE";
        v["photoUrl"] = "/files/vehicles/" + std::to_string(i) + ".jpg";
        v["chassis"] = "9BD17164G" + std::to_string(5000000 + i);
        v["renavam"] = std::to_string(100000000 + i);
        v["color"] = "Branco";
        v["category"] = "Utilitario";
        v["fuel"] = "Flex";
        v["tankCapacityL"] = 55.0;
        v["purchaseDate"] = "2021-03-15";
        v["purchaseValue"] = 89900.9;
        v["acquisitionType"] = "Compra";
        v["bidProcess"] = "PL " + std::to_string(i) + "/2021";
        v["warrantyUntil"] = "2024-03-15";
        // The three deactivation fields are JSON null, so every vehicle record carries nulls as
        // well as values.
        v["deactivationDate"] = nullptr;
        v["deactivationReason"] = nullptr;
        v["saleValue"] = nullptr;
        array.push_back(std::move(v));
    }
    // The length of the returned text is what the byte throughput is computed from.
    return array.dump();
}

// Each trip nests one of 100 vehicles and one of 50 drivers by i % 100 and i % 50: i = 150 gives
// vehicle id 51 with plate "ABC1050" and driver id 1, "Motorista Numero 0".
std::string tripsText(int count)
{
    Json array = Json::array();
    for (int i = 0; i < count; ++i) {
        Json t = Json::object();
        t["id"] = i + 1;
        t["vehicle"] = {{"id", i % 100 + 1}, {"plate", "ABC" + std::to_string(1000 + i % 100)}};
        t["driver"] = {{"id", i % 50 + 1}, {"name", "Motorista Numero " + std::to_string(i % 50)}};
        t["origin"] = "Garagem Municipal, Rua das Flores 100";
        t["destination"] = "Unidade Basica de Saude Centro";
        t["purpose"] = "Transporte de equipe";
        t["startKm"] = 10000 + i * 20;
        t["estimatedDistanceKm"] = 12.4;
        t["endKm"] = 10000 + i * 20 + 13;
        t["odometerPhotoUrl"] = "/files/odometer/" + std::to_string(i) + ".jpg";
        t["observations"] = nullptr;
        // startedAt carries six fractional digits and finishedAt none, so each record holds both
        // timestamp forms.
        t["startedAt"] = "2026-11-20T08:15:30.123456";
        t["finishedAt"] = "2026-11-20T09:02:11";
        t["startLatitude"] = -23.55052;
        t["startLongitude"] = -46.633308;
        t["endLatitude"] = -23.5612;
        t["endLongitude"] = -46.6559;
        t["gpsDistanceKm"] = 13.27;
        t["status"] = "FINISHED";
        array.push_back(std::move(t));
    }
    return array.dump();
}

// Like the trips, each fuel record nests a vehicle chosen by i % 100, but names its driver through
// flat driverId and driverName fields; records with i divisible by 3 are PENDING, the rest
// APPROVED.
std::string fuelText(int count)
{
    Json array = Json::array();
    for (int i = 0; i < count; ++i) {
        Json f = Json::object();
        f["id"] = i + 1;
        f["vehicle"] = {{"id", i % 100 + 1}, {"plate", "ABC" + std::to_string(1000 + i % 100)}};
        f["driverId"] = i % 50 + 1;
        f["driverName"] = "Motorista Numero " + std::to_string(i % 50);
        f["liters"] = 38.72;
        f["totalValue"] = 231.55;
        f["odometerKm"] = 10000 + i * 45;
        f["status"] = i % 3 ? "APPROVED" : "PENDING";
        f["invoiceFileUrl"] = "/files/invoices/" + std::to_string(i) + ".jpg";
        f["odometerPhotoUrl"] = "/files/odometer/" + std::to_string(i) + ".jpg";
        f["createdAt"] = "2026-11-20T10:00:00";
        array.push_back(std::move(f));
    }
    return array.dump();
}

// document is the eleven-digit number 10000000000 + i, built from a long long because it exceeds
// int; active is false when i is a multiple of 9, and status is ON_TRIP when i is a multiple of 4.
std::string driversText(int count)
{
    Json array = Json::array();
    for (int i = 0; i < count; ++i) {
        Json d = Json::object();
        d["id"] = i + 1;
        d["name"] = "Motorista Numero " + std::to_string(i);
        d["document"] = std::to_string(10000000000LL + i);
        d["phone"] = "(11) 9" + std::to_string(80000000 + i);
        d["department"] = departments[i % 5];
        d["active"] = i % 9 != 0;
        d["status"] = i % 4 ? "AVAILABLE" : "ON_TRIP";
        d["photoUrl"] = "/files/drivers/" + std::to_string(i) + ".jpg";
        d["cnhPhotoUrl"] = nullptr;
        array.push_back(std::move(d));
    }
    return array.dump();
}

// Parses the whole text before building any record, so the parse and the construction are timed
// together. reserve sizes the list from the parsed element count, so the appends do not regrow it;
// fromJson is called once per element, in array order.
template<typename Record>
QList<Record> decode(const std::string& text)
{
    const Json array = Json::parse(text);
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array)
        records.append(Record::fromJson(element));
    return records;
}

template<typename Record>
void decodeList(benchmark::State& state, const std::string& text)
{
    // DoNotOptimize keeps the decoded list observable so the decode cannot be dropped; the list is
    // destroyed at the end of each iteration, so freeing it is timed too.
    for (auto _ : state) {
        QList<Record> records = decode<Record>(text);
        benchmark::DoNotOptimize(records);
    }
    // Throughput is iterations times the input length, so MB/s measures JSON text read, not
    // records produced.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_DecodeVehicles100(benchmark::State& state)
{
    // The static is initialised on the first call only, before the timed loop, and reused by every
    // later repetition.
    static const std::string text = vehiclesText(100);
    decodeList<Vehicle>(state, text);
}

void BM_DecodeTrips1000(benchmark::State& state)
{
    static const std::string text = tripsText(1000);
    decodeList<Trip>(state, text);
}

void BM_DecodeFuelRecords1000(benchmark::State& state)
{
    static const std::string text = fuelText(1000);
    decodeList<FuelRecord>(state, text);
}

void BM_DecodeDrivers1000(benchmark::State& state)
{
    static const std::string text = driversText(1000);
    decodeList<Driver>(state, text);
}

// Parsing alone, to tell the JSON parser's share from the records' share.
void BM_ParseOnlyTrips1000(benchmark::State& state)
{
    static const std::string text = tripsText(1000);
    for (auto _ : state) {
        // Only the parse is timed; the value is discarded each iteration, with no records built
        // from it.
        Json j = Json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The whole sign-in load; its time against the 250 ms sign-in goal gives the decoding share.
void BM_DecodeSignInLoad(benchmark::State& state)
{
    // Each list's text is its own static, generated once on the first run; it is identical to the
    // text of the matching per-list benchmark but stored separately.
    static const std::string vehicles = vehiclesText(100);
    static const std::string trips = tripsText(1000);
    static const std::string fuel = fuelText(1000);
    static const std::string drivers = driversText(1000);
    for (auto _ : state) {
        auto v = decode<Vehicle>(vehicles);
        auto t = decode<Trip>(trips);
        auto f = decode<FuelRecord>(fuel);
        auto d = decode<Driver>(drivers);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(d);
    }
    const auto bytes = vehicles.size() + trips.size() + fuel.size() + drivers.size();
    // Bytes are the sum of all four texts, so throughput covers the whole load. For the percentage
    // below: at 50 ms per load the counter gives 0.05 × 400 = 20, that is 20 % of the goal.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    // Percent of 250 ms per load: total seconds / iterations * 400, via an inverted rate.
    state.counters["pct_of_250ms"] = benchmark::Counter(static_cast<double>(state.iterations()) / 400.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Every benchmark reports in milliseconds; BENCHMARK_MAIN supplies main, which runs them in this
// registration order unless a filter is given.
BENCHMARK(BM_DecodeVehicles100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTrips1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFuelRecords1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDrivers1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnlyTrips1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSignInLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
