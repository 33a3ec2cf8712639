/*
 * Derives the signed-in shell's values from a user, an AppStore and a ConnectivityService. Every
 * listened store signal leads to refresh, which plays the alert sound when the unread count rises
 * above m_lastUnreadCount and then calls recompute. recompute caches the counts, the loading state
 * and the driver's active trip, then emits refreshed. The selection is an index into the role's
 * table from destinationsFor, and that table is rebuilt on each call. pageKey combines the
 * selected destination with m_operationsKey, so a notification tap that routes to the operations
 * group rebuilds that page with the pending record id.
 */
#include "home_shell_state.h"

#include "data/sound_service.h"
#include "models/json_read.h"


HomeShellState::HomeShellState(QObject* parent) : QObject(parent)
{
    // The sheet model shows m_sheetCopy, the snapshot that openNotifications refills, not the
    // store's live list.
    m_sheetModel.setList(&m_sheetCopy);
    // Starts with the shared connectivity monitor; the property can replace it later.
    setConnectivity(ConnectivityService::instance());
}

HomeShellState::~HomeShellState() = default;

// Each role has its own fixed table in display order, so a given selectedIndex names a different
// destination under another role.
QList<AppDestination> HomeShellState::destinationsFor(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return {
            {Destination::Dashboard, QStringLiteral("Painel"), QStringLiteral("space_dashboard"), QStringLiteral("dashboard")},
            {Destination::Fleet, QStringLiteral("Frota"), QStringLiteral("directions_car"), QStringLiteral("directions_car_filled")},
            {Destination::Operations, QStringLiteral("Operacao"), QStringLiteral("local_gas_station"), QStringLiteral("local_gas_station")},
            {Destination::MaintenanceGroup, QStringLiteral("Manutencao"), QStringLiteral("build_circle"), QStringLiteral("build_circle")},
            {Destination::People, QStringLiteral("Pessoas"), QStringLiteral("people_outline"), QStringLiteral("people")},
            {Destination::More, QStringLiteral("Mais"), QStringLiteral("more_horiz"), QStringLiteral("more_horiz")},
        };
    case UserRole::driver:
        return {
            {Destination::FuelForm, QStringLiteral("Abastecer"), QStringLiteral("local_gas_station"), QStringLiteral("local_gas_station")},
            {Destination::Trips, QStringLiteral("Viagens"), QStringLiteral("route"), QStringLiteral("route")},
            {Destination::DriverHistory, QStringLiteral("Historico"), QStringLiteral("history"), QStringLiteral("history")},
            {Destination::Reservations, QStringLiteral("Reservas"), QStringLiteral("calendar_today"), QStringLiteral("calendar_month")},
            {Destination::Profile, QStringLiteral("Perfil"), QStringLiteral("person_outline"), QStringLiteral("person")},
        };
    case UserRole::maintenance:
        return {
            {Destination::Maintenance, QStringLiteral("Revisoes"), QStringLiteral("build_circle"), QStringLiteral("build_circle")},
            {Destination::Vehicles, QStringLiteral("Veiculos"), QStringLiteral("directions_car"), QStringLiteral("directions_car_filled")},
        };
    }
    // Reached only for a role outside the three cases. With an empty table every index falls back
    // to 0 and selectedDestination to Dashboard.
    return {};
}

bool HomeShellState::isCurrentDriverActiveTrip(const Trip& trip, const AppUser& user)
{
    return trip.isActive() && user.owns(trip);
}

std::optional<Trip> HomeShellState::activeTripFor(const QList<Trip>& trips, const AppUser& user)
{
    // Only drivers get an active trip, even when a user of another role owns one.
    if (user.role() != UserRole::driver)
        return std::nullopt;
    // The first match in list order wins.
    for (const Trip& trip : trips) {
        if (isCurrentDriverActiveTrip(trip, user))
            return trip;
    }
    return std::nullopt;
}

QString HomeShellState::activeTripTextFor(const Trip& trip)
{
    return QStringLiteral("Viagem em andamento: %1 -> %2").arg(trip.origin(), trip.destination());
}

