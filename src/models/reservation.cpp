/*
 * Converts a Reservation between the server's JSON, with its vehicle and driver sub-objects, and
 * its flat Data. fromJson flattens the sub-objects into vehicleId, plate, model, driverId and
 * driverName, and toJson rebuilds them only when they have something to hold.
 */
#include "models/reservation.h"

using namespace JsonRead;

Reservation Reservation::fromJson(const Json& json)
{
    requireObject(json, "reservation");
    Data d;
    d.id = optInteger(json, "id");
    d.title = text(json, "title");
    d.status = text(json, "status");
    // When no vehicle object is found, vehicleId stays empty and plate and model stay empty
    // strings.
    if (const Json* vehicle = object(json, "vehicle")) {
        d.vehicleId = optInteger(*vehicle, "id");
        d.plate = text(*vehicle, "plate");
        d.model = text(*vehicle, "model");
    }
    if (const Json* driver = object(json, "driver")) {
        d.driverId = optInteger(*driver, "id");
        d.driverName = text(*driver, "name");
    }
    d.start = optDate(json, "startDatetime");
    d.end = optDate(json, "endDatetime");
    return Reservation(std::move(d));
}

Json Reservation::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    j["title"] = toStdString(d.title);
    j["status"] = toStdString(d.status);
    // The vehicle object is written only when there is an id or a plate, so a model on its own,
    // with no id and an empty plate, is dropped.
    if (d.vehicleId || !d.plate.isEmpty()) {
        Json vehicle = Json::object();
        if (d.vehicleId)
            vehicle["id"] = *d.vehicleId;
        vehicle["plate"] = toStdString(d.plate);
        vehicle["model"] = toStdString(d.model);
        j["vehicle"] = std::move(vehicle);
    }
    if (d.driverId || !d.driverName.isEmpty()) {
        Json driver = Json::object();
        if (d.driverId)
            driver["id"] = *d.driverId;
        driver["name"] = toStdString(d.driverName);
        j["driver"] = std::move(driver);
    }
    j["startDatetime"] = JsonWrite::orNull(d.start);
    j["endDatetime"] = JsonWrite::orNull(d.end);
    return j;
}
