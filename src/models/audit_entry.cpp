/*
 * Builds an AuditEntry from one server JSON object, reading each key into Data; absent texts
 * become empty, except action and actor, which stay optional.
 */
#include "models/audit_entry.h"

#include "models/json_read.h"

AuditEntry AuditEntry::fromJson(const Json& json)
{
    JsonRead::requireObject(json, "registro de auditoria");
    Data d;
    d.id = JsonRead::optInteger(json, "id");
    d.action = JsonRead::optText(json, "action");
    d.actor = JsonRead::optText(json, "actor");
    d.entityType = JsonRead::optText(json, "entityType").value_or(QString());
    // entityId may be an integer, a text or another number and is kept as text, so 42 becomes
    // "42"; a null or absent key leaves it empty, and any other type throws.
    if (const Json* id = JsonRead::member(json, "entityId")) {
        if (id->is_number_integer())
            d.entityId = QString::number(id->get<qint64>());
        else if (id->is_string())
            d.entityId = QString::fromStdString(id->get<std::string>());
        else if (id->is_number())
            d.entityId = QString::number(id->get<double>());
        else if (!id->is_null())
            throw RecordFormatError("entityId: expected a number or a text");
    }
    d.description = JsonRead::optText(json, "description").value_or(QString());
    d.createdAt = JsonRead::optText(json, "createdAt").value_or(QString());
    return AuditEntry(std::move(d));
}
