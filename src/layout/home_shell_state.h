#pragma once

#include "app_destination.h"
#include "data/store/app_store.h"
#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "data/connectivity_service.h"
#include "models/app_notification.h"
#include "models/app_user.h"
#include "models/trip.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the signed-in shell: the role's destinations, the selected one, the greeting line,
// the driver's trip under way, the bell's count, notification routing to the operations group and
// the store listener that plays the alert sound when new notifications arrive.
class HomeShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ConnectivityService* connectivity READ connectivity WRITE setConnectivity NOTIFY connectivityChanged)
    // An AppUser, or a map with its fields (id, name, email, role as "admin"/"driver"/"maintenance"
    // or the server's upper-case text, driverId).
    Q_PROPERTY(QVariant user READ userForQml WRITE setUserFromQml NOTIFY userChanged)
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)

    Q_PROPERTY(bool wide READ wide NOTIFY windowWidthChanged)
    Q_PROPERTY(bool headerLogoutVisible READ headerLogoutVisible NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList destinations READ destinationsForQml NOTIFY userChanged)
    // Position of the selected destination in the role's table (what the rail and the bar show).
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    // The selected destination's id (a Destination::Id): what the shell shows.
    Q_PROPERTY(int selectedDestination READ selectedDestination NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY userChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString userInitial READ userInitial NOTIFY userChanged)
    Q_PROPERTY(bool isDriver READ isDriver NOTIFY userChanged)
    // The role's name as the store's QML calls take it ("admin", "driver", "maintenance").
    Q_PROPERTY(QString roleName READ roleName NOTIFY userChanged)

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY refreshed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY refreshed)
    Q_PROPERTY(int pendingSyncCount READ pendingSyncCount NOTIFY refreshed)
    Q_PROPERTY(int failedSyncCount READ failedSyncCount NOTIFY refreshed)
    Q_PROPERTY(int otherUsersPendingCount READ otherUsersPendingCount NOTIFY refreshed)
    Q_PROPERTY(bool hasActiveTrip READ hasActiveTrip NOTIFY refreshed)
    Q_PROPERTY(QString activeTripText READ activeTripText NOTIFY refreshed)

    // What the operations page is told to open; the key is its identity (a new key, a new page).
    Q_PROPERTY(QVariant pendingFuelRecordId READ pendingFuelRecordId NOTIFY routed)
    Q_PROPERTY(QVariant pendingTripId READ pendingTripId NOTIFY routed)
    Q_PROPERTY(int operationsKey READ operationsKey NOTIFY routed)
    // Identity of the shown page: it changes when another destination is selected or when a
    // notification is routed to the operations page; the page is built afresh when it changes.
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY pageKeyChanged)

    // The notifications as they were when the sheet was opened; roles are AppNotification's
    // properties, `record` and `key`.
    Q_PROPERTY(RecordListModel* sheetNotifications READ sheetNotificationsModel CONSTANT)

