#pragma once

#include "models/json.h"
#include "models/user_role.h"

#include <QObject>
#include <QVariant>
#include <optional>

class Trip;

// The signed-in user.
class AppUser
{
    Q_GADGET
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(UserRoleNs::UserRole role READ role CONSTANT)
    Q_PROPERTY(QString roleName READ roleName CONSTANT)
    Q_PROPERTY(QVariant driverId READ driverIdVariant CONSTANT)

public:
    AppUser() = default;
    AppUser(int id, QString name, QString email, UserRole role, std::optional<int> driverId)
        : m_id(id), m_name(std::move(name)), m_email(std::move(email)), m_role(role), m_driverId(driverId)
    {
    }

    int id() const { return m_id; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    UserRole role() const { return m_role; }
    QString roleName() const { return userRoleName(m_role); }
    std::optional<int> driverId() const { return m_driverId; }
    QVariant driverIdVariant() const { return m_driverId ? QVariant(*m_driverId) : QVariant(); }

    // Whether a record of that driver is this user's own: by driver id when both sides have one,
    // otherwise by name (accents, case and blanks around ignored; a blank name is nobody's).
    bool owns(std::optional<int> driverId, const QString& driverName) const;
    bool owns(const Trip& trip) const;
    // The avatar's letter: the first letter of the trimmed name in upper case; "U" for an empty name.
    static QString initialOf(const QString& name);
    QString initial() const { return initialOf(m_name); }

    // A copy that differs only in driverId.
    AppUser copyWith(std::optional<int> driverId) const
    {
        AppUser u = *this;
        u.m_driverId = driverId;
        return u;
    }

    // Saved form: id, name, email, role (member name), driverId (integer or null).
    Json toJson() const;
    // Reads the saved form; throws RecordFormatError on a wrong type or missing field.
    static AppUser fromSavedJson(const Json& json);

    bool operator==(const AppUser&) const = default;

private:
    int m_id = 0;
    QString m_name;
    QString m_email;
    UserRole m_role = UserRole::admin;
    std::optional<int> m_driverId;
};

Q_DECLARE_METATYPE(AppUser)
