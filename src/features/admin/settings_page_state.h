#pragma once

#include "app_theme/theme_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// State of "Configuracoes do Sistema": the theme mode (dark or light; following the system until the
// user chooses). The alert thresholds the server keeps are not offered here while nothing acts on them.
class SettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ThemeState* themeState READ themeState WRITE setThemeState NOTIFY changed)
    // The switch "Modo escuro": on only in dark mode.
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY changed)
    // "Ativado", "Desativado" or "Seguir sistema".
    Q_PROPERTY(QString themeSubtitle READ themeSubtitle NOTIFY changed)
    // "dark_mode" in dark mode, "light_mode" otherwise.
    Q_PROPERTY(QString themeIcon READ themeIcon NOTIFY changed)

public:
    explicit SettingsPageState(QObject* parent = nullptr) : QObject(parent) {}

    static QString subtitleOf(ThemeMode mode);
    // Turning the switch on gives dark, off gives light (never back to following the system).
    static ThemeMode modeForSwitch(bool on) { return on ? ThemeMode::dark : ThemeMode::light; }

    ThemeState* themeState() const { return m_theme; }
    void setThemeState(ThemeState* theme);
    ThemeMode mode() const { return m_theme ? m_theme->mode() : ThemeMode::system; }
    bool darkMode() const { return mode() == ThemeMode::dark; }
    QString themeSubtitle() const { return subtitleOf(mode()); }
    QString themeIcon() const { return darkMode() ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"); }

    Q_INVOKABLE void setDarkMode(bool on);

Q_SIGNALS:
    void changed();

private:
    QPointer<ThemeState> m_theme;
    QMetaObject::Connection m_connection;
};
