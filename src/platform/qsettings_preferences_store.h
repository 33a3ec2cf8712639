#pragma once

#include "platform/preferences_store.h"

#include <QSettings>
#include <memory>

// The preferences store on QSettings (the platform's native store, or an INI file).
class QSettingsPreferencesStore : public PreferencesStore
{
public:
    // The application's native settings (organisation and application names of the app).
    QSettingsPreferencesStore();
    // An INI file at path (tests, portable installs).
    explicit QSettingsPreferencesStore(const QString& iniPath);

    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    std::optional<qint64> getInt(const QString& key) const override;
    void setInt(const QString& key, qint64 value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;

private:
    void persist(const QString& key);

    std::unique_ptr<QSettings> m_settings;
};
