/*
 * Reads one line of the drivers' ranking; the rank comes from the caller, not from the JSON.
 */
#include "models/driver_score.h"

using namespace JsonRead;

DriverScore DriverScore::fromJson(const Json& json, int rank)
{
    requireObject(json, "score");
    Data d;
    d.id = optInteger(json, "driverId");
    d.rank = rank;
    d.name = text(json, "name");
    d.department = text(json, "department");
    d.averageScore = decimal(json, "avg_score", 0.0);
    d.tier = text(json, "current_tier");
    return DriverScore(std::move(d));
}
