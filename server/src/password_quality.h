#pragma once

#include <QString>

#include <optional>

namespace veloma::server {

// The shortest passwords accepted, in characters.
inline constexpr int kMinPasswordLength = 8;
inline constexpr int kMinAdminPasswordLength = 10;
inline constexpr int kMaxPasswordLength = 200;

// Who the password is for, so that it cannot be their own name or address, nor a small change of
// the password it replaces.
struct PasswordOwner
{
    bool administrator = false;
    QString email;
    QString name;
    QString previousPassword;   // empty when not known (set by an administrator, a new account)
};

// Why a password is refused, in Portuguese for the person who typed it, or none when it is good
// enough: long enough for the account's role, not blank, and passing libpwquality's checks (its
// cracklib dictionary, the owner's name and e-mail, similarity to the previous password).
// Throws std::runtime_error when the checker itself cannot work (its dictionary is missing).
std::optional<QString> passwordRefusal(const QString& password, const PasswordOwner& owner);

// The Portuguese text for one of libpwquality's error codes (PWQ_ERROR_...). cracklibReason is the
// checker's own English reason for PWQ_ERROR_CRACKLIB_CHECK and ignored otherwise.
QString passwordErrorText(int code, const QString& cracklibReason, int minLength);

} // namespace veloma::server
