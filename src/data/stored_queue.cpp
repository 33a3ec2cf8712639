/*
 * Reads, replaces and copies aside one JSON array that is kept as text under a preferences key;
 * the clock only names the copy.
 */
#include "data/stored_queue.h"

#include "models/json_text.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"

StoredQueue::StoredQueue(PreferencesStore* preferences, const Clock* clock, QString key)
    : m_preferences(preferences), m_clock(clock), m_key(std::move(key))
{
}

std::optional<Json> StoredQueue::read() const
{
    const std::optional<QString> text = m_preferences->getString(m_key);
    // An absent key means an empty queue, not a failure.
    if (!text)
        return Json::array();
    Json array = JsonText::parseOrDiscarded(toStdString(*text));
    if (array.is_discarded() || !array.is_array())
        return std::nullopt;
    return array;
}

void StoredQueue::keepAside()
{
    const std::optional<QString> text = m_preferences->getString(m_key);
    if (!text)
        return;
    const qint64 ms = (m_clock ? m_clock->now() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
    QString backupKey = m_key + QStringLiteral("_corrupt_") + QString::number(ms);
    // Two copies made in the same millisecond would share a name, so underscores are added until
    // the key is free.
    while (m_preferences->contains(backupKey))
        backupKey += QLatin1Char('_');
    m_preferences->setString(backupKey, *text);
}

void StoredQueue::write(const Json& array)
{
    m_preferences->setString(m_key, toQString(array.dump()));
}
