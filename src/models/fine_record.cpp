/*
 * Converts a FineRecord to and from the server's JSON, where the plate and the driver's name sit
 * in nested vehicle and driver objects.
 */
#include "models/fine_record.h"

using namespace JsonRead;

FineRecord FineRecord::fromJson(const Json& json, const QDateTime& now)
{
    requireObject(json, "fine");
    Data d;
    d.id = optInteger(json, "id");
    d.plate = nestedText(json, "vehicle", "plate");
    // A missing driver object leaves driverName absent, as does a driver object without a name.
    if (const Json* driver = object(json, "driver"))
        d.driverName = optText(*driver, "name");
    // Falls back to the now passed in, which defaults to the current time, so a fixed now gives a
    // repeatable record.
    d.fineDate = optDate(json, "fineDate").value_or(now);
    d.amount = decimal(json, "amount", 0.0);
    d.infraction = text(json, "infraction");
    d.location = optText(json, "location");
    d.paid = boolean(json, "paid", false);
    return FineRecord(std::move(d));
}

Json FineRecord::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    Json vehicle = Json::object();
    vehicle["plate"] = toStdString(d.plate);
    // The vehicle object is written even for an empty plate, in the place where fromJson reads it.
    j["vehicle"] = std::move(vehicle);
    if (d.driverName) {
        Json driver = Json::object();
        driver["name"] = toStdString(*d.driverName);
        j["driver"] = std::move(driver);
    }
    j["fineDate"] = JsonWrite::dateTimeOrNull(d.fineDate);
    j["amount"] = d.amount;
    j["infraction"] = toStdString(d.infraction);
    if (d.location)
        j["location"] = toStdString(*d.location);
    j["paid"] = d.paid;
    return j;
}
