#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadTrips()
{
    // The newest trips, and every one under way however long ago it started.
    co_await loadList(QStringLiteral("/api/trips?size=1000"), &m_trips, ListShape::ArrayOrPage,
                      ListCacheSlot<Trip>{&LocalStorageService::cacheTrips, &LocalStorageService::loadTrips},
                      OnAuthFailure::Pass, QStringLiteral("/api/trips?status=OPEN,IN_PROGRESS"));
}

QCoro::Task<std::optional<int>> AppStore::startTrip(TripStartInput input)
{
    QPointer<AppStore> self(this);
    const int vehicleId = vehicleIdByPlate(
        input.plate, QStringLiteral("Veiculo %1 nao encontrado. Recarregue a lista.").arg(input.plate));
    Json body = Json::object();
    body["vehicleId"] = vehicleId;
    body["driverId"] = orNull(input.driverId);
    body["origin"] = text(input.origin);
    body["destination"] = text(input.destination);
    body["purpose"] = text(input.purpose);
    body["startKm"] = input.startKm;
    body["estimatedDistanceKm"] = input.estimatedDistanceKm;
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    body["startedAt"] = JsonWrite::isoDateTime(now());
    body["startLatitude"] = orNull(input.startLatitude);
    body["startLongitude"] = orNull(input.startLongitude);
    body["gpsDistanceKm"] = nullptr;
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/trips"), body, options);
    const Trip trip = Trip::fromJson(answer.value_or(Json::object()));
    if (!self)
        co_return trip.id();
    m_trips.prepend(trip);
    co_await loadTrips();
    if (self)
        notify();
    co_return trip.id();
}

QCoro::Task<void> AppStore::finishTrip(Trip trip, TripFinishInput input)
{
    if (!trip.id())
        co_return;
    QPointer<AppStore> self(this);
    Json body = Json::object();
    body["endKm"] = input.endKm;
    body["odometerPhotoUrl"] = orNull(input.odometerPhotoUrl);
    body["observations"] = orNull(input.observations);
    body["finishedAt"] = JsonWrite::isoDateTime(now());
    body["endLatitude"] = orNull(input.endLatitude);
    body["endLongitude"] = orNull(input.endLongitude);
    body["gpsDistanceKm"] = orNull(input.gpsDistanceKm);
    const std::optional<Json> answer =
        co_await m_api->post(QStringLiteral("/api/trips/%1/finish").arg(*trip.id()), body);
    if (!self)
        co_return;
    if (answer && answer->is_object()) {
        m_trips.replace(Trip::fromJson(*answer));
    }
    co_await loadTrips();
    if (!self)
        co_return;
    co_await loadVehicles();
    if (self)
        notify();
}

QCoro::Task<std::optional<double>> AppStore::estimateRouteKm(QString origin, QString destination)
{
    try {
        Json body = Json::object();
        body["origin"] = text(origin);
        body["destination"] = text(destination);
        const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/routes/estimate"), body);
        if (answer && answer->is_object()) {
            const auto it = answer->find("estimatedDistanceKm");
            if (it != answer->end() && it->is_number()) {
                const double km = it->get<double>();
                if (std::isfinite(km) && km >= 0)
                    co_return km;
            }
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QString> AppStore::uploadPhoto(QByteArray bytes, QString fileName)
{
    try {
        co_return co_await m_api->uploadFile(bytes, fileName);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiException(0, QStringLiteral("Erro ao enviar imagem: ") + QString::fromUtf8(e.what()));
    }
}

