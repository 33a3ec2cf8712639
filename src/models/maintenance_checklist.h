#pragma once

#include <QString>
#include <optional>

// The two checklist texts the server keeps beside maintenance records.
namespace MaintenanceChecklist {

// A template's checklist, a JSON list of item texts: how many items it has (0 when it is not a list).
int itemCount(const QString& checklistJson);

// A completion's checklist, a JSON object of item -> bool: how many items were ticked (0 without one
// or when it is not such an object).
int tickedCount(const std::optional<QString>& checklistJson);

} // namespace MaintenanceChecklist
