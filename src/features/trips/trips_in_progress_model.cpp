/*
 * Lists the current user's trips in progress as cards for a list view: the active server trips the
 * user owns first, then the unfinished trips queued on the device. refresh rebuilds the cards from
 * the store and the tracking service whenever either one signals. It then applies the difference
 * to the model by key, using row removes, inserts, moves and dataChanged, so the view keeps its
 * delegates. Elapsed time and last-point text are not stored in the cards but computed when read,
 * using now(). A repeating timer, which runs only while cards exist, re-emits those two roles so
 * they keep advancing.
 */
#include "trips_in_progress_model.h"

#include "data/store/app_store.h"
#include "platform/clock.h"

#include <QSet>

TripsInProgressModel::TripsInProgressModel(QObject* parent) : QAbstractListModel(parent)
{
    // The timer is not single-shot, so it fires every kElapsedRefresh while started; refresh
    // starts and stops it.
    m_clockTimer.setInterval(kElapsedRefresh);
    connect(&m_clockTimer, &QTimer::timeout, this, &TripsInProgressModel::tick);
}

// ---- Rules --------------------------------------------------------------------------------------

QString TripsInProgressModel::formatElapsed(qint64 minutes)
{
    // Negative spans, such as a start time later than now, show as 0min.
    minutes = std::max<qint64>(minutes, 0);
    if (minutes < 60)
        return QStringLiteral("%1min").arg(minutes);
    // For example, 45 gives 45min and 135 gives 2h 15min.
    if (minutes < 24 * 60)
        return QStringLiteral("%1h %2min").arg(minutes / 60).arg(minutes % 60);
    // For example, 1565 gives 1d 2h: 1565 / 1440 is 1 day, and 1565 / 60 is 26 hours, with 26 % 24
    // = 2.
    return QStringLiteral("%1d %2h").arg(minutes / (24 * 60)).arg((minutes / 60) % 24);
}

QString TripsInProgressModel::formatElapsed(const QDateTime& from, const QDateTime& now)
{
    // Seconds are truncated to whole minutes, so 119 s shows as 1min.
    return formatElapsed(from.secsTo(now) / 60);
}

QString TripsInProgressModel::healthText(TripTrackingService::Health health, int bufferedCount)
{
    using Health = TripTrackingService::Health;
    switch (health) {
    case Health::Live:
        return QStringLiteral("GPS ativo — registrando sua rota");
    case Health::Buffering:
        // For example, 3 buffered points give "... 3 ponto(s) aguardando envio".
        return QStringLiteral("Sem conexao com o servidor — %1 ponto(s) aguardando envio").arg(bufferedCount);
    case Health::NoPermission:
        return QStringLiteral("GPS desativado ou sem permissao — a rota nao esta sendo registrada");
    case Health::NoLocation:
        return QStringLiteral("Aparelho sem GPS — a rota nao esta sendo registrada");
    case Health::Off:
        // Off breaks out to the text after the switch, which also covers any value that no case
        // matches.
        break;
    }
    return QStringLiteral("Rastreamento desligado");
}

QString TripsInProgressModel::lastPointText(const std::optional<QDateTime>& lastPointAt, const QDateTime& now)
{
    // An invalid timestamp is treated the same as having no point.
    if (!lastPointAt || !lastPointAt->isValid())
        return QStringLiteral("Nenhum ponto registrado ainda");
    const qint64 seconds = lastPointAt->secsTo(now);
    // This covers any span under a minute, including a negative one from a timestamp later than
    // now.
    if (seconds < 60)
        return QStringLiteral("Ultimo ponto ha menos de 1 min");
    // For example, 150 s gives "Ultimo ponto ha 2min".
    return QStringLiteral("Ultimo ponto ha ") + formatElapsed(seconds / 60);
}

BadgeLevel::Level TripsInProgressModel::healthLevel(TripTrackingService::Health health)
{
    using Health = TripTrackingService::Health;
    switch (health) {
    case Health::Live:
        return BadgeLevel::Ok;
    case Health::Buffering:
        return BadgeLevel::Warning;
    case Health::NoPermission:
    case Health::NoLocation:
        return BadgeLevel::Danger;
    case Health::Off:
        break;
    }
    return BadgeLevel::Neutral;
}

