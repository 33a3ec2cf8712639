// Placeholder implementation: keeps the tracked trip only. Replaced by the full service.
#include "data/trip_tracking_service.h"

#include "platform/preferences_store.h"

namespace {
const QString kActiveTripKey = QStringLiteral("veloma_active_tracking_trip");
}

struct TripTrackingService::Private
{
    AppStore* store = nullptr;
    LocationService* location = nullptr;
    PreferencesStore* preferences = nullptr;
    FileSystem* files = nullptr;
    const Clock* clock = nullptr;
    std::optional<int> active;
};

TripTrackingService::TripTrackingService(AppStore* store, LocationService* location, PreferencesStore* preferences,
                                         FileSystem* files, const Clock* clock, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->store = store;
    d->location = location;
    d->preferences = preferences;
    d->files = files;
    d->clock = clock;
}

TripTrackingService::~TripTrackingService() = default;

std::optional<int> TripTrackingService::activeTripId() const { return d->active; }
TripTrackingService::Health TripTrackingService::health() const { return d->active ? Health::Live : Health::Off; }
int TripTrackingService::bufferedCount() const { return 0; }
int TripTrackingService::bufferedCount(int) const { return 0; }
std::optional<QDateTime> TripTrackingService::lastPointAt() const { return std::nullopt; }

QCoro::Task<void> TripTrackingService::start(int tripId)
{
    d->active = tripId;
    if (d->preferences)
        d->preferences->setInt(kActiveTripKey, tripId);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> TripTrackingService::stop()
{
    d->active.reset();
    if (d->preferences)
        d->preferences->remove(kActiveTripKey);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> TripTrackingService::restore() { co_return; }
QCoro::Task<bool> TripTrackingService::flushTrip(int) { co_return true; }
void TripTrackingService::dispose() {}

QVariant TripTrackingService::activeTripIdForQml() const { return d->active ? QVariant(*d->active) : QVariant(); }
QVariant TripTrackingService::lastPointAtForQml() const { return {}; }
