#include "platform/keychain_credential_store.h"

#include <QCoroTimer>
#include <QTimer>
#include <QPointer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end or to the limit. The job deletes itself when it finishes,
// also after we stopped waiting for it. nullopt when the limit passed.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job* job, std::chrono::milliseconds limit,
                                                    QString* text = nullptr)
{
    struct Outcome
    {
        bool done = false;
        QKeychain::Error error = QKeychain::NoError;
        QString text;
    };
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Recorded in the slot: a keychain that is missing may finish inside start() already.
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, job] {
        outcome->done = true;
        outcome->error = job->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job); read && job->error() == QKeychain::NoError)
            outcome->text = read->textData();
        job->deleteLater();
    });
    // One timer ends the wait: at the limit, or at once when the job reports its end.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, &wake, [&wake] { wake.start(0); });
    job->start();
    if (!outcome->done) {
        wake.start(limit);
        co_await wake;
    }
    if (!outcome->done)
        co_return std::nullopt;
    if (text)
        *text = outcome->text;
    co_return outcome->error;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<CredentialRead> KeychainCredentialStore::readEntry(QString key)
{
    if (const auto it = m_memory.constFind(key); it != m_memory.constEnd())
        co_return CredentialRead::found(*it);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QString text;
    const std::optional<QKeychain::Error> error = co_await runJob(job, m_limit, &text);
    if (!error)
        co_return CredentialRead::unavailable();
    switch (*error) {
    case QKeychain::NoError:
        co_return CredentialRead::found(text);
    case QKeychain::EntryNotFound:
        co_return CredentialRead::absent();
    default:
        // Locked, access denied, no keyring: the entry may well exist.
        co_return CredentialRead::unavailable();
    }
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const std::optional<QKeychain::Error> error = co_await runJob(job, m_limit);
    if (error && *error == QKeychain::NoError) {
        m_memory.remove(key);
        co_return;
    }
    m_memory.insert(key, value);
    m_memoryOnly = true;
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    m_memory.remove(key);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_await runJob(job, m_limit);
}