HomeShellState::NotificationRoute HomeShellState::routeFor(UserRole role, const AppNotification& notification)
{
    // Non-admins, and notifications missing either the entity id or the type, get RouteKind::None,
    // which handleNotificationTap ignores.
    if (role != UserRole::admin || !notification.entityId() || !notification.entityType())
        return {};
    // The match is exact and case-sensitive. For example, FUEL_RECORD with id 12 gives
    // {FuelRecord, 12}, and any other type gives None.
    if (*notification.entityType() == QLatin1String("FUEL_RECORD"))
        return {RouteKind::FuelRecord, *notification.entityId()};
    if (*notification.entityType() == QLatin1String("TRIP"))
        return {RouteKind::Trip, *notification.entityId()};
    return {};
}

void HomeShellState::setStore(AppStore* store)
{
    // Setting the same store again does nothing, so its connections are not doubled.
    if (store == m_store)
        return;
    // The listener moves with the store.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        for (auto signal : {&AppStore::changed, &AppStore::notificationsChanged, &AppStore::tripsChanged,
                            &AppStore::pendingSyncCountChanged, &AppStore::isLoadingChanged, &AppStore::reloadEnded})
            connect(m_store, signal, this, &HomeShellState::refresh);
    }
    // The baseline starts at the new store's current unread total, so notifications already there
    // when the store is attached play no sound.
    m_lastUnreadCount = m_store ? m_store->unreadCount() : 0;
    Q_EMIT storeChanged();
    recompute();
}

void HomeShellState::setConnectivity(ConnectivityService* connectivity)
{
    if (connectivity == m_connectivity)
        return;
    if (m_connectivity)
        disconnect(m_connectivity, nullptr, this, nullptr);
    m_connectivity = connectivity;
    // Emits onlineChanged only on a real change. Both signal connections and the initial read go
    // through this lambda.
    const auto take = [this](bool online) {
        if (online == m_online)
            return;
        m_online = online;
        Q_EMIT onlineChanged();
    };
    if (m_connectivity) {
        connect(m_connectivity, &ConnectivityService::changed, this, take);
        // The first decision of the monitor comes without `changed`; a shell built before it
        // finished would otherwise keep showing online.
        connect(m_connectivity, &ConnectivityService::isOnlineChanged, this,
                [this, take] { take(m_connectivity->isOnline()); });
    }
    Q_EMIT connectivityChanged();
    // No monitor counts as online.
    take(m_connectivity ? m_connectivity->isOnline() : true);
}

void HomeShellState::setUser(const AppUser& user)
{
    // An equal user leaves the selection and the signals untouched.
    if (user == m_user)
        return;
    m_user = user;
    // The index is clamped before any signal, so the new role's table is never read past its end.
    // For example, an admin on index 5 who becomes a maintenance user (two destinations) drops to
    // 0.
    clampSelection();
    Q_EMIT userChanged();
    Q_EMIT layoutChanged();
    Q_EMIT selectedIndexChanged();
    Q_EMIT pageKeyChanged();
    // The active trip depends on the user, so the cached values are rebuilt.
    recompute();
}

AppUser HomeShellState::userFrom(const QVariant& value)
{
    // Only a QVariant holding exactly an AppUser is taken directly; anything else is read as a
    // map.
    if (value.canConvert<AppUser>() && value.metaType() == QMetaType::fromType<AppUser>())
        return value.value<AppUser>();
    const QVariantMap map = value.toMap();
    // A value that is not a map, or an empty map, gives a default AppUser.
    if (map.isEmpty())
        return {};
    const QString roleText = map.value(QStringLiteral("role")).toString();
    // Text equal to its lower-case form, empty text included, goes to userRoleFromName; anything
    // containing upper case goes to userRoleFromServer.
    const UserRole role =
        roleText == roleText.toLower() ? userRoleFromName(roleText) : userRoleFromServer(roleText);
    // Absent id, name or email read as 0 or empty text; driverId goes through optionalIdOf.
    return AppUser(map.value(QStringLiteral("id")).toInt(), map.value(QStringLiteral("name")).toString(),
                   map.value(QStringLiteral("email")).toString(), role,
                   optionalIdOf(map.value(QStringLiteral("driverId"))));
}

