// Reading the lists of the sign-in (1,000 trips, fuel records, drivers and vehicles, each a page as
// the server writes it) from their text: the app's reader (simdjson into Json values) beside the
// app's former hand-written one and the JSON library's own parser, each alone and with the records
// built from the values; simdjson's parse alone; and, for trips, simdjson straight into the records
// without Json values between. Time per answer and MB/s per list.
//
// Every reader is checked against the library's value before it is timed: a reader that reads a
// list differently stops the benchmark.

#include "models/driver.h"
#include "models/fuel_record.h"
#include "models/json_read.h"
#include "models/json_text.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "data/store/store_support.h"
#include "hand_json_reader.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// ---- the answers ---------------------------------------------------------------------------------

const char* const kDepartments[] = {"Obras", "Saúde", "Educação", "Administração", "Transporte"};
// Builds four paged list answers of 1,000 records each and times several ways of reading them into
// Json values and on into records through store_support's extractList and buildList. The answer
// text is generated once into a static array indexed by the List enum, and each per-list benchmark
// is registered over that enum's range, so its argument picks the answer. Before any timing,
// sameAsLibrary compares a reader's dumped value with the library's, and the direct simdjson trip
// reader is compared trip by trip through toJson; a mismatch ends that benchmark with an error.
// The direct reader and the parse-only benchmark share one static simdjson parser.
const char* const kPlaces[] = {"Garagem Municipal, Rua das Flores 100", "Unidade Básica de Saúde Centro",
                               "Escola Estadual João XXIII", "Prefeitura, Praça da Matriz 1",
                               "Almoxarifado Central"};

// i % 1000 keeps plates within ABC1000 to ABC1999, so index 1005 reuses the plate of index 5.
std::string plate(int i)
{
    return "ABC" + std::to_string(1000 + i % 1000);
}

// Month 1 to 12 and day 1 to 28 come from i, so every generated date exists; i = 13 at hour 8
// gives 2026-02-14T08:13:31. The 19 characters fit the 32-byte buffer.
std::string dateTime(int i, int hour)
{
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02d-%02dT%02d:%02d:%02d", 1 + i % 12, 1 + i % 28, hour, i % 60,
                  (i * 7) % 60);
    return text;
}

// The nested vehicle summary that trips and fuel records carry; its id and plate repeat every
// 1,000 indices, as plate() does.
Json vehicleRef(int i)
{
    return Json{{"id", i % 1000 + 1},
                {"plate", plate(i)},
                {"brand", i % 2 ? "Fiat" : "Volkswagen"},
                {"model", i % 2 ? "Strada Freedom 1.3" : "Gol 1.0"},
                {"department", kDepartments[i % 5]}};
}

// A page of the server's list answers, as GET /api/...?size=N gives it.
std::string page(Json content)
{
    // Wraps the array in paging fields describing one page that holds every element, so
    // totalElements, size and numberOfElements all equal the count, and empty is true only for
    // zero elements.
    const auto n = content.size();
    Json p = Json::object();
    p["totalElements"] = n;
    p["totalPages"] = 1;
    p["size"] = n;
    p["number"] = 0;
    p["numberOfElements"] = n;
    p["first"] = true;
    p["last"] = true;
    p["empty"] = n == 0;
    p["content"] = std::move(content);
    return p.dump();
}

