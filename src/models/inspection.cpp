/*
 * Reads an inspection from the server's JSON and builds the create body, which carries only the
 * vehicle id and the inspection type.
 */
#include "models/inspection.h"

using namespace JsonRead;

Inspection Inspection::fromJson(const Json& json)
{
    requireObject(json, "inspection");
    Data d;
    d.id = optInteger(json, "id");
    // Plate and vehicleId come from the nested vehicle object; without that object the plate stays
    // empty and vehicleId stays absent.
    if (const Json* vehicle = object(json, "vehicle")) {
        d.plate = optText(*vehicle, "plate").value_or(QString());
        d.vehicleId = optInteger(*vehicle, "id");
    }
    d.templateName = optText(json, "templateName");
    d.inspectionType = optText(json, "inspectionType").value_or(QString());
    d.status = optText(json, "status").value_or(QStringLiteral("PENDING"));
    d.inspector = optText(json, "inspector");
    d.createdAt = optDate(json, "createdAt");
    return Inspection(std::move(d));
}

Json Inspection::toJson() const
{
    using JsonWrite::orNull;
    Json j = Json::object();
    j["vehicleId"] = orNull(m_data.vehicleId);
    j["inspectionType"] = toStdString(m_data.inspectionType);
    return j;
}