void HomeShellState::setUserFromQml(const QVariant& user)
{
    setUser(userFrom(user));
}

void HomeShellState::setWindowWidth(int width)
{
    if (width == m_windowWidth)
        return;
    // The width decides wide() and with it headerLogoutVisible, which is why layoutChanged is
    // emitted too.
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
    Q_EMIT layoutChanged();
}

QVariantList HomeShellState::destinationsForQml() const
{
    QVariantList out;
    for (const AppDestination& d : destinationsFor(m_user.role()))
        out.append(QVariant::fromValue(d));
    return out;
}

void HomeShellState::setSelectedIndex(int index)
{
    // An out-of-range index selects the first destination instead of being rejected. For example,
    // 7 with a driver's five destinations becomes 0.
    const int count = int(destinationsFor(m_user.role()).size());
    if (index < 0 || index >= count)
        index = 0;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
    Q_EMIT pageKeyChanged();
}

void HomeShellState::clampSelection()
{
    // Only the upper bound is checked; setSelectedIndex already keeps the index from going
    // negative.
    if (m_selectedIndex >= int(destinationsFor(m_user.role()).size()))
        m_selectedIndex = 0;
}

int HomeShellState::selectedDestination() const
{
    const auto destinations = destinationsFor(m_user.role());
    // Falls back to Dashboard when the index is past the table, as happens with an empty table.
    return m_selectedIndex < destinations.size() ? destinations[m_selectedIndex].id() : Destination::Dashboard;
}

bool HomeShellState::selectDestination(Destination::Id id)
{
    const auto destinations = destinationsFor(m_user.role());
    // The first destination with the id wins. A false return leaves the selection as it was, as
    // with openActiveTrip for an admin, whose table has no Trips.
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        if (destinations[i].id() == id) {
            setSelectedIndex(int(i));
            return true;
        }
    }
    return false;
}

QString HomeShellState::subtitle() const
{
    const auto destinations = destinationsFor(m_user.role());
    const QString label = m_selectedIndex < destinations.size() ? destinations[m_selectedIndex].label() : QString();
    // The label is empty when the index is outside the table, and the role label still follows the
    // dot.
    return QStringLiteral("%1 \u00b7 %2").arg(label, roleLabel());
}

QString HomeShellState::pageKey() const
{
    const int id = selectedDestination();
    // Only Operations carries the route counter; every other destination ends in /0. After two
    // routed taps the key is the Operations id followed by /2, so each route changes pageKey even
    // when Operations was already shown.
    return QStringLiteral("%1/%2").arg(id).arg(id == Destination::Operations ? m_operationsKey : 0);
}

QString HomeShellState::badgeText() const
{
    // A zero count shows no badge text rather than "0".
    return m_unreadCount > 0 ? QString::number(m_unreadCount) : QString();
}

QVariant HomeShellState::pendingFuelRecordId() const
{
    return optionalToVariant(m_pendingFuelRecordId);
}

QVariant HomeShellState::pendingTripId() const
{
    return optionalToVariant(m_pendingTripId);
}

void HomeShellState::refresh()
{
    if (!m_store)
        return;
    // The cue depends on the vehicles, which a reload may bring in after the notifications: the
    // sound waits for the reload's end (reloadEnded), so one batch plays at most once.
    if (!m_store->isReloading())
        noteUnread(m_store->unreadCount(), m_store->vehicles());
    // Runs even while a reload is under way, so the counts and the loading state stay current
    // while the sound waits.
    recompute();
}

bool HomeShellState::noteUnread(int unread, const QList<Vehicle>& vehicles)
{
    // Compares against the count seen last, not against zero. Going from 3 to 5 plays once;
    // dropping from 5 to 4 plays nothing but lowers the baseline, so a later rise back to 5 plays
    // again.
    const bool grew = unread > m_lastUnreadCount;
    if (grew)
        SoundService::play(SoundService::cueForVehicles(vehicles)); // started, not waited for
    m_lastUnreadCount = unread;
    return grew;
}

