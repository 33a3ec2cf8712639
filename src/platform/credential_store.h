#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Protected storage for secrets (the access and refresh tokens). Arguments are taken by value:
// they must outlive the suspended coroutine.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // nullopt when the entry is absent or the storage cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Never throws; an entry that could not be stored durably is kept for this run only.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
