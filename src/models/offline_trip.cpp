/*
 * Handles the offline trip's changes of state and its stored form. copyWith and withServerTripId
 * each return a changed copy and leave the original untouched, while toJson and fromJson carry all
 * of Data to and from the device store. fromJson requires the start-of-trip fields and treats
 * every finish field as optional, so a trip saved before it was finished reads back with
 * finishQueued false.
 */
#include "models/offline_trip.h"

#include <QUuid>

namespace {

using JsonRead::required;
using JsonRead::requiredNumber;
using JsonRead::requiredText;
using JsonWrite::orNull;

// Version-5 UUID namespace for trips without a clientId, separate from the one for fuel records;
// changing it would change the derived id of every such trip between reads.
const QUuid kLegacyNamespace(QStringLiteral("{0b8e9a3c-3d57-4a0c-b6a4-59d2f1f7c0e4}"));

} // namespace

OfflineTrip OfflineTrip::copyWith(int endKm, std::optional<double> endLatitude, std::optional<double> endLongitude,
                                  QDateTime finishedAt, std::optional<QString> observations) const
{
    Data d = m_data;
    // finishQueued is set whether or not serverTripId is known yet.
    d.finishQueued = true;
    d.endKm = endKm;
    d.finishedAt = std::move(finishedAt);
    // End coordinates that are not given keep their earlier value, so calling this again without
    // coordinates keeps a position that was already stored.
    if (endLatitude)
        d.endLatitude = endLatitude;
    if (endLongitude)
        d.endLongitude = endLongitude;
    if (observations)
        d.observations = std::move(observations);
    return OfflineTrip(std::move(d));
}

OfflineTrip OfflineTrip::withServerTripId(int id) const
{
    Data d = m_data;
    // Replaces any earlier id; the rest of the trip, including finishQueued and any failure, is
    // copied unchanged.
    d.serverTripId = id;
    return OfflineTrip(std::move(d));
}

Json OfflineTrip::toJson() const
{
    Json j = Json::object();
    j["localId"] = JsonWrite::text(m_data.localId);
    j["plate"] = JsonWrite::text(m_data.plate);
    j["driverId"] = m_data.driverId;
    j["driverName"] = JsonWrite::text(m_data.driverName);
    j["origin"] = JsonWrite::text(m_data.origin);
    j["destination"] = JsonWrite::text(m_data.destination);
    j["purpose"] = JsonWrite::text(m_data.purpose);
    j["startKm"] = m_data.startKm;
    j["estimatedKm"] = m_data.estimatedKm;
    j["startedAt"] = JsonWrite::isoDateTime(m_data.startedAt);
    j["startLatitude"] = orNull(m_data.startLatitude);
    j["startLongitude"] = orNull(m_data.startLongitude);
    j["localOdometerPath"] = orNull(m_data.localOdometerPath);
    j["finishQueued"] = m_data.finishQueued;
    j["endKm"] = orNull(m_data.endKm);
    j["localEndOdometerPath"] = orNull(m_data.localEndOdometerPath);
    j["observations"] = orNull(m_data.observations);
    j["endLatitude"] = orNull(m_data.endLatitude);
    j["endLongitude"] = orNull(m_data.endLongitude);
    j["gpsDistanceKm"] = orNull(m_data.gpsDistanceKm);
    // Unlike failedAt, finishedAt goes through orNull, so an unfinished trip stores null here
    // instead of leaving out the key.
    j["finishedAt"] = orNull(m_data.finishedAt);
    j["clientId"] = JsonWrite::text(m_data.clientId);
    j["serverTripId"] = orNull(m_data.serverTripId);
    j["authorUserId"] = orNull(m_data.authorUserId);
    if (m_data.failedAt)
        j["failedAt"] = JsonWrite::isoDateTime(*m_data.failedAt);
    if (m_data.failure)
        j["failure"] = JsonWrite::text(*m_data.failure);
    return j;
}

OfflineTrip OfflineTrip::fromJson(const Json& json)
{
    JsonRead::requireObject(json, "offline trip");
    Data d;
    d.localId = requiredText(json, "localId");
    d.plate = requiredText(json, "plate");
    // driverId and startKm have no default: both must be present integers, unlike endKm below,
    // which may be absent.
    d.driverId = JsonRead::integerValue(*required(json, "driverId"), "driverId");
    d.driverName = requiredText(json, "driverName");
    d.origin = requiredText(json, "origin");
    d.destination = requiredText(json, "destination");
    d.purpose = requiredText(json, "purpose");
    d.startKm = JsonRead::integerValue(*required(json, "startKm"), "startKm");
    d.estimatedKm = requiredNumber(json, "estimatedKm");
    const QString startedAt = requiredText(json, "startedAt");
    const std::optional<QDateTime> parsed = JsonRead::parseIsoDateTime(toStdString(startedAt));
    if (!parsed)
        JsonRead::wrongType("startedAt", "date-time text");
    d.startedAt = *parsed;
    d.startLatitude = JsonRead::optDecimal(json, "startLatitude");
    d.startLongitude = JsonRead::optDecimal(json, "startLongitude");
    d.localOdometerPath = JsonRead::optText(json, "localOdometerPath");
    // A trip stored without finishQueued reads as not finished.
    d.finishQueued = JsonRead::boolean(json, "finishQueued", false);
    d.endKm = JsonRead::optInteger(json, "endKm");
    d.localEndOdometerPath = JsonRead::optText(json, "localEndOdometerPath");
    d.observations = JsonRead::optText(json, "observations");
    d.endLatitude = JsonRead::optDecimal(json, "endLatitude");
    d.endLongitude = JsonRead::optDecimal(json, "endLongitude");
    d.gpsDistanceKm = JsonRead::optDecimal(json, "gpsDistanceKm");
    d.finishedAt = JsonRead::optDate(json, "finishedAt");
    d.clientId = JsonRead::text(json, "clientId");
    // The fallback id is a UUID of the whole stored JSON text, so the same record always gives the
    // same clientId and keeps one Idempotency-Key across reads.
    if (d.clientId.isEmpty())
        d.clientId = QUuid::createUuidV5(kLegacyNamespace, QString::fromUtf8(json.dump()))
                         .toString(QUuid::WithoutBraces);
    d.serverTripId = JsonRead::optInteger(json, "serverTripId");
    d.authorUserId = JsonRead::optInteger(json, "authorUserId");
    d.failedAt = JsonRead::optDate(json, "failedAt");
    d.failure = JsonRead::optText(json, "failure");
    return OfflineTrip(std::move(d));
}
