/*
 * Converts a maintenance schedule between its JSON object and the Data struct, reading each key by
 * the JsonRead rules and writing it back under the same name. fromJson fills defaults where keys
 * are missing: vehicle id 0, the given now, PENDING and not recurring. It throws RecordFormatError
 * on a wrong type. toJson leaves absent optional fields out rather than writing null.
 */
#include "models/maintenance_schedule.h"

using namespace JsonRead;

MaintenanceSchedule MaintenanceSchedule::fromJson(const Json& json, const QDateTime& now)
{
    requireObject(json, "schedule");
    Data d;
    d.id = optInteger(json, "id");
    // A missing or null vehicle leaves plate empty and vehicleId 0, and toJson still writes these
    // back as a vehicle object.
    if (const Json* vehicle = object(json, "vehicle")) {
        d.plate = text(*vehicle, "plate");
        d.vehicleId = integer(*vehicle, "id", 0);
    }
    // Both an absent date and text that does not parse give now; a value that is not text throws
    // instead.
    d.scheduledDate = optDate(json, "scheduledDate").value_or(now);
    d.workshopName = optText(json, "workshopName");
    d.serviceType = optText(json, "serviceType");
    d.description = optText(json, "description");
    d.estimatedCost = decimal(json, "estimatedCost", 0.0);
    d.actualCost = optDecimal(json, "actualCost");
    d.status = optText(json, "status").value_or(QStringLiteral("PENDING"));
    d.isRecurring = boolean(json, "isRecurring", false);
    d.recurringIntervalKm = optInteger(json, "recurringIntervalKm");
    d.invoicePhotoUrl = optText(json, "invoicePhotoUrl");
    d.workshopRating = optInteger(json, "workshopRating");
    d.checklistJson = optText(json, "checklistJson");
    d.mechanicNotes = optText(json, "mechanicNotes");
    d.completedKm = optInteger(json, "completedKm");
    d.completedAt = optDate(json, "completedAt");
    return MaintenanceSchedule(std::move(d));
}

Json MaintenanceSchedule::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    Json vehicle = Json::object();
    vehicle["plate"] = toStdString(d.plate);
    vehicle["id"] = d.vehicleId;
    j["vehicle"] = std::move(vehicle);
    // An invalid scheduledDate is written as null rather than left out, unlike the optional fields
    // below.
    j["scheduledDate"] = JsonWrite::dateTimeOrNull(d.scheduledDate);
    const auto putText = [&j](const char* key, const std::optional<QString>& v) {
        if (v)
            j[key] = toStdString(*v);
    };
    const auto putInt = [&j](const char* key, const std::optional<int>& v) {
        if (v)
            j[key] = *v;
    };
    putText("workshopName", d.workshopName);
    putText("serviceType", d.serviceType);
    putText("description", d.description);
    j["estimatedCost"] = d.estimatedCost;
    if (d.actualCost)
        j["actualCost"] = *d.actualCost;
    j["status"] = toStdString(d.status);
    j["isRecurring"] = d.isRecurring;
    putInt("recurringIntervalKm", d.recurringIntervalKm);
    putText("invoicePhotoUrl", d.invoicePhotoUrl);
    putInt("workshopRating", d.workshopRating);
    putText("checklistJson", d.checklistJson);
    putText("mechanicNotes", d.mechanicNotes);
    putInt("completedKm", d.completedKm);
    // An invalid completedAt is left out just as an absent one is.
    if (d.completedAt && d.completedAt->isValid())
        j["completedAt"] = JsonWrite::isoDateTime(*d.completedAt);
    return j;
}