QString TripsInProgressModel::routeTextOf(const QString& origin, const QString& destination)
{
    // The texts are not trimmed, so an empty origin still yields the arrow followed by the
    // destination.
    return origin + QStringLiteral(" → ") + destination;
}

// ---- Sources ------------------------------------------------------------------------------------

void TripsInProgressModel::setStore(AppStore* store)
{
    // Setting the same store again neither reconnects nor refreshes.
    if (store == m_store)
        return;
    // The old connections are dropped so a replaced store no longer triggers refresh.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_store = store;
    if (store) {
        m_connections << connect(store, &AppStore::tripsChanged, this, &TripsInProgressModel::refresh);
        m_connections << connect(store, &AppStore::offlineTripsChanged, this, &TripsInProgressModel::refresh);
    }
    // refresh runs even when the store is null, which empties the list.
    refresh();
}

void TripsInProgressModel::setTracking(TripTrackingService* tracking)
{
    if (tracking == m_tracking)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_trackingConnections))
        disconnect(c);
    m_trackingConnections.clear();
    m_tracking = tracking;
    if (tracking) {
        // Buffer changes also rebuild the cards, because the health text includes the buffered
        // count.
        m_trackingConnections << connect(tracking, &TripTrackingService::changed, this, &TripsInProgressModel::refresh);
        m_trackingConnections << connect(tracking, &TripTrackingService::bufferChanged, this, &TripsInProgressModel::refresh);
    }
    refresh();
}

void TripsInProgressModel::setUser(const AppUser& user)
{
    m_user = user;
    refresh();
}

QDateTime TripsInProgressModel::now() const
{
    // Uses the store's clock when it has one, so elapsed texts follow the same time source as the
    // store.
    return m_store && m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
}

QList<TripsInProgressModel::Card> TripsInProgressModel::buildCards() const
{
    QList<Card> cards;
    if (!m_store)
        return cards;
    // At most one trip is tracked: the tracking service's active id.
    const std::optional<int> tracked = m_tracking ? m_tracking->activeTripId() : std::nullopt;
    for (const Trip& t : m_store->trips()) {
        if (!t.isActive() || !m_user.owns(t))
            continue;
        Card card;
        // A server trip without an id gets an empty key.
        card.key = t.id() ? onlineKey(*t.id()) : QString();
        card.route = routeTextOf(t.origin(), t.destination());
        card.subtitle = t.plate();
        card.badge = QStringLiteral("Em andamento");
        card.startKmText = QStringLiteral("%1 km inicial").arg(t.startKm());
        card.estimateText = QStringLiteral("%1 km estimado").arg(QString::number(t.estimatedDistanceKm(), 'f', 1));
        if (t.startedAt() && t.startedAt()->isValid())
            card.startedAt = *t.startedAt();
        // A card is tracked only when the trip has an id equal to the tracked id, so m_tracking is
        // not null inside the branch.
        card.tracked = t.id() && t.id() == tracked;
        if (card.tracked) {
            card.healthText = healthText(m_tracking->health(), m_tracking->bufferedCount());
            card.lastPointAt = m_tracking->lastPointAt();
            card.healthLevel = healthLevel(m_tracking->health());
        } else {
            card.healthText = untrackedText();
        }
        cards.append(card);
    }
    for (const OfflineTrip& t : m_store->offlineTrips()) {
        // Queued trips that already have an end km are skipped. A driver id of 0 or below is
        // passed to the ownership check as none, leaving only the driver name.
        if (t.endKm() || !m_user.owns(t.driverId() > 0 ? std::optional<int>(t.driverId()) : std::nullopt, t.driverName()))
            continue;
        Card card;
        card.key = offlineKey(t.localId());
        card.offline = true;
        card.route = routeTextOf(t.origin(), t.destination());
        card.subtitle = QStringLiteral("%1 | %2").arg(t.plate(), t.driverName());
        card.badge = QStringLiteral("Offline");
        card.startKmText = QStringLiteral("%1 km inicial").arg(t.startKm());
        card.estimateText = QStringLiteral("%1 km estimado").arg(QString::number(t.estimatedKm(), 'f', 1));
        card.startedAt = t.startedAt();
        cards.append(card);
    }
    return cards;
}

