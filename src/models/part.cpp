/*
 * Converts a part between the server's JSON object and its Data fields: reading first requires an
 * object and then fills each field, and writing puts out every field except id.
 */
#include "models/part.h"

using namespace JsonRead;

Part Part::fromJson(const Json& json)
{
    requireObject(json, "part");
    Data d;
    d.id = optInteger(json, "id");
    d.code = text(json, "code");
    d.name = text(json, "name");
    d.manufacturer = optText(json, "manufacturer");
    d.referencePrice = optDecimal(json, "referencePrice");
    d.stockQuantity = integer(json, "stockQuantity");
    d.minStock = integer(json, "minStock");
    d.compatibleVehicles = optText(json, "compatibleVehicles");
    return Part(std::move(d));
}

Json Part::toJson() const
{
    using JsonWrite::orNull;
    const Data& d = m_data;
    Json j = Json::object();
    // No id key is written, even when d.id holds one.
    j["code"] = toStdString(d.code);
    j["name"] = toStdString(d.name);
    j["manufacturer"] = orNull(d.manufacturer);
    j["referencePrice"] = orNull(d.referencePrice);
    j["stockQuantity"] = d.stockQuantity;
    j["minStock"] = d.minStock;
    j["compatibleVehicles"] = orNull(d.compatibleVehicles);
    return j;
}
