/*
 * Keeps the store's vehicle list in step with the server's vehicle endpoints. getAllPages follows
 * a paged listing until it is complete and returns the items as one JSON array, and loadVehicles
 * reaches it through loadList so the whole fleet is held. Saving, km correction and deactivation
 * each send one request. If the store still exists afterwards, they patch m_vehicles and call
 * notify. vehicleCosts only reads a summary and changes no state.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"
#include "models/json_read.h"

using namespace store_support;

QCoro::Task<Json> AppStore::getAllPages(QString path)
{
    // Each await is followed by a check of self, so a store destroyed meanwhile is never touched
    // and the items gathered so far are returned.
    QPointer<AppStore> self(this);
    Json all = Json::array();
    for (int page = 0;; ++page) {
        const QChar join = path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        const QString pagePath = QStringLiteral("%1%2page=%3&size=%4").arg(path).arg(join).arg(page).arg(kPageSize);
        const Json answer = co_await m_api->get(pagePath);
        if (!self)
            co_return all;
        Json content = extractList(answer);
        for (Json& item : content)
            all.push_back(std::move(item));
        // A plain array has no paging to follow, and an empty page ends the loop even if the
        // server ignores the page parameter.
        if (!answer.is_object() || content.empty())
            co_return all;
        const auto total = answer.find("totalElements");
        // Stop when totalElements is missing or not a number, or once that many items are held:
        // with 250 in total and pages of 100, the third page brings the count to 250 and ends the
        // loop.
        if (total == answer.end() || !total->is_number() || qint64(all.size()) >= total->get<qint64>())
            co_return all;
        // The server's own page count (its page size may be smaller than ours) bounds the asking.
        const auto pages = answer.find("totalPages");
        if (pages != answer.end() && pages->is_number() && page + 1 >= pages->get<qint64>())
            co_return all;
    }
}

QCoro::Task<void> AppStore::loadVehicles()
{
    // Trips, fuel records and the offline queues find vehicles by plate: the whole fleet is needed.
    co_await loadList(QStringLiteral("/api/vehicles"), &m_vehicles, ListShape::AllPages,
                      ListCacheSlot<Vehicle>{&LocalStorageService::cacheVehicles, &LocalStorageService::loadVehicles});
}

QCoro::Task<AppStore::VehicleCosts> AppStore::vehicleCosts(int vehicleId)
{
    const Json answer = co_await m_api->get(QStringLiteral("/api/vehicles/%1/costs").arg(vehicleId));
    // A reply that JsonRead rejects raises RecordFormatError, which is reported as an ApiException
    // with status 0 like other server failures.
    try {
        JsonRead::requireObject(answer, "custos do veiculo");
        VehicleCosts costs;
        costs.fuel = JsonRead::decimal(answer, "fuelCost");
        costs.fuelLiters = JsonRead::decimal(answer, "fuelLiters");
        costs.fuelCount = JsonRead::integer(answer, "fuelCount");
        costs.maintenance = JsonRead::decimal(answer, "maintenanceCost");
        costs.fines = JsonRead::decimal(answer, "fineCost");
        costs.fineCount = JsonRead::integer(answer, "fineCount");
        costs.tripCount = JsonRead::integer(answer, "tripCount");
        costs.tripKm = JsonRead::integer(answer, "tripKm");
        co_return costs;
    } catch (const RecordFormatError&) {
        throw ApiException(0, QStringLiteral("Resposta invalida do servidor."));
    }
}

QCoro::Task<void> AppStore::saveVehicle(Vehicle vehicle)
{
    QPointer<AppStore> self(this);
    const Json body = vehicle.toJson(now());
    std::optional<Json> answer;
    // An existing vehicle is updated with PUT; a new one is created with POST carrying a key made
    // from a fresh client id.
    if (vehicle.id()) {
        answer = co_await m_api->put(QStringLiteral("/api/vehicles/%1").arg(*vehicle.id()), body);
    } else {
        const RequestOptions options = withKey(newClientId());
        answer = co_await m_api->post(QStringLiteral("/api/vehicles"), body, options);
    }
    if (!self)
        co_return;
    // An object answer gives the server's version; otherwise the vehicle as sent is kept, so a new
    // vehicle may stay without an id.
    const Vehicle saved = (answer && answer->is_object()) ? Vehicle::fromJson(*answer) : vehicle;
    if (vehicle.id())
        m_vehicles.replace(saved);
    else
        m_vehicles.append(saved);
    notify();
}

QCoro::Task<void> AppStore::correctVehicleKm(int vehicleId, int km, QString reason)
{
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["currentKm"] = km;
    body["reason"] = text(reason);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/vehicles/%1/correct-km").arg(vehicleId), body);
    if (!self)
        co_return;
    if (answer && answer->is_object())
        m_vehicles.replace(Vehicle::fromJson(*answer));
    notify();
}

QCoro::Task<void> AppStore::deactivateVehicle(QString plate)
{
    std::optional<Vehicle> found;
    for (const Vehicle& v : std::as_const(m_vehicles)) {
        if (v.plate() == plate) {
            found = v;
            break;
        }
    }
    // Only the first loaded vehicle with the plate is used; an unknown plate or a vehicle without
    // an id returns without any request.
    if (!found || !found->id())
        co_return;
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/vehicles/%1/deactivate").arg(*found->id()), Json::object());
    if (!self)
        co_return;
    // The copy taken before the request is updated through copyWith with "Inativo" instead of
    // reloading the fleet.
    m_vehicles.replace(found->copyWith(QStringLiteral("Inativo")));
    notify();
}

