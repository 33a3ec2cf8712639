/*
 * Reads the dashboard answer into a DashboardSummary. The counters and totals go into Data with 0
 * as the fallback, and the three lists are kept as row maps. Several further keys are only
 * type-checked and then dropped.
 */
#include "models/dashboard_summary.h"

using namespace JsonRead;

DashboardSummary DashboardSummary::fromJson(const Json& json)
{
    requireObject(json, "dashboard");
    Data d;
    // The third argument is the value kept when the key is absent; 0 matches Data's own default,
    // so an absent figure and a default record agree.
    d.activeVehicles = integer(json, "activeVehicles", 0);
    d.openTrips = integer(json, "openTrips", 0);
    d.pendingFuelRecords = integer(json, "pendingFuelRecords", 0);
    d.overdueMaintenance = integer(json, "overdueMaintenance", 0);
    d.expiredDocuments = integer(json, "expiredDocuments", 0);
    d.totalFuelCost = decimal(json, "totalFuelCost", 0.0);
    d.totalMaintenanceCost = decimal(json, "totalMaintenanceCost", 0.0);
    d.avgConsumption = decimal(json, "avgConsumption", 0.0);
    d.monthlyCosts = objectList(json, "monthlyCosts");
    d.departmentComparison = objectList(json, "departmentComparison");
    d.vehicleRanking = objectList(json, "vehicleRanking");
    // Figures the pages do not keep from here, still checked so a malformed answer fails as a whole.
    for (const char* key : {"totalVehicles", "totalDrivers", "totalFuelRecords", "totalMaintenanceAlerts", "totalTrips"})
        expectInteger(json, key);
    expectNumber(json, "totalFinesCost");
    expectNumber(json, "totalKmDriven");
    expectArray(json, "criticalAlerts");
    return DashboardSummary(std::move(d));
}
