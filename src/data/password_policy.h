#pragma once

#include <QString>

// What the server accepts as a password, as far as the client can tell before sending: its length
// rule. The server also checks a dictionary, the account's own name and e-mail and the similarity to
// the previous password, and answers 422 with its reason, which the forms show.
namespace PasswordPolicy {

inline constexpr int minimumLength = 8;
inline constexpr int administratorMinimumLength = 10;

inline int minimumLengthFor(bool administrator)
{
    return administrator ? administratorMinimumLength : minimumLength;
}

// At least the role's minimum of characters, not all of them blanks.
inline bool isLongEnough(const QString& password, bool administrator)
{
    return password.size() >= minimumLengthFor(administrator) && !password.trimmed().isEmpty();
}

// The server's words for a password that is too short.
inline QString tooShortMessage(bool administrator)
{
    return administrator ? QStringLiteral("A senha de um administrador deve ter pelo menos %1 caracteres.")
                               .arg(administratorMinimumLength)
                         : QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(minimumLength);
}

} // namespace PasswordPolicy
