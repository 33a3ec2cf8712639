/*
 * Maps UserRole to and from its server text, stored name and on-screen label, and each reading
 * function falls back to admin for text it does not recognise.
 */
#include "models/user_role.h"

UserRole userRoleFromServer(const QString& text)
{
    if (text == QLatin1String("DRIVER"))
        return UserRole::driver;
    if (text == QLatin1String("MAINTENANCE"))
        return UserRole::maintenance;
    return UserRole::admin;
}

QString userRoleToServer(UserRole role)
{
    // The server form is the stored name in upper case, so driver gives "DRIVER", which
    // userRoleFromServer reads back.
    return userRoleName(role).toUpper();
}

QString userRoleName(UserRole role)
{
    switch (role) {
    case UserRole::driver:
        return QStringLiteral("driver");
    case UserRole::maintenance:
        return QStringLiteral("maintenance");
    case UserRole::admin:
        // admin breaks out to the shared return below, which also covers any value outside the
        // three members.
        break;
    }
    return QStringLiteral("admin");
}

UserRole userRoleFromName(const QString& text)
{
    if (text == QLatin1String("driver"))
        return UserRole::driver;
    if (text == QLatin1String("maintenance"))
        return UserRole::maintenance;
    return UserRole::admin;
}

QString userRoleLabel(UserRole role)
{
    switch (role) {
    case UserRole::driver:
        return QStringLiteral("Motorista");
    case UserRole::maintenance:
        return QStringLiteral("Manutencao");
    case UserRole::admin:
        break;
    }
    return QStringLiteral("Administrador");
}
