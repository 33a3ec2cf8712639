#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

class ApiService;
class Clock;
class ConnectivityService;
class FileSystem;
class LocationService;
class PreferencesStore;
class Trip;
struct GeoFix;
struct LocationPoint;
struct TrackingPoint;

// Follows the signed-in driver's active trip: receives the device's positions (after the 25 m
// filter), posts each one to the server as a tracking point for the trip it was recorded for, keeps
// on the device what could not be sent yet and sends it oldest first (only the points its own user
// recorded: another user's wait for that user's session), remembers the tracked trip
// under veloma_active_tracking_trip so that tracking resumes after a restart, and tells the server
// when tracking starts and stops. One per signed-in session, made and owned beside the session's
// store (VelomaAppState) and handed to the pages that start and show tracking.
class TripTrackingService : public QObject
{
    Q_OBJECT
    // The tracked trip's server id, or null.
    Q_PROPERTY(QVariant activeTripId READ activeTripIdForQml NOTIFY changed)
    Q_PROPERTY(Health health READ health NOTIFY changed)
    // Points recorded and not yet accepted by the server (every trip).
    Q_PROPERTY(int bufferedCount READ bufferedCount NOTIFY bufferChanged)
    // When the last position was recorded, or null.
    Q_PROPERTY(QVariant lastPointAt READ lastPointAtForQml NOTIFY bufferChanged)
    // The device has given no position fix for kNoFixAfter while positions are awaited (a tunnel,
    // a garage): apart from the health, which is about the connection.
    Q_PROPERTY(bool noRecentFix READ noRecentFix NOTIFY changed)

public:
    // Off: nothing tracked. Live: positions arrive and are being sent. Buffering: positions arrive
    // and wait on the device. NoPermission: tracked, but the location service is off or the
    // permission was refused. NoLocation: tracked, but the device has no location facility.
    enum class Health { Off, Live, Buffering, NoPermission, NoLocation };
    Q_ENUM(Health)

    // Past this many waiting points the oldest are dropped.
    static constexpr int kBufferCap = 20000;
    // How long the device may give no fix before noRecentFix says so.
    static constexpr std::chrono::milliseconds kNoFixAfter{20000};

    // How old the trip's last tracked point may be to stand for where the trip ended.
    static constexpr std::chrono::milliseconds kRecentPointAge{120000};

    // None of the services is owned; location null: a device without GPS; connectivity null:
    // always online.
    TripTrackingService(ApiService* api, ConnectivityService* connectivity, LocationService* location,
                        PreferencesStore* preferences, FileSystem* files, const Clock* clock,
                        QObject* parent = nullptr);
    ~TripTrackingService() override;

    std::optional<int> activeTripId() const;
    Health health() const;
    int bufferedCount() const;
    int bufferedCount(int tripId) const;
    // Points of the trip recorded on this device and not yet accepted by the server (bufferChanged
    // tells when it changes); they keep being sent after the trip is finished.
    Q_INVOKABLE int pendingPointCount(int tripId) const;
    std::optional<QDateTime> lastPointAt() const;
    // Where the trip was last tracked on this device, when that was at most maxAge before now;
    // none for an older point, another trip's, or none recorded in this run.
    std::optional<LocationPoint> recentPoint(int tripId, std::chrono::milliseconds maxAge = kRecentPointAge) const;
    bool noRecentFix() const;
    // The trip card's words for noRecentFix.
    static QString noRecentFixText();

    // Begins tracking the trip (replacing any other tracked trip's subscription).
    QCoro::Task<void> start(int tripId);
    // Ends tracking. Points of the trip that are still waiting are kept and sent when they can be.
    QCoro::Task<void> stop();
    // The signed-in user, whose points this session sends (their waiting points may go now).
    void setUserId(std::optional<int> userId);
    std::optional<int> userId() const;
    // Resumes tracking of the stored trip after a restart (unless the loaded trips, when there are
    // any, show it is no longer in progress).
    QCoro::Task<void> restore(QList<Trip> trips);
    // Sends every waiting point of the trip, oldest first; true when none is left waiting.
    QCoro::Task<bool> flushTrip(int tripId);
    // Stops receiving positions; the tracked trip, the waiting points and the stored key stay.
    void dispose();

    QVariant activeTripIdForQml() const;
    QVariant lastPointAtForQml() const;

    // Test and benchmark hooks.
    // The first wait of the retry policy (QueueRetry::Backoff); later waits grow in the same
    // proportion as the queues'.
    void setRetryDelay(std::chrono::milliseconds delay);
    void setBufferCap(int cap);
    void setNoFixAfter(std::chrono::milliseconds wait);
    // The wait before the sender tries again after the last failure (zero when it is not waiting).
    std::chrono::milliseconds retryWait() const;
    // Where the waiting points are kept on the device.
    QString journalPath() const;

Q_SIGNALS:
    void changed();
    void bufferChanged();

private:
    QCoro::Task<void> listen(int tripId);
    void onPosition(const GeoFix& fix);
    // Starts a send round unless one runs, the sender is held back, or nothing can be sent.
    void kick();
    QCoro::Task<void> sendRound();
    // Applies the server's answer to one point; false when the sender must wait before retrying.
    bool settle(const TrackingPoint& point, int status);
    // Whether this session may send the point (it recorded it, or the point has no author).
    bool sendable(const TrackingPoint& point) const;
    std::optional<TrackingPoint> nextSendable(std::optional<int> tripId = std::nullopt) const;
    // The trip is no longer in progress on the server.
    void endTracking(int tripId);
    void closeStream();
    // A fix arrived (or positions are awaited afresh): the no-fix wait starts over.
    void fixArrived();
    bool online() const;
    Health currentHealth() const;
    // Sends changed when the health differs from the one last announced.
    void refreshHealth();

    struct Private;
    std::unique_ptr<Private> d;
};