void HomeShellState::recompute()
{
    // Without a store every cached count is zero and there is no active trip.
    m_unreadCount = m_store ? m_store->unreadCount() : 0;
    m_pendingSyncCount = m_store ? m_store->pendingSyncCount() : 0;
    m_failedSyncCount = m_store ? m_store->failedSyncCount() : 0;
    m_otherUsersPendingCount = m_store ? m_store->otherUsersPendingCount() : 0;
    // isLoadingChanged fires only on a real transition and after refreshed; the other cached
    // values share refreshed.
    const bool wasLoading = m_isLoading;
    m_isLoading = m_store && m_store->isLoading();
    m_activeTrip = m_store ? activeTripFor(m_store->trips(), m_user) : std::nullopt;
    Q_EMIT refreshed();
    if (wasLoading != m_isLoading)
        Q_EMIT isLoadingChanged();
}

void HomeShellState::openNotifications()
{
    // This is a snapshot, so later store changes leave the open sheet and its tap indexes as they
    // were.
    m_sheetCopy.replaceAll(m_store ? m_store->notifications() : QList<AppNotification>());
}

void HomeShellState::markAllRead()
{
    if (m_store)
        m_store->markNotificationsRead(); // failures are handled in the store
    // With the baseline at 0, any unread count the store still reports at the next refresh plays
    // the sound.
    m_lastUnreadCount = 0;
    recompute();
}

void HomeShellState::handleNotificationTap(int index)
{
    // Indexes outside the snapshot are ignored.
    if (index < 0 || index >= m_sheetCopy.size())
        return;
    handleNotificationTap(m_sheetCopy.at(index));
}

void HomeShellState::handleNotificationTap(const AppNotification& notification)
{
    const NotificationRoute route = routeFor(m_user.role(), notification);
    // A tap that cannot be routed changes nothing: no mark as read and no page change.
    if (route.kind == RouteKind::None)
        return;
    // A routed tap marks every notification read, not just the tapped one.
    if (m_store)
        m_store->markNotificationsRead();
    m_lastUnreadCount = 0;
    // The other pending id is cleared, so at most one of the two is set.
    if (route.kind == RouteKind::FuelRecord) {
        m_pendingFuelRecordId = route.entityId;
        m_pendingTripId.reset();
    } else {
        m_pendingTripId = route.entityId;
        m_pendingFuelRecordId.reset();
    }
    // The new key changes pageKey, so the operations page is rebuilt even if it was already
    // selected.
    ++m_operationsKey;
    // One page change: the operations page comes up afresh with the new values, whether or not it
    // was already shown.
    const int before = m_selectedIndex;
    const auto destinations = destinationsFor(m_user.role());
    // If Operations is not in the table, the index stays where it was. routeFor only routes
    // admins, and their table has Operations.
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        if (destinations[i].id() == Destination::Operations)
            m_selectedIndex = int(i);
    }
    const bool indexChanged = m_selectedIndex != before;
    // routed comes before selectedIndexChanged and pageKeyChanged, so listeners see the new
    // pending ids and operationsKey before the page identity changes.
    Q_EMIT routed();
    if (indexChanged)
        Q_EMIT selectedIndexChanged();
    Q_EMIT pageKeyChanged();
    recompute();
}

void HomeShellState::synchronize()
{
    // Syncs for the current user's role; without a store nothing happens.
    if (m_store)
        m_store->syncAll(m_user.role());
}

QString HomeShellState::eraseWarningFor(int queuedItems)
{
    // Zero or negative counts give empty text, which means no question is needed.
    if (queuedItems <= 0)
        return {};
    // A single item gets singular wording. Larger counts get the plural text, so 3 reads "Ha 3
    // registros".
    if (queuedItems == 1)
        return QStringLiteral("Ha 1 registro deste usuario que ainda nao foi enviado ao servidor. "
                              "Se continuar, ele sera descartado e nao podera ser recuperado.");
    return QStringLiteral("Ha %1 registros deste usuario que ainda nao foram enviados ao servidor. "
                          "Se continuar, eles serao descartados e nao poderao ser recuperados.")
        .arg(queuedItems);
}

QString HomeShellState::eraseWarning() const
{
    // Counts every item that outboxItems returns; without a store the count is zero.
    return eraseWarningFor(m_store ? int(m_store->outboxItems().size()) : 0);
}
