#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

class AppStore;
class Clock;
class FileSystem;
class LocationService;
class PreferencesStore;

// Follows the signed-in driver's active trip: receives the device's positions (after the 25 m
// filter), posts each one to the server as a tracking point for the trip it was recorded for, keeps
// on the device what could not be sent yet and sends it oldest first, remembers the tracked trip
// under veloma_active_tracking_trip so that tracking resumes after a restart, and tells the server
// when tracking starts and stops. Owned by the store (AppStore::tracking()).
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

public:
    // Off: nothing tracked. Live: positions arrive and are being sent. Buffering: positions arrive
    // and wait on the device. NoPermission: tracked, but the location service is off or the
    // permission was refused. NoLocation: tracked, but the device has no location facility.
    enum class Health { Off, Live, Buffering, NoPermission, NoLocation };
    Q_ENUM(Health)

    // Past this many waiting points the oldest are dropped.
    static constexpr int kBufferCap = 20000;

    TripTrackingService(AppStore* store, LocationService* location, PreferencesStore* preferences,
                        FileSystem* files, const Clock* clock, QObject* parent = nullptr);
    ~TripTrackingService() override;

    std::optional<int> activeTripId() const;
    Health health() const;
    int bufferedCount() const;
    int bufferedCount(int tripId) const;
    std::optional<QDateTime> lastPointAt() const;

    // Begins tracking the trip (replacing any other tracked trip's subscription).
    QCoro::Task<void> start(int tripId);
    // Ends tracking. Points of the trip that are still waiting are kept and sent when they can be.
    QCoro::Task<void> stop();
    // Resumes tracking of the stored trip after a restart (unless the loaded trips show it finished).
    QCoro::Task<void> restore();
    // Sends every waiting point of the trip, oldest first; true when none is left waiting.
    QCoro::Task<bool> flushTrip(int tripId);
    // Stops receiving positions; the tracked trip, the waiting points and the stored key stay.
    void dispose();

    QVariant activeTripIdForQml() const;
    QVariant lastPointAtForQml() const;

Q_SIGNALS:
    void changed();
    void bufferChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