// nextMaintenanceKm is lastMaintenanceKm plus the 10,000 interval: for i = 2, 10200 + 10000 =
// 20200. Accented names such as "Utilitário" put multi-byte UTF-8 into the text.
std::string vehiclesAnswer(int count)
{
    Json content = Json::array();
    for (int i = 0; i < count; ++i) {
        Json v = Json::object();
        v["id"] = i + 1;
        v["plate"] = plate(i);
        v["brand"] = i % 2 ? "Fiat" : "Volkswagen";
        v["model"] = i % 2 ? "Strada Freedom 1.3" : "Gol 1.0";
        v["year"] = 2015 + i % 10;
        v["department"] = kDepartments[i % 5];
        v["currentKm"] = 10000 + i * 137;
        v["lastMaintenanceKm"] = 10000 + i * 100;
        v["maintenanceIntervalKm"] = 10000;
        v["nextMaintenanceKm"] = 20000 + i * 100;
        v["status"] = i % 7 ? "ACTIVE" : "MAINTENANCE";
        v["photoUrl"] = "/files/vehicles/" + std::to_string(i) + ".jpg";
        v["chassis"] = "9BD17164G" + std::to_string(5000000 + i);
        v["renavam"] = std::to_string(100000000 + i);
        v["color"] = "Branco";
        v["category"] = "Utilitário";
        v["fuel"] = "Flex";
        v["tankCapacityL"] = 55.0;
        v["purchaseDate"] = "2021-03-15";
        v["purchaseValue"] = 89900.9;
        v["acquisitionType"] = "Compra";
        v["bidProcess"] = "PL " + std::to_string(i) + "/2021";
        v["warrantyUntil"] = "2024-03-15";
        v["deactivationDate"] = nullptr;
        v["deactivationReason"] = nullptr;
        v["saleValue"] = nullptr;
        content.push_back(std::move(v));
    }
    return page(std::move(content));
}

// One trip in ten, those with i divisible by 10, is still IN_PROGRESS: its endKm, finishedAt, end
// coordinates and gpsDistanceKm are null and trackingActive is true, so readers meet both the
// filled and the null form of these fields.
std::string tripsAnswer(int count)
{
    Json content = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool finished = i % 10 != 0;
        Json t = Json::object();
        t["id"] = i + 1;
        t["vehicle"] = vehicleRef(i);
        t["driver"] = {{"id", i % 1000 + 1}, {"name", "Motorista Carga " + std::to_string(10000 + i % 1000)}};
        t["origin"] = kPlaces[i % 5];
        t["destination"] = kPlaces[(i + 2) % 5];
        t["purpose"] = "Transporte de equipe";
        t["startKm"] = 10000 + i * 20;
        t["estimatedDistanceKm"] = 12.4;
        // Both branches are wrapped in Json so the conditional has one type; an int and nullptr
        // alone share none.
        t["endKm"] = finished ? Json(10000 + i * 20 + 13) : Json(nullptr);
        t["odometerPhotoUrl"] = "/files/odometer/" + std::to_string(i) + ".jpg";
        t["startOdometerPhotoUrl"] = "/files/odometer/" + std::to_string(i) + ".jpg";
        t["endOdometerPhotoUrl"] = nullptr;
        // Every fourth trip, i divisible by 4, has observation text; the others have null.
        t["observations"] = i % 4 ? Json(nullptr) : Json("Pneu traseiro calibrado no posto");
        t["startedAt"] = dateTime(i, 8);
        t["finishedAt"] = finished ? Json(dateTime(i, 9)) : Json(nullptr);
        // Coordinates shift by 1e-5 degrees per index, so the trips carry distinct decimal values
        // rather than one repeated literal.
        t["startLatitude"] = -22.90556 - i * 1e-5;
        t["startLongitude"] = -47.06083 + i * 1e-5;
        t["endLatitude"] = finished ? Json(-22.9123 - i * 1e-5) : Json(nullptr);
        t["endLongitude"] = finished ? Json(-47.0559 + i * 1e-5) : Json(nullptr);
        t["gpsDistanceKm"] = finished ? Json(13.27) : Json(nullptr);
        t["status"] = finished ? "FINISHED" : "IN_PROGRESS";
        t["trackingActive"] = !finished;
        content.push_back(std::move(t));
    }
    return page(std::move(content));
}

