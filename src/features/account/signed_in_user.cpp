/*
 * Turns what the shell passes as the signed-in user into an AppUser, taking an AppUser as it is
 * and otherwise reading a map's fields.
 */
#include "signed_in_user.h"

AppUser signedInUserFrom(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<AppUser>())
        return value.value<AppUser>();
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return {};
    const QString roleText = map.value(QStringLiteral("role")).toString();
    // An all-lowercase role such as "driver" is read as the member name, and any other, such as
    // "DRIVER", as the server's text.
    const UserRole role = roleText == roleText.toLower() ? userRoleFromName(roleText) : userRoleFromServer(roleText);
    const QVariant driverId = map.value(QStringLiteral("driverId"));
    bool ok = false;
    const int driver = driverId.toInt(&ok);
    return AppUser(map.value(QStringLiteral("id")).toInt(), map.value(QStringLiteral("name")).toString(),
                   map.value(QStringLiteral("email")).toString(), role,
                   driverId.isValid() && !driverId.isNull() && ok ? std::optional<int>(driver) : std::nullopt);
}
