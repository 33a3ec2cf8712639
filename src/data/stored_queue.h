#pragma once

#include "models/json.h"

#include <QString>
#include <optional>

class PreferencesStore;
class Clock;

// One offline queue stored as a JSON array text under one preferences key. A stored text that
// cannot be read is never overwritten in place: before the next write it is copied aside under
// "<key>_corrupt_<ms since epoch>" so that nothing a driver queued is destroyed silently.
// Whether the items themselves read is decided by the owning service.
class StoredQueue
{
public:
    StoredQueue(PreferencesStore* preferences, const Clock* clock, QString key);

    const QString& key() const { return m_key; }

    // The stored array; an empty array when the key is absent; nullopt when the text is not a
    // JSON array.
    std::optional<Json> read() const;
    // Copies the stored text, as it is, to "<key>_corrupt_<ms since epoch>". Callers do this before
    // replacing a queue they could not read.
    void keepAside();
    // Replaces the stored array as one value. Throws std::runtime_error when the preferences store
    // cannot persist the write.
    void write(const Json& array);

private:
    PreferencesStore* m_preferences;
    const Clock* m_clock;
    QString m_key;
};
