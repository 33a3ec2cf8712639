/*
 * Converts a workshop between the server's JSON and its Data fields: name and cnpj are read as
 * plain strings, the other fields as optionals, and toJson writes each optional through orNull.
 */
#include "models/workshop.h"

using namespace JsonRead;

Workshop Workshop::fromJson(const Json& json)
{
    requireObject(json, "workshop");
    Data d;
    d.id = optInteger(json, "id");
    d.name = text(json, "name");
    d.cnpj = text(json, "cnpj");
    d.address = optText(json, "address");
    d.phone = optText(json, "phone");
    d.contactName = optText(json, "contactName");
    d.specialties = optText(json, "specialties");
    d.contractValue = optDecimal(json, "contractValue");
    d.averageRating = optDecimal(json, "averageRating");
    return Workshop(std::move(d));
}

Json Workshop::toJson() const
{
    using JsonWrite::orNull;
    const Data& d = m_data;
    Json j = Json::object();
    j["cnpj"] = toStdString(d.cnpj);
    j["name"] = toStdString(d.name);
    j["address"] = orNull(d.address);
    j["phone"] = orNull(d.phone);
    j["contactName"] = orNull(d.contactName);
    j["specialties"] = orNull(d.specialties);
    // Neither id nor averageRating is written, so a record read back from toJson has both empty.
    j["contractValue"] = orNull(d.contractValue);
    return j;
}