// reviewedAt is null exactly when status is PENDING, since both test i % 3; fuelType follows the
// same test, ETANOL when i is divisible by 3.
std::string fuelAnswer(int count)
{
    Json content = Json::array();
    for (int i = 0; i < count; ++i) {
        Json f = Json::object();
        f["id"] = i + 1;
        f["vehicle"] = vehicleRef(i);
        f["driverId"] = i % 1000 + 1;
        f["driverName"] = "Motorista Carga " + std::to_string(10000 + i % 1000);
        f["odometerKm"] = 10000 + i * 45;
        f["fuelType"] = i % 3 ? "GASOLINA" : "ETANOL";
        f["liters"] = 38.72;
        f["totalValue"] = 231.55;
        f["pricePerLiter"] = 5.98;
        f["status"] = i % 3 ? "APPROVED" : "PENDING";
        f["invoiceFileUrl"] = "/files/invoices/" + std::to_string(i) + ".jpg";
        f["odometerPhotoUrl"] = "/files/odometer/" + std::to_string(i) + ".jpg";
        f["nfceKey"] = nullptr;
        f["exceedsTankCapacity"] = false;
        f["createdAt"] = dateTime(i, 10);
        f["reviewedAt"] = i % 3 ? Json(dateTime(i, 11)) : Json(nullptr);
        content.push_back(std::move(f));
    }
    return page(std::move(content));
}

// document steps by 7919 per index, computed in long long so 10000000000 + 999 × 7919 stays exact.
std::string driversAnswer(int count)
{
    Json content = Json::array();
    for (int i = 0; i < count; ++i) {
        Json d = Json::object();
        d["id"] = i + 1;
        d["name"] = "Motorista Carga " + std::to_string(10000 + i);
        d["document"] = std::to_string(10000000000LL + i * 7919LL);
        d["phone"] = "(19) 90000-" + std::to_string(1000 + i);
        d["department"] = kDepartments[i % 5];
        d["active"] = i % 9 != 0;
        d["status"] = i % 4 ? "AVAILABLE" : "ON_TRIP";
        d["photoUrl"] = nullptr;
        d["cnhPhotoUrl"] = nullptr;
        d["userId"] = nullptr;
        content.push_back(std::move(d));
    }
    return page(std::move(content));
}

// The enum values index the answers array and the names in listName, and lists() registers the
// range Trips to Vehicles, so their order must match those tables.
enum List { Trips, FuelRecords, Drivers, Vehicles };
constexpr int kCount = 1000;

// The four answers are built on first use and kept for the life of the process; at() throws
// std::out_of_range for a list outside 0 to 3.
const std::string& answer(int list)
{
    static const std::array<std::string, 4> answers{tripsAnswer(kCount), fuelAnswer(kCount), driversAnswer(kCount),
                                                    vehiclesAnswer(kCount)};
    return answers.at(size_t(list));
}

const char* listName(int list)
{
    static const char* const names[] = {"trips", "fuel records", "drivers", "vehicles"};
    return names[list];
}

// simdjson's reader, kept between answers as the app's is not (the floor of any reader built on it).
simdjson::dom::parser& simdParser()
{
    // A function-local static created on the first call and reused, so capacity grown by one parse
    // serves the next.
    static simdjson::dom::parser parser;
    return parser;
}

// ---- simdjson straight into trips (the same reading rules as Trip::fromJson) ---------------------

