/*
 * Converts a Trip between the server's JSON and its Data, and derives the trip's state from that
 * Data. fromJson flattens the vehicle and driver sub-objects into plate, driver and driverId.
 * toJson always writes both sub-objects and leaves out optional values that are empty. isActive,
 * status and odometerDiffersFromRoute read only the stored Data.
 */
#include "models/trip.h"

#include <cmath>

using namespace JsonRead;

Trip Trip::fromJson(const Json& json)
{
    requireObject(json, "trip");
    Data d;
    d.id = optInteger(json, "id");
    if (const Json* vehicle = object(json, "vehicle"))
        d.plate = text(*vehicle, "plate");
    if (const Json* driver = object(json, "driver")) {
        d.driver = text(*driver, "name");
        d.driverId = optInteger(*driver, "id");
    }
    d.origin = text(json, "origin");
    d.destination = text(json, "destination");
    d.purpose = text(json, "purpose");
    d.startKm = integer(json, "startKm", 0);
    d.estimatedDistanceKm = decimal(json, "estimatedDistanceKm", 0.0);
    d.endKm = optInteger(json, "endKm");
    d.odometerPhotoUrl = optText(json, "odometerPhotoUrl");
    d.observations = optText(json, "observations");
    d.startedAt = optDate(json, "startedAt");
    d.finishedAt = optDate(json, "finishedAt");
    d.startLatitude = optDecimal(json, "startLatitude");
    d.startLongitude = optDecimal(json, "startLongitude");
    d.endLatitude = optDecimal(json, "endLatitude");
    d.endLongitude = optDecimal(json, "endLongitude");
    d.gpsDistanceKm = optDecimal(json, "gpsDistanceKm");
    d.serverStatus = optText(json, "status");
    return Trip(std::move(d));
}

Json Trip::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    Json vehicle = Json::object();
    vehicle["plate"] = toStdString(d.plate);
    j["vehicle"] = std::move(vehicle);
    Json driver = Json::object();
    // The driver id goes out as null rather than being left out, unlike the other optional values
    // below.
    driver["id"] = d.driverId ? Json(*d.driverId) : Json(nullptr);
    driver["name"] = toStdString(d.driver);
    j["driver"] = std::move(driver);
    j["origin"] = toStdString(d.origin);
    j["destination"] = toStdString(d.destination);
    j["purpose"] = toStdString(d.purpose);
    j["startKm"] = d.startKm;
    j["estimatedDistanceKm"] = d.estimatedDistanceKm;
    if (d.endKm)
        j["endKm"] = *d.endKm;
    if (d.odometerPhotoUrl)
        j["odometerPhotoUrl"] = toStdString(*d.odometerPhotoUrl);
    if (d.observations)
        j["observations"] = toStdString(*d.observations);
    // An invalid QDateTime is left out, just as an absent one is.
    if (d.startedAt && d.startedAt->isValid())
        j["startedAt"] = JsonWrite::isoDateTime(*d.startedAt);
    if (d.finishedAt && d.finishedAt->isValid())
        j["finishedAt"] = JsonWrite::isoDateTime(*d.finishedAt);
    const auto putDecimal = [&j](const char* key, const std::optional<double>& v) {
        if (v)
            j[key] = *v;
    };
    putDecimal("startLatitude", d.startLatitude);
    putDecimal("startLongitude", d.startLongitude);
    putDecimal("endLatitude", d.endLatitude);
    putDecimal("endLongitude", d.endLongitude);
    putDecimal("gpsDistanceKm", d.gpsDistanceKm);
    if (d.serverStatus)
        j["status"] = toStdString(*d.serverStatus);
    return j;
}

bool Trip::isActive() const
{
    // An empty status string counts as no status. Example: "FINISHED" gives false even with no
    // endKm, while no status and no endKm gives true.
    if (m_data.serverStatus && !m_data.serverStatus->isEmpty())
        return *m_data.serverStatus == QLatin1String("OPEN") || *m_data.serverStatus == QLatin1String("IN_PROGRESS");
    return !m_data.endKm.has_value();
}

QString Trip::status() const
{
    // This depends only on endKm, so it can say "Aberta" while isActive, going by the server's
    // status, is false.
    return m_data.endKm ? QStringLiteral("Finalizada") : QStringLiteral("Aberta");
}

bool Trip::odometerDiffersFromRoute(double tolerancePercent) const
{
    if (!m_data.endKm || !m_data.gpsDistanceKm)
        return false;
    // Example: start 1000, end 1100 and GPS 90 give an odometer distance of 100, and
    // |100-90|/100*100 = 10%. That is true with a tolerance of 5 and false with 10.
    const double odometer = *m_data.endKm - m_data.startKm;
    // A zero or negative odometer distance gives false, which also keeps the division below from
    // using zero.
    if (odometer <= 0)
        return false;
    return std::abs(odometer - *m_data.gpsDistanceKm) / odometer * 100.0 > tolerancePercent;
}
