#pragma once

#include "models/json.h"
#include "models/json_read.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A trip started (and maybe finished) on the device while offline. clientId is the
// Idempotency-Key of its requests; serverTripId remembers the trip once the server created it,
// so a failed finish is retried as a finish and never as a second trip.
class OfflineTrip
{
    Q_GADGET
    Q_PROPERTY(QString localId READ localId CONSTANT)
    Q_PROPERTY(QString plate READ plate CONSTANT)
    Q_PROPERTY(int driverId READ driverId CONSTANT)
    Q_PROPERTY(QString driverName READ driverName CONSTANT)
    Q_PROPERTY(QString origin READ origin CONSTANT)
    Q_PROPERTY(QString destination READ destination CONSTANT)
    Q_PROPERTY(QString purpose READ purpose CONSTANT)
    Q_PROPERTY(int startKm READ startKm CONSTANT)
    Q_PROPERTY(double estimatedKm READ estimatedKm CONSTANT)
    Q_PROPERTY(QDateTime startedAt READ startedAt CONSTANT)
    Q_PROPERTY(QVariant startLatitude READ startLatitudeVariant CONSTANT)
    Q_PROPERTY(QVariant startLongitude READ startLongitudeVariant CONSTANT)
    Q_PROPERTY(QVariant localOdometerPath READ localOdometerPathVariant CONSTANT)
    Q_PROPERTY(bool finishQueued READ finishQueued CONSTANT)
    Q_PROPERTY(QVariant endKm READ endKmVariant CONSTANT)
    Q_PROPERTY(QVariant localEndOdometerPath READ localEndOdometerPathVariant CONSTANT)
    Q_PROPERTY(QVariant observations READ observationsVariant CONSTANT)
    Q_PROPERTY(QVariant endLatitude READ endLatitudeVariant CONSTANT)
    Q_PROPERTY(QVariant endLongitude READ endLongitudeVariant CONSTANT)
    Q_PROPERTY(QVariant gpsDistanceKm READ gpsDistanceKmVariant CONSTANT)
    Q_PROPERTY(QVariant finishedAt READ finishedAtVariant CONSTANT)
    Q_PROPERTY(QString clientId READ clientId CONSTANT)
    Q_PROPERTY(QVariant serverTripId READ serverTripIdVariant CONSTANT)

public:
    struct Data
    {
        QString localId;
        QString plate;
        int driverId = 0;
        QString driverName;
        QString origin;
        QString destination;
        QString purpose;
        int startKm = 0;
        double estimatedKm = 0.0;
        QDateTime startedAt;
        std::optional<double> startLatitude;
        std::optional<double> startLongitude;
        std::optional<QString> localOdometerPath;
        bool finishQueued = false;
        std::optional<int> endKm;
        std::optional<QString> localEndOdometerPath;
        std::optional<QString> observations;
        std::optional<double> endLatitude;
        std::optional<double> endLongitude;
        std::optional<double> gpsDistanceKm;
        std::optional<QDateTime> finishedAt;
        QString clientId;
        std::optional<int> serverTripId;
        // The signed-in user who queued it (absent on items queued before authors were kept).
        std::optional<int> authorUserId;
        // Set when the server refused the item for good: it waits for the user to retry or discard it.
        std::optional<QDateTime> failedAt;
        std::optional<QString> failure;

        bool operator==(const Data&) const = default;
    };