namespace direct {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Every reading failure in the direct reader ends here with RecordFormatError naming the key and
// what was expected, for example "endKm: expected integer".
[[noreturn]] void wrong(std::string_view key, const char* expected)
{
    throw RecordFormatError(std::string(key) + ": expected " + expected);
}

// One pass over the fields: simdjson's own lookup walks the object once per key.
template<size_t N>
struct Fields
{
    // Slot i holds the value found for names[i]; a slot whose key was absent keeps a
    // default-constructed element.
    std::array<element, N> values;
    // Value-initialised to all false, so a key missing from the object, or null in it, reads as
    // absent.
    std::array<bool, N> present{};
};

// Walks the object's members once, matching each key against the N names by linear search; a match
// fills that slot and stops the inner search, and unknown keys are ignored. If a key occurs twice,
// the later member overwrites the earlier. Throws, naming what, when e is not an object.
template<size_t N>
Fields<N> fields(element e, const std::array<std::string_view, N>& names, const char* what)
{
    object obj;
    if (e.get_object().get(obj) != simdjson::SUCCESS)
        wrong(what, "object");
    Fields<N> f;
    for (const simdjson::dom::key_value_pair kv : obj) {
        // Skipping nulls here is what lets the opt readers return nullopt for a JSON null as well
        // as for a missing key.
        if (kv.value.is_null())
            continue;
        for (size_t i = 0; i < N; ++i) {
            if (names[i] == kv.key) {
                f.values[i] = kv.value;
                f.present[i] = true;
                break;
            }
        }
    }
    return f;
}

// Absent gives nullopt; a present non-string throws; a string is converted from UTF-8 using its
// explicit length.
std::optional<QString> optText(element v, bool present, std::string_view key)
{
    if (!present)
        return std::nullopt;
    std::string_view s;
    if (v.get_string().get(s) != simdjson::SUCCESS)
        wrong(key, "text");
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// is_number also admits integers, which convert to double, so "12" and "12.4" as JSON numbers both
// read.
std::optional<double> optDecimal(element v, bool present, std::string_view key)
{
    if (!present)
        return std::nullopt;
    if (!v.is_number())
        wrong(key, "number");
    return double(v);
}

// Tries a signed 64-bit integer first and range-checks it against int. A value simdjson holds as
// unsigned 64-bit lies above the int64 range, so it is rejected. Otherwise a finite double with no
// fraction inside int's range is accepted, so 42.0 reads as 42 while 42.5 or 1e300 throws; a
// string fails both tests and throws.
std::optional<int> optInteger(element v, bool present, std::string_view key)
{
    if (!present)
        return std::nullopt;
    int64_t i = 0;
    if (v.get_int64().get(i) == simdjson::SUCCESS) {
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            wrong(key, "integer in range");
        return int(i);
    }
    if (v.type() == element_type::UINT64)
        wrong(key, "integer in range");
    double d = 0;
    if (v.get_double().get(d) == simdjson::SUCCESS && std::isfinite(d) && d == std::trunc(d)
        && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
        return int(d);
    wrong(key, "integer");
}

// Only the JSON type is checked here; what an unparseable date string yields is decided by
// JsonRead::parseIsoDateTime.
std::optional<QDateTime> optDate(element v, bool present, std::string_view key)
{
    if (!present)
        return std::nullopt;
    std::string_view s;
    if (v.get_string().get(s) != simdjson::SUCCESS)
        wrong(key, "date text");
    return JsonRead::parseIsoDateTime(s);
}

// The enum indexes the names array, so both must list the keys in the same order, and Count sizes
// the array. Text and number fields that the record stores without optional fall back to an empty
// string or 0 when absent or null; the others stay nullopt.
Trip trip(element e)
{
    enum {
        Id, Vehicle, Driver, Origin, Destination, Purpose, StartKm, Estimate, EndKm, Photo, Observations,
        StartedAt, FinishedAt, StartLat, StartLng, EndLat, EndLng, Gps, Status, Count
    };
    static constexpr std::array<std::string_view, Count> names{
        "id",           "vehicle",   "driver",     "origin",       "destination",   "purpose",
        "startKm",      "estimatedDistanceKm",     "endKm",        "odometerPhotoUrl", "observations",
        "startedAt",    "finishedAt", "startLatitude", "startLongitude", "endLatitude", "endLongitude",
        "gpsDistanceKm", "status"};
    const auto f = fields(e, names, "trip");
    Trip::Data d;
    d.id = optInteger(f.values[Id], f.present[Id], "id");
    // Only the plate is read from the nested vehicle; a vehicle object without one gives an empty
    // string.
    if (f.present[Vehicle]) {
        static constexpr std::array<std::string_view, 1> vehicleNames{"plate"};
        const auto v = fields(f.values[Vehicle], vehicleNames, "vehicle");
        d.plate = optText(v.values[0], v.present[0], "plate").value_or(QString());
    }
    if (f.present[Driver]) {
        // Only name and id are read from the nested driver; its other keys are ignored.
        static constexpr std::array<std::string_view, 2> driverNames{"name", "id"};
        const auto v = fields(f.values[Driver], driverNames, "driver");
        d.driver = optText(v.values[0], v.present[0], "name").value_or(QString());
        d.driverId = optInteger(v.values[1], v.present[1], "id");
    }
    d.origin = optText(f.values[Origin], f.present[Origin], "origin").value_or(QString());
    d.destination = optText(f.values[Destination], f.present[Destination], "destination").value_or(QString());
    d.purpose = optText(f.values[Purpose], f.present[Purpose], "purpose").value_or(QString());
    d.startKm = optInteger(f.values[StartKm], f.present[StartKm], "startKm").value_or(0);
    d.estimatedDistanceKm = optDecimal(f.values[Estimate], f.present[Estimate], "estimatedDistanceKm").value_or(0.0);
    d.endKm = optInteger(f.values[EndKm], f.present[EndKm], "endKm");
    d.odometerPhotoUrl = optText(f.values[Photo], f.present[Photo], "odometerPhotoUrl");
    d.observations = optText(f.values[Observations], f.present[Observations], "observations");
    d.startedAt = optDate(f.values[StartedAt], f.present[StartedAt], "startedAt");
    d.finishedAt = optDate(f.values[FinishedAt], f.present[FinishedAt], "finishedAt");
    d.startLatitude = optDecimal(f.values[StartLat], f.present[StartLat], "startLatitude");
    d.startLongitude = optDecimal(f.values[StartLng], f.present[StartLng], "startLongitude");
    d.endLatitude = optDecimal(f.values[EndLat], f.present[EndLat], "endLatitude");
    d.endLongitude = optDecimal(f.values[EndLng], f.present[EndLng], "endLongitude");
    d.gpsDistanceKm = optDecimal(f.values[Gps], f.present[Gps], "gpsDistanceKm");
    d.serverStatus = optText(f.values[Status], f.present[Status], "status");
    return Trip(std::move(d));
}

// Parses the whole page, takes its content array and builds one Trip per element in order; any
// failure throws RecordFormatError. The elements point into the parser's buffer, which the next
// parse reuses, so they are read fully here before returning.
QList<Trip> trips(simdjson::dom::parser& parser, std::string_view text)
{
    element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS)
        throw RecordFormatError("not JSON");
    simdjson::dom::array content;
    // This also fails when the root is not an object.
    if (root["content"].get_array().get(content) != simdjson::SUCCESS)
        throw RecordFormatError("content: expected an array");
    QList<Trip> list;
    list.reserve(qsizetype(content.size()));
    for (const element item : content)
        list.append(trip(item));
    return list;
}

} // namespace direct

// ---- the readers under test ----------------------------------------------------------------------

enum Reader { AppReader, HandReader, LibraryParser };

// When HandJsonReader::read gives no value, the library's parse produces the result instead, so a
// text the hand reader declines is timed at the library's speed.
Json readJson(Reader reader, std::string_view text)
{
    switch (reader) {
    case AppReader:
        return JsonText::parse(text);
    case HandReader:
        if (std::optional<Json> value = HandJsonReader::read(text))
            return std::move(*value);
        return Json::parse(text.begin(), text.end());
    case LibraryParser:
        return Json::parse(text.begin(), text.end());
    }
    // Reached only for a value outside the enum; returns a default Json.
    return {};
}

// Builds the records through store_support and returns only their count, a value that depends on
// the whole build and so keeps it from being dropped.
size_t readRecords(int list, const Json& answer)
{
    using namespace store_support;
    switch (list) {
    case Trips:
        return size_t(buildList<Trip>(extractList(answer)).size());
    case FuelRecords:
        return size_t(buildList<FuelRecord>(extractList(answer)).size());
    case Drivers:
        return size_t(buildList<Driver>(extractList(answer)).size());
    case Vehicles:
        return size_t(buildList<Vehicle>(extractList(answer)).size());
    }
    return 0;
}

// Labels the run with the list name and its size in whole KiB, for example 350,000 bytes shows as
// 341 KiB; throughput counts the answer text once per iteration.
void report(benchmark::State& state, int list)
{
    const auto bytes = answer(list).size();
    state.SetLabel(std::string(listName(list)) + ", " + std::to_string(bytes / 1024) + " KiB");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// A reader that reads a list differently from the library is not measured.
bool sameAsLibrary(benchmark::State& state, Reader reader, int list)
{
    const std::string& text = answer(list);
    // Compares dumped text, so equality also covers key order and number formatting as the library
    // prints them; it runs once per list, before the timed loop.
    if (readJson(reader, text).dump() != Json::parse(text).dump()) {
        state.SkipWithError("the reader's value differs from the library's");
        return false;
    }
    return true;
}

void toJson(benchmark::State& state, Reader reader)
{
    // range(0) is the List value registered by lists().
    const int list = int(state.range(0));
    if (!sameAsLibrary(state, reader, list))
        return;
    const std::string& text = answer(list);
    for (auto _ : state) {
        // The value is destroyed each iteration, so freeing it is part of the time.
        Json value = readJson(reader, text);
        benchmark::DoNotOptimize(value);
    }
    report(state, list);
}

void toRecords(benchmark::State& state, Reader reader)
{
    const int list = int(state.range(0));
    if (!sameAsLibrary(state, reader, list))
        return;
    const std::string& text = answer(list);
    for (auto _ : state) {
        // Both the read and the record build are timed, so subtracting the matching ToJson time
        // leaves the records' share.
        const Json value = readJson(reader, text);
        benchmark::DoNotOptimize(readRecords(list, value));
    }
    report(state, list);
}

// The app's reader (simdjson, into Json values).
void BM_AppReaderToJson(benchmark::State& state)
{
    toJson(state, AppReader);
}

void BM_AppReaderToRecords(benchmark::State& state)
{
    toRecords(state, AppReader);
}

// The app's former hand-written reader.
void BM_HandReaderToJson(benchmark::State& state)
{
    toJson(state, HandReader);
}

void BM_HandReaderToRecords(benchmark::State& state)
{
    toRecords(state, HandReader);
}

void BM_LibraryParserToJson(benchmark::State& state)
{
    toJson(state, LibraryParser);
}

// simdjson's own reading, with nothing built: the floor of any reader built on it.
void BM_SimdjsonParseOnly(benchmark::State& state)
{
    // Reuses the shared parser across iterations, so the time holds the parse without any per-run
    // allocation of the parser itself.
    const int list = int(state.range(0));
    const std::string& text = answer(list);
    auto& parser = simdParser();
    for (auto _ : state) {
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(text.data(), text.size()).get(root));
    }
    report(state, list);
}

void BM_SimdjsonDirectToTrips(benchmark::State& state)
{
    const std::string& text = answer(Trips);
    auto& parser = simdParser();
    // The expected trips come from the library's parse and the app's record builder, built once
    // outside the timed loop.
    const QList<Trip> expected = store_support::buildList<Trip>(store_support::extractList(Json::parse(text)));
    const QList<Trip> read = direct::trips(parser, text);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // value(i) yields a default Trip past the end of read, so a shorter list is compared
        // against that instead of being indexed out of range.
        if (!(read.value(i).toJson() == expected.at(i).toJson())) {
            state.SkipWithError("a trip reads differently");
            return;
        }
    }
    // Only the direct read is timed; its size is kept so the build cannot be optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(direct::trips(parser, text).size());
    report(state, Trips);
}

void lists(benchmark::internal::Benchmark* b)
{
    // DenseRange(Trips, Vehicles) registers one instance per list, 0 through 3, shown as list:0 to
    // list:3.
    b->ArgName("list")->DenseRange(Trips, Vehicles)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_LibraryParserToJson)->Apply(lists);
BENCHMARK(BM_HandReaderToJson)->Apply(lists);
BENCHMARK(BM_AppReaderToJson)->Apply(lists);
BENCHMARK(BM_SimdjsonParseOnly)->Apply(lists);
BENCHMARK(BM_HandReaderToRecords)->Apply(lists);
BENCHMARK(BM_AppReaderToRecords)->Apply(lists);
// Registered without lists(): it reads only the trips answer.
BENCHMARK(BM_SimdjsonDirectToTrips)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
