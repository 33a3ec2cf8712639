/*
 * Targets express each property as check(condition, message), which on failure goes through fault
 * to a message on stderr and an abort. bytes copies the fuzzer's buffer into a QByteArray of its
 * own. Preferences live only in memory and the clock never moves, so a run depends only on its
 * input.
 */
#pragma once

// Shared by the fuzz targets: an in-memory preferences store, a fixed clock and the way a
// broken property is reported (an abort, which libFuzzer records as a crash with its input).

#include "platform/clock.h"
#include "platform/preferences_store.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fault(const char* what)
{
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fault(what);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

class MemoryPreferences : public PreferencesStore
{
public:
    // Strings and integers live in separate hashes, so one key can hold both; remove clears it
    // from both, and contains looks in either.
    std::optional<QString> getString(const QString& key) const override
    {
        const auto it = m_strings.constFind(key);
        return it == m_strings.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString& key, const QString& value) override { m_strings.insert(key, value); }
    std::optional<qint64> getInt(const QString& key) const override
    {
        const auto it = m_ints.constFind(key);
        return it == m_ints.cend() ? std::nullopt : std::optional<qint64>(*it);
    }
    void setInt(const QString& key, qint64 value) override { m_ints.insert(key, value); }
    void remove(const QString& key) override
    {
        m_strings.remove(key);
        m_ints.remove(key);
    }
    bool contains(const QString& key) const override { return m_strings.contains(key) || m_ints.contains(key); }

private:
    QHash<QString, QString> m_strings;
    QHash<QString, qint64> m_ints;
};

class FixedClock : public Clock
{
public:
    // Always the same moment in local time, so date-dependent decoding gives the same result on
    // every run.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); }
};

} // namespace fuzz
