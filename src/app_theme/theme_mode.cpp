/*
 * Converts between ThemeMode and its stored text: only exact "light" and "dark" match, and any
 * other text, empty or differently cased, reads as system.
 */
#include "theme_mode.h"

ThemeMode themeModeFromText(const QString& text)
{
    if (text == QLatin1String("light"))
        return ThemeMode::light;
    if (text == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

QString themeModeToText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}
