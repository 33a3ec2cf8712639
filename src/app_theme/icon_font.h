#pragma once

#include <QString>

// Symbols are drawn from the bundled Material Icons font; this maps an icon name ("directions_car")
// to the character that draws it.
namespace IconFont {

inline constexpr const char* kFamily = "Material Icons";

// The one-character text for the icon, or an empty text for an unknown name.
QString glyph(const QString& name);
// Number of names known (0 when the codepoint table could not be read).
int size();

} // namespace IconFont
