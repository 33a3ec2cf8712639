#pragma once

#include <QString>

// What the server accepts as a password, so the client refuses the same ones before sending.
namespace PasswordPolicy {

inline constexpr int minimumLength = 6;

// At least minimumLength characters, not all of them blanks.
inline bool isLongEnough(const QString& password)
{
    return password.size() >= minimumLength && !password.trimmed().isEmpty();
}

} // namespace PasswordPolicy
