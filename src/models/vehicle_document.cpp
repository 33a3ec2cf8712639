/*
 * Builds a VehicleDocument from a server JSON record and counts whole days to expiry against a
 * moment the caller passes, so the same inputs always give the same count.
 */
#include "models/vehicle_document.h"

using namespace JsonRead;

namespace {
constexpr qint64 msecsPerDay = 24LL * 60 * 60 * 1000;
}

VehicleDocument VehicleDocument::fromJson(const Json& json, const QDateTime& now)
{
    requireObject(json, "document");
    Data d;
    d.id = optInteger(json, "id");
    // A nested vehicle's id is only checked for type and not kept; without the nested object the
    // plate stays empty.
    if (const Json* vehicle = object(json, "vehicle")) {
        expectInteger(*vehicle, "id");
        d.plate = text(*vehicle, "plate");
    }
    d.documentType = text(json, "documentType");
    d.expiryDate = optDate(json, "expiryDate").value_or(now);
    d.description = optText(json, "description");
    expectText(json, "fileUrl");
    return VehicleDocument(std::move(d));
}

int VehicleDocument::daysUntilExpiry(const QDateTime& now) const
{
    // Integer division truncates toward zero, which is the rounding wanted on both sides of now.
    return static_cast<int>(now.msecsTo(m_data.expiryDate) / msecsPerDay);
}
