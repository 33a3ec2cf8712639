#pragma once

#include <QObject>
#include <QString>

// The role that decides what the application shows and loads. Stored form: the member name
// ("admin"); server form: its upper-case name ("ADMIN").
namespace UserRoleNs {
Q_NAMESPACE
enum class UserRole { admin, driver, maintenance };
Q_ENUM_NS(UserRole)
} // namespace UserRoleNs

using UserRole = UserRoleNs::UserRole;

// "DRIVER" -> driver, "MAINTENANCE" -> maintenance, anything else (or absent) -> admin.
UserRole userRoleFromServer(const QString& text);
QString userRoleToServer(UserRole role);
// Stored member name ("admin", "driver", "maintenance").
QString userRoleName(UserRole role);
// The member whose name equals text; admin when none matches (case-sensitive).
UserRole userRoleFromName(const QString& text);
// What the user sees: "Administrador", "Motorista", "Manutencao".
QString userRoleLabel(UserRole role);
