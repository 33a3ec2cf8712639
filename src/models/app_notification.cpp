/*
 * Reads a notification from the server's JSON and produces a copy marked read.
 */
#include "models/app_notification.h"

using namespace JsonRead;

AppNotification AppNotification::fromJson(const Json& json, const QDateTime& now)
{
    requireObject(json, "notification");
    Data d;
    d.id = optInteger(json, "id");
    d.title = text(json, "title");
    d.message = text(json, "message");
    d.targetRole = userRoleFromServer(text(json, "targetRole"));
    // The caller's now stands in when createdAt is missing or unreadable.
    d.createdAt = optDate(json, "createdAt").value_or(now);
    // Any non-null readAt marks the notification read, whatever its form.
    d.read = member(json, "readAt") != nullptr;
    d.entityType = optText(json, "entityType");
    d.entityId = optInteger(json, "entityId");
    return AppNotification(std::move(d));
}

AppNotification AppNotification::copyWith() const
{
    AppNotification n = *this;
    // Every field other than read is kept from the copy of this notification.
    n.m_data.read = true;
    return n;
}
