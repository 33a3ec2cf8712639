#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// What reading an entry found. `absent` is the storage's definite answer that there is no such
// entry; `unavailable` means the storage could not be read (locked, declined by the user, no
// keyring, no answer in time) and says nothing about the entry.
struct CredentialRead
{
    enum class Status { found, absent, unavailable };

    Status status = Status::absent;
    QString value; // with `found` only

    static CredentialRead found(QString value) { return {Status::found, std::move(value)}; }
    static CredentialRead absent() { return {Status::absent, {}}; }
    static CredentialRead unavailable() { return {Status::unavailable, {}}; }
};

// Protected storage for secrets (the access and refresh tokens). Arguments are taken by value:
// they must outlive the suspended coroutine.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<CredentialRead> readEntry(QString key) = 0;
    // Never throws; an entry that could not be stored durably is kept for this run only.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The value, or nullopt when the entry is absent or the storage cannot be read: for callers
    // to whom both mean "no value to use".
    QCoro::Task<std::optional<QString>> read(QString key)
    {
        const CredentialRead entry = co_await readEntry(std::move(key));
        if (entry.status != CredentialRead::Status::found)
            co_return std::nullopt;
        co_return entry.value;
    }
};
