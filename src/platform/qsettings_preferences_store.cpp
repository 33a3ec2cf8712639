/*
 * Keeps preferences in a QSettings object owned by this store. Reads return nullopt for absent
 * keys. Each write is followed by sync(), so a value that cannot be persisted surfaces at once as
 * an exception from persist.
 */
#include "platform/qsettings_preferences_store.h"

#include <stdexcept>

QSettingsPreferencesStore::QSettingsPreferencesStore() : m_settings(std::make_unique<QSettings>()) {}

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

std::optional<QString> QSettingsPreferencesStore::getString(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void QSettingsPreferencesStore::setString(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    persist(key);
}

std::optional<qint64> QSettingsPreferencesStore::getInt(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    // A stored text such as "abc" fails the conversion and reads as absent, not as 0.
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void QSettingsPreferencesStore::setInt(const QString& key, qint64 value)
{
    m_settings->setValue(key, value);
    persist(key);
}

void QSettingsPreferencesStore::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

bool QSettingsPreferencesStore::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void QSettingsPreferencesStore::persist(const QString& key)
{
    m_settings->sync();
    // status() reflects this sync, so the exception names the key. By then setValue has already
    // changed the value held in memory.
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error("preferences store: could not write " + key.toStdString());
}
