#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadVehicles()
{
    co_await loadList(QStringLiteral("/api/vehicles?size=100"), &m_vehicles, ListShape::ArrayOrPage,
                      ListCacheSlot<Vehicle>{&LocalStorageService::cacheVehicles, &LocalStorageService::loadVehicles});
}

QCoro::Task<void> AppStore::saveVehicle(Vehicle vehicle)
{
    QPointer<AppStore> self(this);
    const Json body = vehicle.toJson(now());
    std::optional<Json> answer;
    if (vehicle.id()) {
        answer = co_await m_api->put(QStringLiteral("/api/vehicles/%1").arg(*vehicle.id()), body);
    } else {
        const RequestOptions options = withKey(newClientId());
        answer = co_await m_api->post(QStringLiteral("/api/vehicles"), body, options);
    }
    if (!self)
        co_return;
    const Vehicle saved = (answer && answer->is_object()) ? Vehicle::fromJson(*answer) : vehicle;
    if (vehicle.id())
        m_vehicles.replace(saved);
    else
        m_vehicles.append(saved);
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
    if (!found || !found->id())
        co_return;
    QPointer<AppStore> self(this);
    co_await m_api->post(QStringLiteral("/api/vehicles/%1/deactivate").arg(*found->id()), Json::object());
    if (!self)
        co_return;
    m_vehicles.replace(found->copyWith(QStringLiteral("Inativo")));
    notify();
}

