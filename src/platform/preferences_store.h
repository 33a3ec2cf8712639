#pragma once

#include <QString>
#include <optional>

// The key-value preferences store (texts and integers). Writes that cannot be persisted throw
// std::runtime_error so that the caller decides what a lost write means.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
};
