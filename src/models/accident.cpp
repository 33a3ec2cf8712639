/*
 * Converts an accident between the server's JSON and Accident::Data. fromJson reads each field
 * through the JsonRead helpers, and toJson writes back under the same field names.
 */
#include "models/accident.h"

using namespace JsonRead;

Accident Accident::fromJson(const Json& json)
{
    requireObject(json, "accident");
    Data d;
    d.id = optInteger(json, "id");
    d.accidentDate = optDate(json, "accidentDate");
    d.locationDescription = text(json, "locationDescription");
    d.description = text(json, "description");
    d.vehicleDamage = text(json, "vehicleDamage");
    d.hasVictims = boolean(json, "hasVictims", false);
    // Some servers send the report number as a number.
    if (const Json* report = member(json, "policeReportNumber")) {
        // An integer such as 12345 becomes "12345"; any other form goes through optText. An absent
        // member leaves policeReportNumber unset.
        if (report->is_number_integer())
            d.policeReportNumber = QString::number(report->get<qint64>());
        else
            d.policeReportNumber = optText(json, "policeReportNumber");
    }
    // hasVehicle and hasDriver record whether the nested object was present, so toJson writes
    // vehicle or driver back only when it was read.
    if (const Json* vehicle = object(json, "vehicle")) {
        d.hasVehicle = true;
        d.plate = text(*vehicle, "plate");
    }
    if (const Json* driver = object(json, "driver")) {
        d.hasDriver = true;
        d.driverName = text(*driver, "name");
    }
    return Accident(std::move(d));
}

Json Accident::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    // An unset id is left out entirely, while an unset date or report number is written as null.
    if (d.id)
        j["id"] = *d.id;
    j["accidentDate"] = JsonWrite::orNull(d.accidentDate);
    j["locationDescription"] = toStdString(d.locationDescription);
    j["description"] = toStdString(d.description);
    j["vehicleDamage"] = toStdString(d.vehicleDamage);
    j["hasVictims"] = d.hasVictims;
    j["policeReportNumber"] = JsonWrite::orNull(d.policeReportNumber);
    if (d.hasVehicle)
        j["vehicle"] = Json{{"plate", toStdString(d.plate)}};
    if (d.hasDriver)
        j["driver"] = Json{{"name", toStdString(d.driverName)}};
    return j;
}
