#include "outbox_state.h"

#include "badge_level.h"

OutboxState::OutboxState(QObject* parent) : QAbstractListModel(parent) {}

QString OutboxState::madeAtText(const QDateTime& madeAt)
{
    return madeAt.toString(QStringLiteral("dd/MM HH:mm"));
}

int OutboxState::badgeLevel(OutboxItem::State state)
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
    reload();
}

void OutboxState::reload()
{
    const QList<OutboxItem> next = m_store ? m_store->outboxItems() : QList<OutboxItem>();
    const qsizetype before = m_items.size();
    QSet<QString> nextIds;
    for (const OutboxItem& item : next)
        nextIds.insert(item.clientId);

    // Rows that went away go one by one, so the list keeps its place.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (nextIds.contains(m_items[i].clientId))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_items.removeAt(i);
        endRemoveRows();
    }
    // New rows are inserted where they belong; anything else (another order) is a new list.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i < m_items.size() && m_items[i].clientId == next[i].clientId) {
            if (!(m_items[i] == next[i])) {
                m_items[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        const bool known = std::any_of(m_items.cbegin() + i, m_items.cend(),
                                       [&](const OutboxItem& item) { return item.clientId == next[i].clientId; });
        if (known) {
            beginResetModel();
            m_items = next;
            endResetModel();
            break;
        }
        beginInsertRows({}, int(i), int(i));
        m_items.insert(i, next[i]);
        endInsertRows();
    }
    if (m_items.size() != before)
        Q_EMIT countChanged();
}

int OutboxState::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant OutboxState::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const OutboxItem& item = m_items.at(index.row());
    switch (role) {
    case ClientIdRole:
        return item.clientId;
    case Qt::DisplayRole:
    case DescriptionRole:
        return item.description;
    case StateRole:
        return int(item.state);
    case StateLabelRole:
        return OutboxItem::stateLabel(item.state);
    case BadgeLevelRole:
        return badgeLevel(item.state);
    case MadeAtTextRole:
        return madeAtText(item.madeAt);
    case FailureRole:
        return item.failure.value_or(QString());
    case CanRetryRole:
        return item.state == OutboxItem::State::Failed;
    case CanDiscardRole:
        return item.state != OutboxItem::State::Sending;
    default:
        return {};
    }
}

QHash<int, QByteArray> OutboxState::roleNames() const
{
    return {
        {ClientIdRole, "clientId"},   {DescriptionRole, "description"},   {StateRole, "itemState"},
        {StateLabelRole, "stateLabel"}, {BadgeLevelRole, "badgeLevel"},   {MadeAtTextRole, "madeAtText"},
        {FailureRole, "failure"},     {CanRetryRole, "canRetry"},         {CanDiscardRole, "canDiscard"},
    };
}

void OutboxState::retry(const QString& clientId)
{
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
    QPointer<OutboxState> self(this);
    setBusy(true);
    setErrorText(QString());
    std::optional<QString> error;
    try {
        co_await std::move(action);
    } catch (const ApiException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (error)
        setErrorText(errorPrefix + *error);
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