void TripsInProgressModel::refresh()
{
    const QList<Card> next = buildCards();
    QSet<QString> nextKeys;
    for (const Card& c : next)
        nextKeys.insert(c.key);
    // Rows are removed first, walking backwards, so the indexes of rows not yet visited stay
    // valid.
    for (qsizetype i = m_cards.size() - 1; i >= 0; --i) {
        if (!nextKeys.contains(m_cards.at(i).key)) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_cards.removeAt(i);
            endRemoveRows();
        }
    }
    // The loop then walks the new order. After step i, rows 0..i equal next, which is why the
    // search for a key starts at i.
    for (qsizetype i = 0; i < next.size(); ++i) {
        qsizetype at = -1;
        for (qsizetype j = i; j < m_cards.size(); ++j) {
            if (m_cards.at(j).key == next.at(i).key) {
                at = j;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows(QModelIndex(), int(i), int(i));
            m_cards.insert(i, next.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            // Here at is greater than i, so moving row at up to position i is a valid move for
            // beginMoveRows.
            beginMoveRows(QModelIndex(), int(at), int(at), QModelIndex(), int(i));
            m_cards.move(at, i);
            endMoveRows();
        }
        // Only cards whose content changed are replaced and reported.
        if (!(m_cards.at(i) == next.at(i))) {
            m_cards[i] = next.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    // The clock timer runs only while there are cards to age.
    if (m_cards.isEmpty())
        m_clockTimer.stop();
    else if (!m_clockTimer.isActive())
        m_clockTimer.start();
    // Emitted on every refresh, even when nothing changed.
    Q_EMIT countChanged();
}

void TripsInProgressModel::tick()
{
    if (m_cards.isEmpty())
        return;
    // Only the two roles computed from now() are re-emitted; everything else is refreshed through
    // refresh.
    Q_EMIT dataChanged(index(0), index(int(m_cards.size()) - 1), {ElapsedTextRole, HealthDetailRole});
}

// ---- Model --------------------------------------------------------------------------------------

QStringList TripsInProgressModel::keys() const
{
    QStringList keys;
    for (const Card& c : m_cards)
        keys << c.key;
    return keys;
}

QString TripsInProgressModel::elapsedOf(const Card& card) const
{
    // Empty when the trip has no valid start time.
    return card.startedAt && card.startedAt->isValid() ? formatElapsed(*card.startedAt, now()) : QString();
}

QString TripsInProgressModel::healthDetailOf(const Card& card) const
{
    return card.tracked ? lastPointText(card.lastPointAt, now()) : QString();
}

int TripsInProgressModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant TripsInProgressModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_cards.size())
        return {};
    const Card& card = m_cards.at(index.row());
    switch (role) {
    case KeyRole:
        return card.key;
    case OfflineRole:
        return card.offline;
    case RouteRole:
        return card.route;
    case SubtitleRole:
        return card.subtitle;
    case BadgeRole:
        return card.badge;
    case StartKmTextRole:
        return card.startKmText;
    case EstimateTextRole:
        return card.estimateText;
    case ElapsedTextRole:
        return elapsedOf(card);
    case TrackedRole:
        return card.tracked;
    case HealthTextRole:
        return card.healthText;
    case HealthDetailRole:
        return healthDetailOf(card);
    case HealthLevelRole:
        return int(card.healthLevel);
    default:
        return {};
    }
}

QHash<int, QByteArray> TripsInProgressModel::roleNames() const
{
    return {{KeyRole, "key"},
            {OfflineRole, "offline"},
            {RouteRole, "route"},
            {SubtitleRole, "subtitle"},
            {BadgeRole, "badge"},
            {StartKmTextRole, "startKmText"},
            {EstimateTextRole, "estimateText"},
            {ElapsedTextRole, "elapsedText"},
            {TrackedRole, "tracked"},
            {HealthTextRole, "healthText"},
            {HealthDetailRole, "healthDetail"},
            {HealthLevelRole, "healthLevel"}};
}

QVariant TripsInProgressModel::value(int row, const QString& role) const
{
    // Looks the role up by its QML name. An unknown name gives an invalid QVariant, and so does an
    // out-of-range row, through data().
    const int id = roleNames().key(role.toUtf8(), -1);
    return id < 0 ? QVariant() : data(index(row), id);
}
