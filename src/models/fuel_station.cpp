/*
 * Converts a FuelStation to and from the server's JSON and builds its one-line summary.
 */
#include "models/fuel_station.h"

using namespace JsonRead;

// With no brand, the line starts with the separator; for example, cnpj "123" gives "  |  CNPJ:
// 123".
QString FuelStation::infoLine() const
{
    return m_data.brand.value_or(QString()) + QLatin1String("  |  CNPJ: ") + m_data.cnpj;
}

FuelStation FuelStation::fromJson(const Json& json)
{
    requireObject(json, "fuel station");
    Data d;
    d.id = optInteger(json, "id");
    d.name = text(json, "name");
    d.cnpj = text(json, "cnpj");
    d.brand = optText(json, "brand");
    d.address = optText(json, "address");
    d.phone = optText(json, "phone");
    // Each price stays absent when its key is missing, so a missing price is kept apart from 0.
    d.referenceGasolinePrice = optDecimal(json, "referenceGasolinePrice");
    d.referenceDieselPrice = optDecimal(json, "referenceDieselPrice");
    d.referenceEthanolPrice = optDecimal(json, "referenceEthanolPrice");
    d.active = boolean(json, "active", true);
    return FuelStation(std::move(d));
}

// Unlike the other models, absent optionals are written as null rather than left out, and id and
// active are never written.
Json FuelStation::toJson() const
{
    using JsonWrite::orNull;
    const Data& d = m_data;
    Json j = Json::object();
    j["cnpj"] = toStdString(d.cnpj);
    j["name"] = toStdString(d.name);
    j["brand"] = orNull(d.brand);
    j["address"] = orNull(d.address);
    j["phone"] = orNull(d.phone);
    j["referenceGasolinePrice"] = orNull(d.referenceGasolinePrice);
    j["referenceDieselPrice"] = orNull(d.referenceDieselPrice);
    j["referenceEthanolPrice"] = orNull(d.referenceEthanolPrice);
    return j;
}
