/*
 * Reads live vehicle positions and trip route points from server JSON, and fetches both through
 * the store's ApiService. The fromJson functions build one record each, and the list readers apply
 * them to every element of an array. TrackingArea awaits the request, then parses the answer. A
 * parse failure becomes an ApiException with status 0, while errors from the request itself
 * propagate untouched.
 */
#include "data/store/tracking_area.h"

#include "data/api_exception.h"
#include "data/store/app_store.h"
#include "models/json_read.h"

#include <QPointer>
#include <exception>

using namespace JsonRead;

LiveVehicle LiveVehicle::fromJson(const Json& json)
{
    requireObject(json, "LiveVehicle");
    LiveVehicle v;
    // tripId must be present; the other text fields go through JsonRead::text.
    const Json* trip = required(json, "tripId");
    v.tripId = integerValue(*trip, "tripId");
    v.plate = text(json, "plate");
    v.driverName = text(json, "driverName");
    v.origin = text(json, "origin");
    v.destination = text(json, "destination");
    const Json* located = member(json, "hasLocation");
    // Only a JSON true counts; a missing field, a string or a number all mean no location.
    v.hasLocation = located && located->is_boolean() && located->get<bool>();
    // Coordinates are required only when a location is claimed; without one they and lastUpdate
    // are left unset.
    if (v.hasLocation) {
        v.latitude = requiredNumber(json, "latitude");
        v.longitude = requiredNumber(json, "longitude");
        v.lastUpdate = optDate(json, "lastUpdate");
    }
    v.speedKmh = decimal(json, "speedKmh", 0.0);
    v.bearing = optDecimal(json, "bearing");
    return v;
}

RoutePoint RoutePoint::fromJson(const Json& json)
{
    requireObject(json, "RoutePoint");
    RoutePoint p;
    // A non-integer or missing id leaves p.id at its default instead of failing the point.
    if (const Json* id = member(json, "id"); id && id->is_number_integer())
        p.id = id->get<qint64>();
    p.latitude = requiredNumber(json, "latitude");
    p.longitude = requiredNumber(json, "longitude");
    p.speedKmh = optDecimal(json, "speedKmh");
    p.bearing = optDecimal(json, "bearing");
    p.recordedAt = optDate(json, "recordedAt");
    return p;
}

TrackingArea::TrackingArea(AppStore* store) : m_store(store) {}

QList<LiveVehicle> TrackingArea::liveVehiclesFromJson(const Json& json)
{
    if (!json.is_array())
        JsonRead::wrongType("active-locations", "list");
    QList<LiveVehicle> out;
    out.reserve(static_cast<qsizetype>(json.size()));
    // One malformed element fails the whole list.
    for (const Json& item : json)
        out.append(LiveVehicle::fromJson(item));
    return out;
}

QList<RoutePoint> TrackingArea::routePointsFromJson(const Json& json)
{
    if (!json.is_array())
        JsonRead::wrongType("tracking points", "list");
    QList<RoutePoint> out;
    out.reserve(static_cast<qsizetype>(json.size()));
    for (const Json& item : json)
        out.append(RoutePoint::fromJson(item));
    return out;
}

namespace {

[[noreturn]] void wrongShape(const std::exception& e)
{
    throw ApiException(0, QStringLiteral("Resposta invalida do servidor: %1").arg(QString::fromUtf8(e.what())));
}

} // namespace

QCoro::Task<QList<LiveVehicle>> TrackingArea::activeLocations()
{
    // Request errors come from here, outside the try, so they reach the caller as they are.
    const Json answer = co_await m_store->api()->get(QStringLiteral("/api/trips/active-locations"));
    try {
        co_return liveVehiclesFromJson(answer);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        wrongShape(e);
    }
}

QCoro::Task<QList<RoutePoint>> TrackingArea::routePoints(int tripId, std::optional<qint64> after)
{
    QString path = QStringLiteral("/api/trips/%1/tracking/points").arg(tripId);
    // With a value, only points after it are requested; without one, the full route is fetched.
    if (after)
        path += QStringLiteral("?after=%1").arg(*after);
    const Json answer = co_await m_store->api()->get(path);
    try {
        co_return routePointsFromJson(answer);
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception& e) {
        wrongShape(e);
    }
}
