/*
 * Converts a maintenance template between its JSON record and the Data struct: fromJson reads each
 * field, with only the name read by a plain text call, and toJson writes the fields back with
 * absent optionals as null.
 */
#include "models/maintenance_template.h"

using namespace JsonRead;

MaintenanceTemplate MaintenanceTemplate::fromJson(const Json& json)
{
    requireObject(json, "maintenance template");
    Data d;
    d.id = optInteger(json, "id");
    d.name = text(json, "name");
    d.vehicleCategory = optText(json, "vehicleCategory");
    d.serviceType = optText(json, "serviceType");
    // A record without a checklist gets an empty JSON list.
    d.checklistJson = optText(json, "checklistJson").value_or(QStringLiteral("[]"));
    d.estimatedCost = optDecimal(json, "estimatedCost");
    d.intervalKm = optInteger(json, "intervalKm");
    d.intervalDays = optInteger(json, "intervalDays");
    return MaintenanceTemplate(std::move(d));
}

Json MaintenanceTemplate::toJson() const
{
    using JsonWrite::orNull;
    // The id is read by fromJson but never written here, so the output has no id key.
    const Data& d = m_data;
    Json j = Json::object();
    j["name"] = toStdString(d.name);
    j["vehicleCategory"] = orNull(d.vehicleCategory);
    j["serviceType"] = orNull(d.serviceType);
    j["checklistJson"] = toStdString(d.checklistJson);
    j["estimatedCost"] = orNull(d.estimatedCost);
    j["intervalKm"] = orNull(d.intervalKm);
    j["intervalDays"] = orNull(d.intervalDays);
    return j;
}
