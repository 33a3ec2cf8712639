/*
 * Loads the trip list, starts and finishes trips online, and reads route distances and place names
 * from the server. startTrip and finishTrip post the trip, put the server's answer into m_trips
 * and then reload the list; they check a QPointer after each await, so a store destroyed meanwhile
 * is not touched. The lookups (estimateRouteKm, placeName, recordedRouteKm) turn any failure into
 * an empty result rather than an error. uploadPhoto instead reports failures as ApiException.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"
#include "data/location_service.h"

#include <QLocale>
#include <cmath>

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
    // Each call makes a new key, so only the sends within this one call share it.
    const RequestOptions options = withKey(newClientId());
    const std::optional<Json> answer = co_await m_api->post(QStringLiteral("/api/trips"), body, options);
    // A missing answer is read as an empty object.
    const Trip trip = Trip::fromJson(answer.value_or(Json::object()));
    // The store is gone: the id is still returned, but no member is touched.
    if (!self)
        co_return trip.id();
    // The new trip goes to the front at once; the reload below then replaces the whole list.
    m_trips.prepend(trip);
    co_await loadTrips();
    if (self)
        notify();
    co_return trip.id();
}

QCoro::Task<void> AppStore::finishTrip(Trip trip, TripFinishInput input)
{
    // A trip without a server id has nothing to finish on the server, so nothing is sent.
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
    // A non-object answer leaves m_trips as it is until the reload.
    if (answer && answer->is_object()) {
        m_trips.replace(Trip::fromJson(*answer));
    }
    // Trips and then vehicles are reloaded, each only while the store still lives.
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
                // A negative, infinite or NaN distance counts as no estimate, as does any failed
                // request; for example -3 gives nullopt.
                if (std::isfinite(km) && km >= 0)
                    co_return km;
            }
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QString> AppStore::placeName(double latitude, double longitude)
{
    // The shortest digits that read back as the same double, for example -23.5 as "-23.5", not a
    // fixed number of decimals.
    const auto number = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    try {
        const Json answer =
            co_await m_api->get(QStringLiteral("/api/geo/reverse?lat=%1&lng=%2").arg(number(latitude), number(longitude)));
        if (answer.is_object()) {
            const auto it = answer.find("displayName");
            if (it != answer.end() && it->is_string())
                co_return QString::fromStdString(it->get<std::string>()).trimmed();
        }
    } catch (...) {
    }
    // No name, a non-string name or a failed request all give an empty string.
    co_return QString();
}

QCoro::Task<std::optional<double>> AppStore::recordedRouteKm(int tripId)
{
    try {
        const Json points = co_await m_api->get(QStringLiteral("/api/trips/%1/tracking/points").arg(tripId));
        co_return routeLengthKm(points);
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<double> AppStore::routeLengthKm(const Json& points)
{
    if (!points.is_array())
        return std::nullopt;
    std::optional<LocationPoint> last;
    double km = 0.0;
    // Items that are not objects, lack a numeric latitude or longitude, or hold non-finite values
    // are skipped without breaking the chain. Each kept point adds its distance from the previous
    // kept one: for A, B, C that is d(A,B) + d(B,C).
    for (const Json& item : points) {
        if (!item.is_object())
            continue;
        const auto lat = item.find("latitude");
        const auto lng = item.find("longitude");
        if (lat == item.end() || lng == item.end() || !lat->is_number() || !lng->is_number())
            continue;
        const LocationPoint point{lat->get<double>(), lng->get<double>()};
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude))
            continue;
        if (last)
            km += LocationService::distanceKm(*last, point);
        last = point;
    }
    // No usable point gives nullopt; a single point gives 0 km.
    return last ? std::optional<double>(km) : std::nullopt;
}

QCoro::Task<QString> AppStore::uploadPhoto(QByteArray bytes, QString fileName)
{
    try {
        // ApiException passes unchanged, other standard exceptions become an ApiException with
        // status 0, and anything not derived from std::exception passes through as it is.
        co_return co_await m_api->uploadFile(bytes, fileName);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiException(0, QStringLiteral("Erro ao enviar imagem: ") + QString::fromUtf8(e.what()));
    }
}

