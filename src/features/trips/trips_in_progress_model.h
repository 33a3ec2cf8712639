#pragma once

#include "data/trip_tracking_service.h"
#include "models/app_user.h"
#include "models/offline_trip.h"
#include "models/trip.h"
#include "badge_level.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AppStore;

// "Em Andamento": the signed-in driver's trips under way on the server, then those queued on the
// device, one card each. The rows follow the store row by row (a card that changed is updated, a
// new one inserted, a finished one removed); the clock only refreshes the time roles.
//
// Roles: key, offline, route, subtitle, badge, startKmText, estimateText, elapsedText (empty when
// unknown), tracked, healthText, healthDetail, healthLevel (a BadgeLevel).
class TripsInProgressModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trips page state owns the trips in progress")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        OfflineRole,
        RouteRole,
        SubtitleRole,
        BadgeRole,
        StartKmTextRole,
        EstimateTextRole,
        ElapsedTextRole,
        TrackedRole,
        HealthTextRole,
        HealthDetailRole,
        HealthLevelRole
    };

    // The elapsed times and point ages are redrawn this often while cards are shown.
    static constexpr std::chrono::milliseconds kElapsedRefresh{30000};

    explicit TripsInProgressModel(QObject* parent = nullptr);

    // "42min", "2h 5min", "1d 3h" (whole units, truncated).
    static QString formatElapsed(qint64 minutes);
    static QString formatElapsed(const QDateTime& from, const QDateTime& now);
    // The tracking line of the tracked trip's card, and its second line (the last point's age).
    static QString healthText(TripTrackingService::Health health, int bufferedCount);
    static QString lastPointText(const std::optional<QDateTime>& lastPointAt, const QDateTime& now);
    static BadgeLevel::Level healthLevel(TripTrackingService::Health health);
    // The line of an online card whose trip this device does not track.
    static QString untrackedText() { return QStringLiteral("Rota nao registrada neste aparelho"); }
    static QString routeTextOf(const QString& origin, const QString& destination);
    static QString onlineKey(int id) { return QStringLiteral("trip:") + QString::number(id); }
    static QString offlineKey(const QString& localId) { return QStringLiteral("offline:") + localId; }

    void setStore(AppStore* store);
    void setTracking(TripTrackingService* tracking);
    void setUser(const AppUser& user);
    // The cards' keys in order (what the view shows).
    QStringList keys() const;
    int count() const { return int(m_cards.size()); }
    // One role of one row, by name (tests and the journeys' checks).
    Q_INVOKABLE QVariant value(int row, const QString& role) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the cards from the store and the tracking service, row by row.
    void refresh();
    // The clock moved: only the time roles change.
    void tick();

Q_SIGNALS:
    void countChanged();

private:
    struct Card
    {
        QString key;
        bool offline = false;
        QString route;
        QString subtitle;
        QString badge;
        QString startKmText;
        QString estimateText;
        std::optional<QDateTime> startedAt;
        bool tracked = false;
        QString healthText;
        std::optional<QDateTime> lastPointAt;
        BadgeLevel::Level healthLevel = BadgeLevel::Neutral;
        bool operator==(const Card&) const = default;
    };
    QList<Card> buildCards() const;
    QDateTime now() const;
    QString elapsedOf(const Card& card) const;
    QString healthDetailOf(const Card& card) const;

    QPointer<AppStore> m_store;
    QPointer<TripTrackingService> m_tracking;
    QList<QMetaObject::Connection> m_trackingConnections;
    QList<QMetaObject::Connection> m_connections;
    AppUser m_user;
    QList<Card> m_cards;
    QTimer m_clockTimer;
};
