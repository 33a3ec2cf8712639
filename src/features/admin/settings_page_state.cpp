/*
 * Maps the theme mode to the settings page's switch, subtitle and icon, and relays the
 * ThemeState's mode changes as changed().
 */
#include "settings_page_state.h"

QString SettingsPageState::subtitleOf(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::dark:
        return QStringLiteral("Ativado");
    case ThemeMode::light:
        return QStringLiteral("Desativado");
    case ThemeMode::system:
    default:
        return QStringLiteral("Seguir sistema");
    }
}

void SettingsPageState::setThemeState(ThemeState* theme)
{
    if (theme == m_theme)
        return;
    // Dropping the old connection keeps a replaced ThemeState from still firing changed() here.
    disconnect(m_connection);
    m_theme = theme;
    if (m_theme)
        m_connection = connect(m_theme, &ThemeState::modeChanged, this, &SettingsPageState::changed);
    Q_EMIT changed();
}

void SettingsPageState::setDarkMode(bool on)
{
    // Without a ThemeState the switch does nothing.
    if (m_theme)
        m_theme->setMode(modeForSwitch(on));
}
