/*
 * Writes and reads the saved form of the signed-in user, and decides whether a driver's record or
 * trip belongs to that user.
 */
#include "models/app_user.h"

#include "models/search_text.h"
#include "models/trip.h"

Json AppUser::toJson() const
{
    Json j = Json::object();
    j["id"] = m_id;
    j["name"] = toStdString(m_name);
    j["email"] = toStdString(m_email);
    j["role"] = toStdString(userRoleName(m_role));
    // driverId is always written, as null when unset. fromSavedJson accepts that null as no
    // driver.
    if (m_driverId)
        j["driverId"] = *m_driverId;
    else
        j["driverId"] = nullptr;
    return j;
}

AppUser AppUser::fromSavedJson(const Json& json)
{
    if (!json.is_object())
        throw RecordFormatError("saved user is not an object");
    const auto id = json.find("id");
    const auto name = json.find("name");
    const auto email = json.find("email");
    if (id == json.end() || !id->is_number_integer())
        throw RecordFormatError("saved user: id");
    if (name == json.end() || !name->is_string() || email == json.end() || !email->is_string())
        throw RecordFormatError("saved user: name/email");
    // A missing or null driverId is allowed, but a present non-integer value throws.
    std::optional<int> driverId;
    if (const auto d = json.find("driverId"); d != json.end() && !d->is_null()) {
        if (!d->is_number_integer())
            throw RecordFormatError("saved user: driverId");
        driverId = d->get<int>();
    }
    // A missing or non-string role falls back to admin instead of throwing; only id, name and
    // email are required.
    UserRole role = UserRole::admin;
    if (const auto r = json.find("role"); r != json.end() && r->is_string())
        role = userRoleFromName(toQString(r->get<std::string>()));
    return AppUser(id->get<int>(), toQString(name->get<std::string>()), toQString(email->get<std::string>()), role,
                   driverId);
}

bool AppUser::owns(std::optional<int> driverId, const QString& driverName) const
{
    // When both ids exist, the names are ignored. For example, ids 7 and 9 give false even if the
    // names match.
    if (m_driverId && driverId)
        return *m_driverId == *driverId;
    const QString mine = SearchText::fold(m_name);
    // A user whose name folds to an empty string owns no record by name.
    return !mine.isEmpty() && SearchText::fold(driverName) == mine;
}

bool AppUser::owns(const Trip& trip) const
{
    return owns(trip.driverId(), trip.driver());
}

QString AppUser::initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    // For example, "  ana " gives "A".
    return trimmed.isEmpty() ? QStringLiteral("U") : trimmed.left(1).toUpper();
}
