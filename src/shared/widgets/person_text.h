#pragma once

#include <QString>

// Texts about the signed-in person shown by the greeting header.
namespace PersonText {

// "Bom dia" from 0 to 11 h, "Boa tarde" from 12 to 17 h, "Boa noite" from 18 to 23 h.
QString greetingForHour(int hour);
// The first word of the trimmed name; empty for an empty name.
QString firstName(const QString& name);
// First letters of the first and the last word in upper case; one word gives one letter; no word "U".
QString initials(const QString& name);

} // namespace PersonText
