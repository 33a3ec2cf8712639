/*
 * Converts an offline fuel record to and from the JSON form it is stored in on the device while
 * queued. fromJson checks the required fields and gives a record stored without a clientId a
 * stable one. toJson writes the receipt key and failure fields only when they are present.
 */
#include "models/offline_fuel_record.h"

#include <QUuid>

namespace {

using JsonRead::required;
using JsonRead::requiredNumber;
using JsonRead::requiredText;
using JsonWrite::orNull;

// Fixed namespace for the version-5 UUIDs made below; changing it would give every record without
// a clientId a different idempotency key on its next read.
const QUuid kLegacyNamespace(QStringLiteral("{6f1c2a52-4f0e-4d8e-9a57-0d3b8d4b1f21}"));

} // namespace

Json OfflineFuelRecord::toJson() const
{
    Json j = Json::object();
    j["plate"] = JsonWrite::text(m_data.plate);
    j["driverId"] = orNull(m_data.driverId);
    j["driverName"] = JsonWrite::text(m_data.driverName);
    j["liters"] = m_data.liters;
    j["total"] = m_data.total;
    j["odometerKm"] = m_data.odometerKm;
    j["fuelType"] = JsonWrite::text(m_data.fuelType);
    j["savedAt"] = JsonWrite::isoDateTime(m_data.savedAt);
    j["invoiceFileUrl"] = orNull(m_data.invoiceFileUrl);
    j["odometerPhotoUrl"] = orNull(m_data.odometerPhotoUrl);
    j["localInvoicePath"] = orNull(m_data.localInvoicePath);
    j["localOdometerPath"] = orNull(m_data.localOdometerPath);
    if (m_data.nfceKey)
        j["nfceKey"] = JsonWrite::text(*m_data.nfceKey);
    j["clientId"] = JsonWrite::text(m_data.clientId);
    j["authorUserId"] = JsonWrite::orNull(m_data.authorUserId);
    if (m_data.failedAt)
        j["failedAt"] = JsonWrite::isoDateTime(*m_data.failedAt);
    if (m_data.failure)
        j["failure"] = JsonWrite::text(*m_data.failure);
    return j;
}

OfflineFuelRecord OfflineFuelRecord::fromJson(const Json& json)
{
    JsonRead::requireObject(json, "offline fuel record");
    Data d;
    d.plate = requiredText(json, "plate");
    d.driverId = JsonRead::optInteger(json, "driverId");
    d.driverName = requiredText(json, "driverName");
    d.liters = requiredNumber(json, "liters");
    d.total = requiredNumber(json, "total");
    d.odometerKm = JsonRead::integerValue(*required(json, "odometerKm"), "odometerKm");
    // A record without fuelType reads as GASOLINA, the same as the Data default.
    d.fuelType = JsonRead::optText(json, "fuelType").value_or(QStringLiteral("GASOLINA"));
    const QString savedAt = requiredText(json, "savedAt");
    // The date is parsed separately, so a text that is present but malformed fails as a wrong type
    // instead of becoming an invalid QDateTime.
    const std::optional<QDateTime> parsed = JsonRead::parseIsoDateTime(toStdString(savedAt));
    if (!parsed)
        JsonRead::wrongType("savedAt", "date-time text");
    d.savedAt = *parsed;
    d.invoiceFileUrl = JsonRead::optText(json, "invoiceFileUrl");
    d.odometerPhotoUrl = JsonRead::optText(json, "odometerPhotoUrl");
    d.localInvoicePath = JsonRead::optText(json, "localInvoicePath");
    d.localOdometerPath = JsonRead::optText(json, "localOdometerPath");
    d.nfceKey = JsonRead::optText(json, "nfceKey");
    d.clientId = JsonRead::text(json, "clientId");
    if (d.clientId.isEmpty())
        d.clientId = QUuid::createUuidV5(kLegacyNamespace, QString::fromUtf8(json.dump()))
                         .toString(QUuid::WithoutBraces);
    d.authorUserId = JsonRead::optInteger(json, "authorUserId");
    d.failedAt = JsonRead::optDate(json, "failedAt");
    d.failure = JsonRead::optText(json, "failure");
    return OfflineFuelRecord(std::move(d));
}
