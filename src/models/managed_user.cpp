/*
 * Builds a read-only ManagedUser from a server record and fails with RecordFormatError when an
 * account text is absent. copyWith then returns edited copies and leaves the original unchanged.
 */
#include "models/managed_user.h"

using namespace JsonRead;

namespace {
// Returns the text under key, or throws with a message such as "user account without 'email'" when
// optText finds nothing.
QString requiredAccountText(const Json& json, std::string_view key)
{
    auto value = optText(json, key);
    if (!value) {
        std::string message = "user account without '";
        message.append(key);
        message.append("'");
        throw RecordFormatError(message);
    }
    return *std::move(value);
}
} // namespace

ManagedUser ManagedUser::fromJson(const Json& json)
{
    requireObject(json, "user");
    Data d;
    d.id = optInteger(json, "id");
    d.name = requiredAccountText(json, "name");
    d.email = requiredAccountText(json, "email");
    d.role = requiredAccountText(json, "role");
    d.driverId = optInteger(json, "driverId");
    // An account without an active flag counts as active.
    d.active = boolean(json, "active", true);
    return ManagedUser(std::move(d));
}

ManagedUser ManagedUser::copyWith(std::optional<bool> active, std::optional<int> driverId, bool clearDriverId) const
{
    ManagedUser u = *this;
    if (active)
        u.m_data.active = *active;
    if (clearDriverId)
        u.m_data.driverId.reset();
    else if (driverId)
        u.m_data.driverId = driverId;
    return u;
}