public:
    static constexpr int kWideBreakpoint = 920;

    enum class RouteKind { None, FuelRecord, Trip };
    struct NotificationRoute
    {
        RouteKind kind = RouteKind::None;
        int entityId = 0;
        bool operator==(const NotificationRoute&) const = default;
    };

    explicit HomeShellState(QObject* parent = nullptr);
    ~HomeShellState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static QList<AppDestination> destinationsFor(UserRole role);
    // A trip under way that the user owns (AppUser::owns).
    static bool isCurrentDriverActiveTrip(const Trip& trip, const AppUser& user);
    // The first trip of the list that is the driver's trip under way (drivers only).
    static std::optional<Trip> activeTripFor(const QList<Trip>& trips, const AppUser& user);
    static QString activeTripTextFor(const Trip& trip);
    // Where a tapped notification leads: only administrators are routed, and only for fuel records
    // and trips that name their record.
    static NotificationRoute routeFor(UserRole role, const AppNotification& notification);
    // What signing out with the user's data erased would discard: empty when the user has nothing
    // queued, else the question's message.
    static QString eraseWarningFor(int queuedItems);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    ConnectivityService* connectivity() const { return m_connectivity; }
    void setConnectivity(ConnectivityService* connectivity);
    AppUser user() const { return m_user; }
    void setUser(const AppUser& user);
    QVariant userForQml() const { return QVariant::fromValue(m_user); }
    void setUserFromQml(const QVariant& user);
    static AppUser userFrom(const QVariant& value);
    int windowWidth() const { return m_windowWidth; }
    void setWindowWidth(int width);

    bool wide() const { return m_windowWidth >= kWideBreakpoint; }
    bool headerLogoutVisible() const { return !wide() && m_user.role() != UserRole::driver; }
    QVariantList destinationsForQml() const;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    int selectedDestination() const;
    // Selects the destination with that id when the role has it; false otherwise.
    bool selectDestination(Destination::Id id);
    QString roleLabel() const { return userRoleLabel(m_user.role()); }
    QString subtitle() const;
    QString userInitial() const { return m_user.initial(); }
    bool isDriver() const { return m_user.role() == UserRole::driver; }
    QString roleName() const { return m_user.roleName(); }

    bool isLoading() const { return m_isLoading; }
    bool online() const { return m_online; }
    int unreadCount() const { return m_unreadCount; }
    QString badgeText() const;
    int pendingSyncCount() const { return m_pendingSyncCount; }
    int failedSyncCount() const { return m_failedSyncCount; }
    int otherUsersPendingCount() const { return m_otherUsersPendingCount; }
    bool hasActiveTrip() const { return m_activeTrip.has_value(); }
    QString activeTripText() const { return m_activeTrip ? activeTripTextFor(*m_activeTrip) : QString(); }

    QVariant pendingFuelRecordId() const;
    QVariant pendingTripId() const;
    int operationsKey() const { return m_operationsKey; }
    QString pageKey() const;
    RecordListModel* sheetNotificationsModel() { return &m_sheetModel; }
    const QList<AppNotification>& sheetNotifications() const { return m_sheetCopy.items(); }
    int lastUnreadCount() const { return m_lastUnreadCount; }

    // ---- Actions -------------------------------------------------------------------------------
    // Takes the copy of the store's notifications that the sheet shows.
    Q_INVOKABLE void openNotifications();
    // "Marcar lidas": marks all read and forgets the unread count seen so far.
    Q_INVOKABLE void markAllRead();
    // A row of the sheet (index into sheetNotifications) was tapped.
    Q_INVOKABLE void handleNotificationTap(int index);
    void handleNotificationTap(const AppNotification& notification);
    // The active-trip banner leads to "Viagens".
    Q_INVOKABLE void openActiveTrip() { selectDestination(Destination::Trips); }
    Q_INVOKABLE void synchronize();
    // eraseWarningFor the user's queued items as stored now (waiting and refused alike).
    Q_INVOKABLE QString eraseWarning() const;
    // Called by the operations page once it has opened the record; no redraw.
    Q_INVOKABLE void clearPendingFuelRecordId() { m_pendingFuelRecordId.reset(); }
    Q_INVOKABLE void clearPendingTripId() { m_pendingTripId.reset(); }

Q_SIGNALS:
    void storeChanged();
    void connectivityChanged();
    void userChanged();
    void windowWidthChanged();
    void layoutChanged();
    void selectedIndexChanged();
    void onlineChanged();
    void refreshed();
    // The shell shows its page once loading ends.
    void isLoadingChanged();
    void routed();
    void pageKeyChanged();

private:
    // The store listener: sound for new unread notifications (once a running reload has ended),
    // then the shell's own values.
    void refresh();
    // Plays the alert when unread grew past the count seen last; returns whether it did.
    bool noteUnread(int unread, const QList<Vehicle>& vehicles);
    void recompute();
    void clampSelection();

    QPointer<AppStore> m_store;
    QPointer<ConnectivityService> m_connectivity;
    AppUser m_user;
    int m_windowWidth = 0;
    int m_selectedIndex = 0;
    bool m_online = true;
    int m_lastUnreadCount = 0;
    int m_unreadCount = 0;
    int m_pendingSyncCount = 0;
    int m_failedSyncCount = 0;
    int m_otherUsersPendingCount = 0;
    bool m_isLoading = false;
    std::optional<Trip> m_activeTrip;
    std::optional<int> m_pendingFuelRecordId;
    std::optional<int> m_pendingTripId;
    int m_operationsKey = 0;
    RecordList<AppNotification> m_sheetCopy;
    RecordListModel m_sheetModel;

    friend class TestHomeShellState;
};
