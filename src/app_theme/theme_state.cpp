/*
 * Holds the theme choice for this run: restore reads it from the preferences store, setMode
 * applies it and then writes it back, and apply alone changes the value, emitting modeChanged only
 * when the value differs.
 */
#include "theme_state.h"

#include "platform/preferences_store.h"

#include <QLoggingCategory>
#include <stdexcept>

ThemeState::ThemeState(PreferencesStore* preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
}

void ThemeState::restore()
{
    const auto stored = m_preferences ? m_preferences->getString(kThemeModeKey) : std::nullopt;
    apply(themeModeFromText(stored.value_or(QString())));
}

void ThemeState::setMode(ThemeMode mode)
{
    // Applied before the write, so the in-memory choice and its signal do not depend on the store
    // accepting it.
    apply(mode);
    if (!m_preferences)
        return;
    try {
        m_preferences->setString(kThemeModeKey, themeModeToText(mode));
    } catch (const std::exception& e) {
        qInfo("theme choice not stored: %s", e.what());
    }
}

void ThemeState::apply(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}
