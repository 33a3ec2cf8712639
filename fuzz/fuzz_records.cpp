// The JSON reader against the library's, then every record decoder and the store's list readers
// over one JSON value. A decoder may refuse a value only with RecordFormatError; a record it accepts
// must read back from the form it is cached and sent in, and that form must be stable from then on.

#include "fuzz_support.h"

#include "data/store/store_support.h"
#include "models/app_notification.h"
#include "models/app_user.h"
#include "models/dashboard_summary.h"
#include "models/driver.h"
#include "models/fine_record.h"
#include "models/fuel_record.h"
#include "models/fuel_station.h"
#include "models/json_text.h"
#include "models/maintenance_schedule.h"
#include "models/managed_user.h"
#include "models/offline_fuel_record.h"
#include "models/offline_trip.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "models/vehicle_document.h"

namespace {

const QDateTime kNow = fuzz::FixedClock().now();

template<typename Decode>
void decodeOnly(const Json& json, Decode decode)
{
    try {
        (void)decode(json);
    } catch (const RecordFormatError&) {
    }
}

// decode, encode: the record's reader and writer (the writer's form is what the cache and the
// server get back).
template<typename Decode, typename Encode>
void roundTrip(const Json& json, Decode decode, Encode encode)
{
    std::optional<Json> written;
    try {
        written = encode(decode(json));
    } catch (const RecordFormatError&) {
        return;
    }
    try {
        const Json again = encode(decode(*written));
        fuzz::check(again == *written, "the written form of a record changes when read and written again");
    } catch (const RecordFormatError&) {
        fuzz::fault("a record's own written form does not read back");
    }
}

template<typename Record>
void list(const Json& json)
{
    using namespace store_support;
    try {
        (void)buildList<Record>(extractList(json));
    } catch (const RecordFormatError&) {
    }
    try {
        (void)buildList<Record>(requireArray(json));
    } catch (const RecordFormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Read as the application reads server answers and stored values.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Json json = JsonText::parseOrDiscarded(text);
    if (json.is_discarded())
        return 0;
    // What the application's own reader accepts, the library reads alike (refusals are the
    // library's by construction).
    const Json library = Json::parse(text.begin(), text.end(), nullptr, false);
    fuzz::check(!library.is_discarded() && library.dump() == json.dump(), "a text reads differently from the library");

    auto enc = [](const auto& r) { return r.toJson(); };
    roundTrip(json, [](const Json& j) { return Vehicle::fromJson(j); },
              [](const Vehicle& v) { return v.toJson(kNow); });
    roundTrip(json, [](const Json& j) { return Driver::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return Trip::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return FuelRecord::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return FuelStation::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return FineRecord::fromJson(j, kNow); }, enc);
    roundTrip(json, [](const Json& j) { return MaintenanceSchedule::fromJson(j, kNow); }, enc);
    roundTrip(json, [](const Json& j) { return OfflineFuelRecord::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return OfflineTrip::fromJson(j); }, enc);
    roundTrip(json, [](const Json& j) { return AppUser::fromSavedJson(j); }, enc);
    decodeOnly(json, [](const Json& j) { return AppNotification::fromJson(j, kNow); });
    decodeOnly(json, [](const Json& j) { return ManagedUser::fromJson(j); });
    decodeOnly(json, [](const Json& j) { return VehicleDocument::fromJson(j, kNow); });
    decodeOnly(json, [](const Json& j) { return DashboardSummary::fromJson(j); });

    list<Vehicle>(json);
    list<Driver>(json);
    list<Trip>(json);
    list<FuelRecord>(json);
    list<FuelStation>(json);
    list<ManagedUser>(json);
    list<AppNotification>(json);
    list<FineRecord>(json);
    list<MaintenanceSchedule>(json);
    list<VehicleDocument>(json);
    return 0;
}
