/*
 * Backs the preference, credential and host look-up fakes with hash maps the test reads and sets
 * directly. Preferences are held as QVariants, so a key written as text can be read as a number
 * and the other way round. The credential store and the resolver record each call with its key or
 * host.
 */
#include "fake_platform.h"

#include <stdexcept>

std::optional<QString> FakePreferencesStore::getString(const QString& key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return it->toString();
}

void FakePreferencesStore::setString(const QString& key, const QString& value)
{
    // Throws before touching the map, so a failed write leaves the old value in place; setInt does
    // the same.
    if (failWrites)
        throw std::runtime_error("preferences store not writable");
    values.insert(key, value);
}

std::optional<qint64> FakePreferencesStore::getInt(const QString& key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    bool ok = false;
    // Text that is not a whole number, such as "abc", answers nullopt as if the key were absent,
    // while "42" answers 42.
    const qint64 v = it->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

void FakePreferencesStore::setInt(const QString& key, qint64 value)
{
    if (failWrites)
        throw std::runtime_error("preferences store not writable");
    values.insert(key, value);
}

void FakePreferencesStore::remove(const QString& key)
{
    values.remove(key);
}

QCoro::Task<CredentialRead> FakeCredentialStore::readEntry(QString key)
{
    log << QStringLiteral("read ") + key;
    // The flag is checked before the map, so stored values are hidden, not lost, while it is on.
    if (unavailable)
        co_return CredentialRead::unavailable();
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return CredentialRead::absent();
    co_return CredentialRead::found(*it);
}

QCoro::Task<void> FakeCredentialStore::write(QString key, QString value)
{
    log << QStringLiteral("write ") + key;
    // Writes and removals ignore the unavailable flag; only reads are affected by it.
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeCredentialStore::remove(QString key)
{
    log << QStringLiteral("remove ") + key;
    values.remove(key);
    co_return;
}

QCoro::Task<std::optional<QList<QHostAddress>>> FakeHostResolver::lookup(QString host, std::chrono::milliseconds)
{
    ++lookups;
    hosts << host;
    // A local copy is returned so that co_return cannot move out of the member and empty the
    // answer for later calls.
    std::optional<QList<QHostAddress>> copy = answer; // the fake answers the same every time
    co_return copy;
}