    OfflineTrip() = default;
    explicit OfflineTrip(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    const QString& localId() const { return m_data.localId; }
    const QString& plate() const { return m_data.plate; }
    int driverId() const { return m_data.driverId; }
    const QString& driverName() const { return m_data.driverName; }
    const QString& origin() const { return m_data.origin; }
    const QString& destination() const { return m_data.destination; }
    const QString& purpose() const { return m_data.purpose; }
    int startKm() const { return m_data.startKm; }
    double estimatedKm() const { return m_data.estimatedKm; }
    const QDateTime& startedAt() const { return m_data.startedAt; }
    std::optional<double> startLatitude() const { return m_data.startLatitude; }
    QVariant startLatitudeVariant() const { return optionalToVariant(m_data.startLatitude); }
    std::optional<double> startLongitude() const { return m_data.startLongitude; }
    QVariant startLongitudeVariant() const { return optionalToVariant(m_data.startLongitude); }
    const std::optional<QString>& localOdometerPath() const { return m_data.localOdometerPath; }
    QVariant localOdometerPathVariant() const { return optionalToVariant(m_data.localOdometerPath); }
    bool finishQueued() const { return m_data.finishQueued; }
    std::optional<int> endKm() const { return m_data.endKm; }
    QVariant endKmVariant() const { return optionalToVariant(m_data.endKm); }
    const std::optional<QString>& localEndOdometerPath() const { return m_data.localEndOdometerPath; }
    QVariant localEndOdometerPathVariant() const { return optionalToVariant(m_data.localEndOdometerPath); }
    const std::optional<QString>& observations() const { return m_data.observations; }
    QVariant observationsVariant() const { return optionalToVariant(m_data.observations); }
    std::optional<double> endLatitude() const { return m_data.endLatitude; }
    QVariant endLatitudeVariant() const { return optionalToVariant(m_data.endLatitude); }
    std::optional<double> endLongitude() const { return m_data.endLongitude; }
    QVariant endLongitudeVariant() const { return optionalToVariant(m_data.endLongitude); }
    std::optional<double> gpsDistanceKm() const { return m_data.gpsDistanceKm; }
    QVariant gpsDistanceKmVariant() const { return optionalToVariant(m_data.gpsDistanceKm); }
    const std::optional<QDateTime>& finishedAt() const { return m_data.finishedAt; }
    QVariant finishedAtVariant() const { return optionalToVariant(m_data.finishedAt); }
    const QString& clientId() const { return m_data.clientId; }
    std::optional<int> serverTripId() const { return m_data.serverTripId; }
    QVariant serverTripIdVariant() const { return optionalToVariant(m_data.serverTripId); }
    std::optional<int> authorUserId() const { return m_data.authorUserId; }
    // Queued by this user (items without an author count as anyone's).
    bool queuedBy(std::optional<int> userId) const
    {
        return !m_data.authorUserId || !userId || m_data.authorUserId == userId;
    }
    const std::optional<QDateTime>& failedAt() const { return m_data.failedAt; }
    const std::optional<QString>& failure() const { return m_data.failure; }
    bool isFailed() const { return m_data.failure.has_value(); }
    // The same item refused by the server with that message; and back to waiting.
    OfflineTrip withFailure(QDateTime at, QString message) const
    {
        Data d = m_data;
        d.failedAt = std::move(at);
        d.failure = std::move(message);
        return OfflineTrip(std::move(d));
    }
    OfflineTrip withoutFailure() const
    {
        Data d = m_data;
        d.failedAt.reset();
        d.failure.reset();
        return OfflineTrip(std::move(d));
    }

    // The trip finished offline: finishQueued true, endKm and finishedAt set; the end position and
    // observations replaced only when given; everything else kept.
    OfflineTrip copyWith(int endKm, std::optional<double> endLatitude, std::optional<double> endLongitude,
                         QDateTime finishedAt, std::optional<QString> observations) const;
    // The same trip, remembering the id the server gave it.
    OfflineTrip withServerTripId(int id) const;

    // Stored form: every key always written (absent values as null); clientId, serverTripId and
    // authorUserId last, then failedAt and failure only when the server refused the trip.
    Json toJson() const;
    // Throws RecordFormatError when a required key is missing, a value has the wrong type or
    // startedAt does not parse. An item stored before ids existed gets one derived from its content.
    static OfflineTrip fromJson(const Json& json);

    bool operator==(const OfflineTrip&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(OfflineTrip)
