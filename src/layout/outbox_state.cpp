/*
 * Turns the store's outbox items into sheet rows and runs retry and discard against the store.
 * OutboxRow formats a single item for display. OutboxState rebuilds its rows on each
 * outboxChanged. Its run coroutine keeps busy set while one action is running and records that
 * action's failure as errorText.
 */
#include "outbox_state.h"

#include "badge_level.h"
#include "data/error_message.h"

QString OutboxRow::madeAtText(const QDateTime& madeAt)
{
    // Day/month and 24-hour time with no year, for example 15/12 10:20.
    return madeAt.toString(QStringLiteral("dd/MM HH:mm"));
}

int OutboxRow::badgeLevel(OutboxItem::State state)
{
    switch (state) {
    case OutboxItem::State::Failed:
        return BadgeLevel::Danger;
    case OutboxItem::State::Sending:
        return BadgeLevel::Info;
    case OutboxItem::State::Waiting:
        break;
    }
    return BadgeLevel::Neutral;
}

OutboxState::OutboxState(QObject* parent) : QObject(parent), m_rows(this), m_model(&m_rows, this) {}

void OutboxState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &AppStore::outboxChanged, this, &OutboxState::reload);
    Q_EMIT storeChanged();
    // Reloads at once, so the rows match the new store, or are empty when there is none.
    reload();
}

void OutboxState::reload()
{
    QList<OutboxRow> next;
    if (m_store) {
        for (OutboxItem& item : m_store->outboxItems())
            next.append(OutboxRow(std::move(item)));
    }
    const int before = count();
    m_rows.replaceAll(std::move(next));
    // countChanged fires only when the number of rows differs.
    if (count() != before)
        Q_EMIT countChanged();
}

void OutboxState::retry(const QString& clientId)
{
    // A second action while one is running is dropped, not queued.
    if (!m_store || m_busy)
        return;
    run(m_store->retryQueued(clientId), QStringLiteral("Erro ao reenviar: "));
}

void OutboxState::discard(const QString& clientId)
{
    if (!m_store || m_busy)
        return;
    run(m_store->discardQueued(clientId), QStringLiteral("Erro ao descartar: "));
}

QCoro::Task<void> OutboxState::run(QCoro::Task<void> action, QString errorPrefix)
{
    // The object may be destroyed while the action is awaited; the guard stops the code after
    // co_await from touching it.
    QPointer<OutboxState> self(this);
    setBusy(true);
    // Starting an action clears the previous failure.
    setErrorText(QString());
    QString error;
    try {
        co_await std::move(action);
    } catch (...) {
        error = errorMessageOf(std::current_exception());
        // An exception with no message still shows as an error.
        if (error.isEmpty())
            error = QStringLiteral("Erro desconhecido");
    }
    if (!self)
        co_return;
    // Busy ends before the failure is set, so the buttons come back together with the message.
    setBusy(false);
    if (!error.isEmpty())
        setErrorText(errorPrefix + error);
}

void OutboxState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void OutboxState::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}
