/*
 * Converts a Vehicle between the server's JSON and its Data, translating the status between server
 * codes and the labels kept in Data. fromJson stores last maintenance plus interval as
 * nextMaintenanceKm. toJson sends that plan back unchanged while it still gives the mark, and
 * otherwise restarts the plan from the current km.
 */
#include "models/vehicle.h"

#include <algorithm>
#include <limits>

using namespace JsonRead;

namespace {
// Interval passed as the fallback when the JSON has no maintenanceIntervalKm.
constexpr int defaultMaintenanceIntervalKm = 10000;
// Bounds for the interval toJson derives when the stored plan no longer gives the mark.
constexpr int minMaintenanceIntervalKm = 1000;
constexpr int maxMaintenanceIntervalKm = 999999;
} // namespace

QString Vehicle::statusLabel(const QString& serverStatus)
{
    // Any other status, including an empty one, becomes "Ativo", and serverStatus maps the labels
    // back the same way.
    if (serverStatus == QLatin1String("INACTIVE"))
        return QStringLiteral("Inativo");
    if (serverStatus == QLatin1String("MAINTENANCE"))
        return QStringLiteral("Revisao");
    return QStringLiteral("Ativo");
}

QString Vehicle::serverStatus(const QString& label)
{
    if (label == QLatin1String("Inativo"))
        return QStringLiteral("INACTIVE");
    if (label == QLatin1String("Revisao"))
        return QStringLiteral("MAINTENANCE");
    return QStringLiteral("ACTIVE");
}

Vehicle Vehicle::fromJson(const Json& json)
{
    requireObject(json, "vehicle");
    Data d;
    d.id = optInteger(json, "id");
    d.plate = text(json, "plate");
    d.brand = text(json, "brand");
    d.model = text(json, "model");
    d.department = text(json, "department");
    d.currentKm = integer(json, "currentKm", 0);
    d.lastMaintenanceKm = integer(json, "lastMaintenanceKm", 0);
    d.maintenanceIntervalKm = integer(json, "maintenanceIntervalKm", defaultMaintenanceIntervalKm);
    // Sum in 64 bits: two large server values must not overflow into a negative mark.
    const qint64 next = qint64(*d.lastMaintenanceKm) + qint64(*d.maintenanceIntervalKm);
    // Example: 2,000,000,000 plus 500,000,000 is clamped to 2,147,483,647 instead of wrapping.
    d.nextMaintenanceKm = int(std::clamp<qint64>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    d.status = statusLabel(text(json, "status"));
    d.year = optInteger(json, "year");
    d.photoUrl = optText(json, "photoUrl");
    d.chassis = optText(json, "chassis");
    d.renavam = optText(json, "renavam");
    d.color = optText(json, "color");
    d.category = optText(json, "category");
    d.fuel = optText(json, "fuel");
    d.tankCapacityL = optDecimal(json, "tankCapacityL");
    d.purchaseDate = optDate(json, "purchaseDate");
    d.purchaseValue = optDecimal(json, "purchaseValue");
    d.acquisitionType = optText(json, "acquisitionType");
    d.bidProcess = optText(json, "bidProcess");
    d.warrantyUntil = optDate(json, "warrantyUntil");
    d.deactivationDate = optDate(json, "deactivationDate");
    d.deactivationReason = optText(json, "deactivationReason");
    d.saleValue = optDecimal(json, "saleValue");
    return Vehicle(std::move(d));
}

Json Vehicle::toJson(const QDateTime& now) const
{
    const Data& d = m_data;
    Json j = Json::object();
    if (d.id)
        j["id"] = *d.id;
    j["plate"] = toStdString(d.plate);
    j["brand"] = toStdString(d.brand);
    j["model"] = toStdString(d.model);
    // A vehicle without a year is sent with the year of the now the caller passes in.
    j["year"] = d.year ? *d.year : now.date().year();
    j["department"] = toStdString(d.department);
    j["currentKm"] = d.currentKm;
    // The plan is kept when last plus interval still equals the mark. Example: last 20000,
    // interval 10000 and mark 30000 send those two values.
    const bool planGivesMark = d.lastMaintenanceKm && d.maintenanceIntervalKm
                               && qint64(*d.lastMaintenanceKm) + qint64(*d.maintenanceIntervalKm) == d.nextMaintenanceKm;
    if (planGivesMark) {
        j["lastMaintenanceKm"] = *d.lastMaintenanceKm;
        j["maintenanceIntervalKm"] = *d.maintenanceIntervalKm;
    } else {
        // Otherwise the plan restarts at the current km. Example: current 25000 and mark 40000
        // give an interval of 15000, while a mark of 25500 gives 500, which is raised to 1000.
        const qint64 interval = std::clamp<qint64>(qint64(d.nextMaintenanceKm) - qint64(d.currentKm),
                                                   minMaintenanceIntervalKm, maxMaintenanceIntervalKm);
        j["lastMaintenanceKm"] = d.currentKm;
        j["maintenanceIntervalKm"] = interval;
    }
    // Data holds the label, so it is mapped back to the server code here.
    j["status"] = toStdString(serverStatus(d.status));
    const auto putText = [&j](const char* key, const std::optional<QString>& v) {
        if (v)
            j[key] = toStdString(*v);
    };
    const auto putDecimal = [&j](const char* key, const std::optional<double>& v) {
        if (v)
            j[key] = *v;
    };
    putText("photoUrl", d.photoUrl);
    putText("chassis", d.chassis);
    putText("renavam", d.renavam);
    putText("color", d.color);
    putText("category", d.category);
    putText("fuel", d.fuel);
    putDecimal("tankCapacityL", d.tankCapacityL);
    if (d.purchaseDate && d.purchaseDate->isValid())
        j["purchaseDate"] = JsonWrite::isoDate(*d.purchaseDate);
    putDecimal("purchaseValue", d.purchaseValue);
    putText("acquisitionType", d.acquisitionType);
    putText("bidProcess", d.bidProcess);
    if (d.warrantyUntil && d.warrantyUntil->isValid())
        j["warrantyUntil"] = JsonWrite::isoDate(*d.warrantyUntil);
    return j;
}

// Returns a copy with only the status label replaced, leaving this vehicle unchanged.
Vehicle Vehicle::copyWith(const QString& status) const
{
    Vehicle v = *this;
    v.m_data.status = status;
    return v;
}
