/*
 * Converts a FuelRecord to and from the server's JSON and maps its status between the server's
 * text and the Portuguese label that the record keeps. fromJson turns the server status into a
 * label through statusLabel, and toJson turns it back through serverStatus. copyWith returns a
 * copy carrying a new label.
 */
#include "models/fuel_record.h"

using namespace JsonRead;

// Anything other than APPROVED or REJECTED, including an empty or unknown text, maps to Pendente;
// for example "" gives "Pendente".
QString FuelRecord::statusLabel(const QString& serverStatus)
{
    if (serverStatus == QLatin1String("APPROVED"))
        return QStringLiteral("Cadastrado");
    if (serverStatus == QLatin1String("REJECTED"))
        return QStringLiteral("Rejeitado");
    return QStringLiteral("Pendente");
}

// The inverse of statusLabel; an unknown label maps to PENDING, so an unknown server status comes
// back from a round trip as PENDING.
QString FuelRecord::serverStatus(const QString& label)
{
    if (label == QLatin1String("Cadastrado"))
        return QStringLiteral("APPROVED");
    if (label == QLatin1String("Rejeitado"))
        return QStringLiteral("REJECTED");
    return QStringLiteral("PENDING");
}

FuelRecord FuelRecord::fromJson(const Json& json)
{
    requireObject(json, "fuel record");
    Data d;
    d.id = optInteger(json, "id");
    d.driverId = optInteger(json, "driverId");
    d.plate = nestedText(json, "vehicle", "plate");
    d.driver = text(json, "driverName");
    d.liters = decimal(json, "liters", 0.0);
    d.total = decimal(json, "totalValue", 0.0);
    d.odometerKm = integer(json, "odometerKm", 0);
    d.status = statusLabel(text(json, "status"));
    d.invoiceFileUrl = optText(json, "invoiceFileUrl");
    d.odometerPhotoUrl = optText(json, "odometerPhotoUrl");
    d.nfceKey = optText(json, "nfceKey");
    d.exceedsTankCapacity = boolean(json, "exceedsTankCapacity", false);
    return FuelRecord(std::move(d));
}

Json FuelRecord::toJson() const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    Json vehicle = Json::object();
    vehicle["plate"] = toStdString(d.plate);
    j["vehicle"] = std::move(vehicle);
    if (d.driverId)
        j["driverId"] = *d.driverId;
    j["driverName"] = toStdString(d.driver);
    j["liters"] = d.liters;
    j["totalValue"] = d.total;
    j["odometerKm"] = d.odometerKm;
    j["status"] = toStdString(serverStatus(d.status));
    if (d.invoiceFileUrl)
        j["invoiceFileUrl"] = toStdString(*d.invoiceFileUrl);
    if (d.odometerPhotoUrl)
        j["odometerPhotoUrl"] = toStdString(*d.odometerPhotoUrl);
    if (d.nfceKey)
        j["nfceKey"] = toStdString(*d.nfceKey);
    // Only a true flag is written, so a false flag and an absent key look the same to the server.
    if (d.exceedsTankCapacity)
        j["exceedsTankCapacity"] = true;
    return j;
}

// Takes a label such as "Rejeitado", not the server text; toJson converts it.
FuelRecord FuelRecord::copyWith(const QString& status) const
{
    FuelRecord r = *this;
    r.m_data.status = status;
    return r;
}
