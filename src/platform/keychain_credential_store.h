#pragma once

#include "platform/credential_store.h"

#include <QHash>
#include <chrono>

// The protected credential storage on the operating system's keychain (service "Veloma").
// Where no keychain answers (a headless Linux without a keyring), a written value is kept in
// memory for this run only; nothing ever falls back to plain storage.
class KeychainCredentialStore : public CredentialStore
{
public:
    static constexpr std::chrono::milliseconds kJobLimit{15000};
    static inline const QString kService = QStringLiteral("Veloma");

    explicit KeychainCredentialStore(QString service = kService);

    // A keychain that does not answer within the limit counts as unavailable (it may be waiting
    // for the user to unlock it): a read says so, a written value stays in memory for this run.
    void setJobLimit(std::chrono::milliseconds limit) { m_limit = limit; }

    QCoro::Task<CredentialRead> readEntry(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Whether the last write could not reach the keychain (values held in memory only).
    bool memoryOnly() const { return m_memoryOnly; }

private:
    QString m_service;
    std::chrono::milliseconds m_limit{kJobLimit};
    QHash<QString, QString> m_memory;
    bool m_memoryOnly = false;
};
