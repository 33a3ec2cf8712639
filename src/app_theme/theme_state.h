#pragma once

#include "theme_mode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PreferencesStore;

// The theme choice of the run: restored from the preferences store at start, changed from the
// settings page. The window keeps the one light theme whatever the choice; the choice is kept so the
// settings page shows it and a future dark theme can follow it.
class ThemeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application root")
    Q_PROPERTY(QString mode READ modeText NOTIFY modeChanged)

public:
    static inline const QString kThemeModeKey = QStringLiteral("veloma_theme_mode");

    explicit ThemeState(PreferencesStore* preferences, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    QString modeText() const { return themeModeToText(m_mode); }

    // Reads the stored choice; absent or unknown text counts as system.
    void restore();
    // Applies the choice at once, then stores it. A store that cannot be written keeps the choice for
    // this run only.
    void setMode(ThemeMode mode);
    Q_INVOKABLE void setMode(const QString& text) { setMode(themeModeFromText(text)); }

Q_SIGNALS:
    void modeChanged();

private:
    void apply(ThemeMode mode);

    PreferencesStore* m_preferences;
    ThemeMode m_mode = ThemeMode::system;
};
