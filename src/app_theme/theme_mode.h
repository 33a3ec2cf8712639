#pragma once

#include <QString>

// The user's theme choice, stored under veloma_theme_mode as "light", "dark" or "system".
enum class ThemeMode { light, dark, system };

// "light" and "dark" map to themselves; anything else, including an absent value, is system.
ThemeMode themeModeFromText(const QString& text);
QString themeModeToText(ThemeMode mode);
