/*
 * Counts checklist entries after parsing in the JSON library's non-throwing mode, so malformed
 * text reads as zero instead of throwing.
 */
#include "models/maintenance_checklist.h"

#include "models/json.h"

namespace MaintenanceChecklist {

int itemCount(const QString& checklistJson)
{
    const Json list = Json::parse(checklistJson.toStdString(), nullptr, false);
    return list.is_array() ? int(list.size()) : 0;
}

int tickedCount(const std::optional<QString>& checklistJson)
{
    if (!checklistJson || checklistJson->isEmpty())
        return 0;
    const Json parsed = Json::parse(checklistJson->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return 0;
    int count = 0;
    // Iterating an object visits its values, and only a boolean true is counted; a 1 or a "true"
    // text is not.
    for (const Json& value : parsed) {
        if (value.is_boolean() && value.get<bool>())
            ++count;
    }
    return count;
}

} // namespace MaintenanceChecklist
