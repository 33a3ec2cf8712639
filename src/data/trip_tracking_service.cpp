/*
 * Records positions for the active trip and sends them to the server one at a time through the
 * journal-backed queue. start and restore set the active trip and call listen, which asks for
 * permission and opens a position stream. Each position is appended to the journal, and then kick
 * starts a detached sendRound when nothing else is sending. The sending flag allows only one
 * sender, and flushTrip waits on SendGate for its turn and goes before sendRound. settle turns
 * each POST status into removing the point, holding for the backoff, or ending the trip's
 * tracking.
 */
#include "data/trip_tracking_service.h"

#include "data/api_service.h"
#include "data/connectivity_service.h"
#include "data/coro_support.h"
#include "data/location_service.h"
#include "data/queue_retry.h"
#include "data/tracking_journal.h"
#include "models/json_read.h"
#include "models/trip.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/preferences_store.h"

#include <QCoroSignal>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keeps the active trip across restarts so that restore can resume listening.
const QString kActiveTripKey = QStringLiteral("veloma_active_tracking_trip");
// A fix at 100 m/s becomes 360 km/h and is clamped to 300.
constexpr double kMaxSpeedKmh = 300.0;

// Told when the one sender finishes, so that a flush waiting for its turn goes on.
class SendGate : public QObject
{
    Q_OBJECT
public:
    // Emitted at the end of each send loop; a waiting flushTrip wakes up and checks the sending
    // flag again.
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

QString trackingPath(int tripId, QLatin1String what)
{
    return QStringLiteral("/api/trips/%1/tracking/%2").arg(tripId).arg(what);
}

// The server orders points by this time, so it carries the device's offset.
std::string isoWithOffset(const QDateTime& at)
{
    // An offset of UTC-3 is -10800 s, which is 180 minutes, giving "-03:00"; +19800 s gives
    // "+05:30".
    const int offset = at.toLocalTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    char zone[8];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return JsonWrite::isoDateTime(at) + zone;
}

// NaN or infinite readings are treated as absent, so their keys are left out of the payload.
std::optional<double> finite(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

Json payloadOf(const GeoFix& fix, const QDateTime& recordedAt)
{
    Json p = Json::object();
    p["latitude"] = fix.latitude;
    p["longitude"] = fix.longitude;
    // Speed in m/s is converted to km/h, and negative readings clamp to 0.
    if (const auto speed = finite(fix.speedMetresPerSecond))
        p["speedKmh"] = std::clamp(*speed * 3.6, 0.0, kMaxSpeedKmh);
    if (const auto accuracy = finite(fix.accuracyMetres))
        p["accuracy"] = *accuracy;
    if (const auto bearing = finite(fix.headingDegrees))
        p["bearing"] = *bearing;
    p["recordedAt"] = isoWithOffset(recordedAt);
    return p;
}

Json reasonBody(const char* reason)
{
    Json body = Json::object();
    body["reason"] = reason;
    return body;
}

// The status of one POST: 200 when accepted, 0 when no server answered. Touches nothing but the
// client, which guards itself.
QCoro::Task<int> postStatus(ApiService* api, QString path, Json body, RequestOptions options = RequestOptions())
{
    if (!api)
        co_return 0;
    try {
        co_await api->post(path, body, options);
        co_return 200;
    } catch (const ApiException& e) {
        // The status the client reports for the failure. Per the header, 0 means no server
        // answered.
        co_return e.statusCode();
    } catch (const std::exception&) {
        // Only a failure status counts; an odd body of an accepted request does not.
        co_return 200;
    }
}

// Accepted: the server has the point. Retry: kept and sent again later (the queues' retry classes,
// and 403 too: a point is never lost to a session that could not be renewed, it waits for one
// that can send it). Drop: the server refuses this point for good. Late: the trip is no longer in
// progress and the point lies outside its start-finish window; only that point is refused.
// TripGone: the trip does not exist.
enum class Outcome { Accepted, Retry, Drop, Late, TripGone };

Outcome classify(int status)
{
    // Any 2xx or 3xx counts as accepted.
    if (status >= 200 && status < 400)
        return Outcome::Accepted;
    if (status == 404)
        return Outcome::TripGone;
    if (status == 409)
        return Outcome::Late;
    if (status == 403)
        return Outcome::Retry;
    // All other statuses follow the queues' shared retry rule.
    return QueueRetry::classify(status) == QueueRetry::Outcome::Retry ? Outcome::Retry : Outcome::Drop;
}

// A Backoff whose first wait is `first`, its cap in the queues' proportion.
QueueRetry::Backoff backoffFrom(std::chrono::milliseconds first)
{
    // The ratio is an integer division of the two durations, so the cap is a whole multiple of
    // first.
    return QueueRetry::Backoff(first, first * (QueueRetry::Backoff::kMaxWait / QueueRetry::Backoff::kFirstWait));
}

} // namespace

struct TripTrackingService::Private
{
    // Waiting covers the time from start or restore until listen has a stream or has failed.
    enum class Mode { Idle, Waiting, Listening, NoPermission, NoLocation };

    QPointer<ApiService> api;
    QPointer<ConnectivityService> connectivity;
    LocationService* location = nullptr;
    PreferencesStore* preferences = nullptr;
    FileSystem* files = nullptr;
    const Clock* clock = nullptr;

    std::optional<int> active;
    Mode mode = Mode::Idle;
    // The last Health sent with changed; refreshHealth emits only when the current value differs.
    Health announced = Health::Off;
    std::unique_ptr<PositionStream> stream;
    std::unique_ptr<TrackingJournal> journal;
    std::optional<QDateTime> lastPointAt;
    // The last position recorded in this run, its trip, and when it arrived by this device's clock.
    std::optional<LocationPoint> lastPoint;
    std::optional<int> lastPointTrip;
    QDateTime lastPointArrived;
    std::optional<int> userId;

    SendGate gate;
    bool sending = false;
    // How many flushTrip calls are waiting for the sender. While any are waiting, kick and
    // sendRound stand back.
    int flushWaiters = 0;
    // A retryable failure holds the sender back until the timer fires or the connection returns.
    bool holding = false;
    QTimer retryTimer;
    QueueRetry::Backoff backoff;

    // Set by dispose and by the destructor. Callbacks and coroutines check it after each await.
    bool disposed = false;
    QMetaObject::Connection connectivityConnection;

    QTimer noFixTimer;
    bool noRecentFix = false;
};

TripTrackingService::TripTrackingService(ApiService* api, ConnectivityService* connectivity, LocationService* location,
                                         PreferencesStore* preferences, FileSystem* files, const Clock* clock,
                                         QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->api = api;
    d->connectivity = connectivity;
    d->location = location;
    d->preferences = preferences;
    d->files = files;
    d->clock = clock;
    // Without a file system the path is empty and load leaves the journal in memory only.
    d->journal = std::make_unique<TrackingJournal>(files, clock,
                                                   files ? TrackingJournal::defaultPath(files) : QString(), kBufferCap);
    d->journal->load();

    d->noFixTimer.setSingleShot(true);
    d->noFixTimer.setInterval(kNoFixAfter);
    // Fires only when no fix arrived since the timer last started, and is ignored once the stream
    // is closed.
    connect(&d->noFixTimer, &QTimer::timeout, this, [this] {
        if (d->noRecentFix || !d->stream)
            return;
        d->noRecentFix = true;
        Q_EMIT changed();
    });
    d->retryTimer.setSingleShot(true);
    // The end of the backoff lifts the hold and tries sending again.
    connect(&d->retryTimer, &QTimer::timeout, this, [this] {
        d->holding = false;
        refreshHealth();
        kick();
    });
    if (connectivity) {
        d->connectivityConnection = connect(connectivity, &ConnectivityService::isOnlineChanged, this, [this] {
            if (d->disposed)
                return;
            if (online()) {
                // A fresh connection is worth trying at once.
                d->retryTimer.stop();
                d->holding = false;
            }
            refreshHealth();
            kick();
        });
    }
    // Points of an earlier run go out once the caller has finished setting us up.
    QTimer::singleShot(0, this, [this] { kick(); });
}

TripTrackingService::~TripTrackingService()
{
    d->disposed = true;
    d->retryTimer.stop();
    closeStream();
}

std::optional<int> TripTrackingService::activeTripId() const
{
    return d->active;
}

TripTrackingService::Health TripTrackingService::health() const
{
    return currentHealth();
}

int TripTrackingService::bufferedCount() const
{
    return d->journal->size();
}

int TripTrackingService::bufferedCount(int tripId) const
{
    return d->journal->count(tripId);
}

// Gives the same number as bufferedCount(tripId).
int TripTrackingService::pendingPointCount(int tripId) const
{
    return d->journal->count(tripId);
}

std::optional<QDateTime> TripTrackingService::lastPointAt() const
{
    return d->lastPointAt;
}

std::optional<LocationPoint> TripTrackingService::recentPoint(int tripId, std::chrono::milliseconds maxAge) const
{
    // Only the trip that recorded the position gets it back.
    if (!d->lastPoint || d->lastPointTrip != tripId)
        return std::nullopt;
    const QDateTime now = d->clock ? d->clock->now() : QDateTime::currentDateTime();
    // Counted from its arrival, not from the fix's own stamp: a receiver's clock may be off.
    if (d->lastPointArrived.msecsTo(now) > maxAge.count())
        return std::nullopt;
    return d->lastPoint;
}

void TripTrackingService::setUserId(std::optional<int> userId)
{
    if (d->userId == userId)
        return;
    d->userId = userId;
    // That user's waiting points may go now.
    kick();
}

std::optional<int> TripTrackingService::userId() const
{
    return d->userId;
}

bool TripTrackingService::noRecentFix() const
{
    return d->noRecentFix;
}

QString TripTrackingService::noRecentFixText()
{
    return QStringLiteral("GPS sem sinal — aguardando posicao");
}

// Restarts only a running timer, so changing the wait never starts the countdown by itself.
void TripTrackingService::setNoFixAfter(std::chrono::milliseconds wait)
{
    d->noFixTimer.setInterval(wait);
    if (d->noFixTimer.isActive())
        d->noFixTimer.start();
}

void TripTrackingService::fixArrived()
{
    // Every fix restarts the countdown, and a warning that was shown is cleared.
    d->noFixTimer.start();
    if (d->noRecentFix) {
        d->noRecentFix = false;
        Q_EMIT changed();
    }
}

QVariant TripTrackingService::activeTripIdForQml() const
{
    return d->active ? QVariant(*d->active) : QVariant();
}

QVariant TripTrackingService::lastPointAtForQml() const
{
    return d->lastPointAt ? QVariant(*d->lastPointAt) : QVariant();
}

void TripTrackingService::setRetryDelay(std::chrono::milliseconds delay)
{
    d->backoff = backoffFrom(delay);
}

std::chrono::milliseconds TripTrackingService::retryWait() const
{
    // 0 when no backoff wait is running.
    return d->retryTimer.isActive() ? std::chrono::milliseconds(d->retryTimer.interval()) : std::chrono::milliseconds(0);
}

void TripTrackingService::setBufferCap(int cap)
{
    d->journal->setCap(cap);
    Q_EMIT bufferChanged();
}

QString TripTrackingService::journalPath() const
{
    return d->journal->path();
}

bool TripTrackingService::online() const
{
    // Without a connectivity service the device counts as online.
    return !d->connectivity || d->connectivity->isOnline();
}

TripTrackingService::Health TripTrackingService::currentHealth() const
{
    // Permission and location problems take priority. Otherwise the health is Buffering when
    // offline or holding, and Live when not.
    if (!d->active)
        return Health::Off;
    switch (d->mode) {
    case Private::Mode::NoPermission:
        return Health::NoPermission;
    case Private::Mode::NoLocation:
        return Health::NoLocation;
    case Private::Mode::Idle:
    case Private::Mode::Waiting:
    case Private::Mode::Listening:
        break;
    }
    return !online() || d->holding ? Health::Buffering : Health::Live;
}

void TripTrackingService::refreshHealth()
{
    const Health now = currentHealth();
    if (now == d->announced)
        return;
    d->announced = now;
    Q_EMIT changed();
}

void TripTrackingService::closeStream()
{
    // Clearing the flag lets a new stream start without the warning.
    d->noFixTimer.stop();
    d->noRecentFix = false;
    if (d->stream) {
        d->stream->close();
        d->stream.reset();
    }
}

// ---- tracking -----------------------------------------------------------------------------------

QCoro::Task<void> TripTrackingService::start(int tripId)
{
    // The service may be destroyed during the await, and self is how that is seen afterwards.
    QPointer<TripTrackingService> self(this);
    closeStream();
    d->active = tripId;
    d->mode = Private::Mode::Waiting;
    // Stored before the request, so a restart before the server answers still resumes this trip.
    if (d->preferences)
        d->preferences->setInt(kActiveTripKey, tripId);
    // Set directly and always announced, because the active trip itself changed.
    d->announced = currentHealth();
    Q_EMIT changed();

    const Json body = reasonBody("TRIP_STARTED");
    // The start request is sent once and not queued. Only a missing trip or a 409 ends tracking;
    // any other status still goes on to listen.
    const int status = co_await postStatus(d->api.data(), trackingPath(tripId, QLatin1String("start")), body);
    if (!self)
        co_return;
    if (const Outcome outcome = classify(status); outcome == Outcome::TripGone || outcome == Outcome::Late) {
        endTracking(tripId);
        co_return;
    }
    // A stop, or a start for another trip, during the await changed the active trip, so this one
    // stops here.
    if (d->disposed || d->active != tripId)
        co_return;
    co_await listen(tripId);
}

QCoro::Task<void> TripTrackingService::listen(int tripId)
{
    QPointer<TripTrackingService> self(this);
    if (!d->location || !d->location->source()) {
        d->mode = Private::Mode::NoLocation;
        refreshHealth();
        co_return;
    }
    const bool allowed = co_await d->location->ensureTrackingPermission();
    // Permission prompts can take long, so ownership of the trip is checked again.
    if (!self || d->disposed || d->active != tripId)
        co_return;
    if (!allowed) {
        d->mode = Private::Mode::NoPermission;
        refreshHealth();
        co_return;
    }
    // Closes any stream a previous listen opened for this or another trip.
    closeStream();
    std::unique_ptr<PositionStream> stream = d->location->trackingStream();
    if (!stream || !stream->isOpen()) {
        d->mode = Private::Mode::NoLocation;
        refreshHealth();
        co_return;
    }
    // The connections use this service as context. The stream is owned by d and closed by
    // closeStream.
    connect(stream.get(), &PositionStream::position, this, [this](const GeoFix& fix) { onPosition(fix); });
    connect(stream.get(), &PositionStream::fixed, this, [this] { fixArrived(); });
    d->stream = std::move(stream);
    d->mode = Private::Mode::Listening;
    d->noFixTimer.start();
    refreshHealth();
}

void TripTrackingService::onPosition(const GeoFix& fix)
{
    if (d->disposed || !d->active)
        return;
    // A fix without a valid stamp takes the clock's time.
    QDateTime at = fix.timestamp;
    if (!at.isValid())
        at = d->clock ? d->clock->now() : QDateTime::currentDateTime();
    // The UUID becomes the point's Idempotency-Key on every attempt, and the current user becomes
    // its author.
    TrackingPoint point{QUuid::createUuid().toString(QUuid::WithoutBraces), *d->active, payloadOf(fix, at), d->userId};
    // Points past the cap are dropped from the front.
    d->journal->append(std::move(point));
    d->lastPointAt = at;
    d->lastPoint = LocationPoint{fix.latitude, fix.longitude};
    d->lastPointTrip = d->active;
    d->lastPointArrived = d->clock ? d->clock->now() : QDateTime::currentDateTime();
    Q_EMIT bufferChanged();
    // A moving vehicle tries again with each new point instead of waiting out the retry wait: the
    // server may be back, and positions arrive at most once per 25 m.
    if (d->holding) {
        d->holding = false;
        d->retryTimer.stop();
    }
    kick();
}

QCoro::Task<void> TripTrackingService::stop()
{
    QPointer<TripTrackingService> self(this);
    // Remembered before reset, since the stop request needs the trip id.
    const std::optional<int> was = d->active;
    closeStream();
    d->mode = Private::Mode::Idle;
    d->active.reset();
    if (d->preferences)
        d->preferences->remove(kActiveTripKey);
    d->announced = currentHealth();
    Q_EMIT changed();
    if (!was)
        co_return;
    const Json body = reasonBody("TRIP_FINISHED");
    // The result is ignored and the request is not queued, so tracking ends locally whatever the
    // server says.
    co_await postStatus(d->api.data(), trackingPath(*was, QLatin1String("stop")), body);
}

QCoro::Task<void> TripTrackingService::restore(QList<Trip> trips)
{
    if (d->disposed)
        co_return;
    // Kicked first, so leftover points go out even when no trip is restored.
    kick();
    if (d->active || !d->preferences)
        co_return;
    const std::optional<qint64> stored = d->preferences->getInt(kActiveTripKey);
    if (!stored)
        co_return;
    const int tripId = int(*stored);
    // An empty list can neither confirm nor deny the trip, so the stored trip is resumed as it is.
    if (!trips.isEmpty()) {
        const bool inProgress = std::any_of(trips.begin(), trips.end(), [tripId](const Trip& trip) {
            return trip.id() == tripId && trip.isActive();
        });
        if (!inProgress) {
            d->preferences->remove(kActiveTripKey);
            co_return;
        }
    }
    d->active = tripId;
    d->mode = Private::Mode::Waiting;
    d->announced = currentHealth();
    Q_EMIT changed();
    co_await listen(tripId);
}

void TripTrackingService::endTracking(int tripId)
{
    if (d->active != tripId)
        return;
    closeStream();
    d->mode = Private::Mode::Idle;
    d->active.reset();
    // A failure to remove the key must not keep tracking on.
    try {
        if (d->preferences)
            d->preferences->remove(kActiveTripKey);
    } catch (const std::exception&) {
        // A stale key is found stale again by the next restore.
    }
    d->announced = currentHealth();
    Q_EMIT changed();
}

void TripTrackingService::dispose()
{
    d->disposed = true;
    closeStream();
    d->retryTimer.stop();
    QObject::disconnect(d->connectivityConnection);
}

// ---- sending ------------------------------------------------------------------------------------

void TripTrackingService::kick()
{
    // Nothing starts while a sender runs, a flush waits, a backoff holds, the queue is empty, the
    // device is offline, or no point belongs to the current user.
    if (d->disposed || d->sending || d->flushWaiters > 0 || d->holding || d->journal->isEmpty() || !online()
        || !nextSendable())
        return;
    coro_support::detached(sendRound());
}

QCoro::Task<void> TripTrackingService::sendRound()
{
    QPointer<TripTrackingService> self(this);
    // Set for the whole round, so kick and flushTrip cannot start a second sender.
    d->sending = true;
    // A flush waiting for its turn goes first: finishing a trip must not wait for other backlogs.
    while (!d->disposed && !d->holding && d->flushWaiters == 0 && online()) {
        const std::optional<TrackingPoint> next = nextSendable();
        if (!next)
            break;
        RequestOptions options;
        options.idempotencyKey = next->key;
        const int status = co_await postStatus(d->api.data(), trackingPath(next->tripId, QLatin1String("point")),
                                               next->payload, options);
        if (!self)
            co_return;
        // settle returns false only for a retry, which leaves the hold set and ends the round.
        if (!settle(*next, status))
            break;
    }
    d->sending = false;
    // Wakes a waiting flushTrip, which now finds sending cleared.
    d->gate.release();
}

QCoro::Task<bool> TripTrackingService::flushTrip(int tripId)
{
    QPointer<TripTrackingService> self(this);
    // Counted before waiting, so the running round stops after its current point and kick starts
    // no new one.
    ++d->flushWaiters;
    while (d->sending) {
        co_await qCoro(&d->gate, &SendGate::released);
        if (!self)
            co_return false;
    }
    --d->flushWaiters;
    // Without sending, the answer is still true when no points of the trip are waiting.
    if (d->disposed || !online())
        co_return d->journal->count(tripId) == 0;

    d->sending = true;
    // Unlike sendRound, this ignores holding, so a flush tries even during a backoff; a retry
    // status still ends it.
    while (!d->disposed && online()) {
        // Only this trip's points that the current user may send.
        const std::optional<TrackingPoint> next = nextSendable(tripId);
        if (!next)
            break;
        RequestOptions options;
        options.idempotencyKey = next->key;
        const int status = co_await postStatus(d->api.data(), trackingPath(tripId, QLatin1String("point")),
                                               next->payload, options);
        if (!self)
            co_return false;
        if (!settle(*next, status))
            break;
    }
    d->sending = false;
    // Measured before kick, so other trips' sending does not affect the answer.
    const bool done = d->journal->count(tripId) == 0;
    d->gate.release();
    // Normal sending resumes for any remaining points.
    kick();
    co_return done;
}

bool TripTrackingService::sendable(const TrackingPoint& point) const
{
    // Points without an author go with any session. Others need the current user to match, so no
    // signed-in user sends only unowned points.
    if (!point.userId)
        return true;
    return d->userId == point.userId;
}

std::optional<TrackingPoint> TripTrackingService::nextSendable(std::optional<int> tripId) const
{
    return d->journal->first([this](const TrackingPoint& p) { return sendable(p); }, tripId);
}

// Returns whether the send loop may go on to the next point.
bool TripTrackingService::settle(const TrackingPoint& point, int status)
{
    switch (classify(status)) {
    case Outcome::Accepted:
        d->backoff.reset();
        if (d->holding) {
            d->holding = false;
            d->retryTimer.stop();
            refreshHealth();
        }
        d->journal->remove(point.key);
        Q_EMIT bufferChanged();
        return true;
    case Outcome::Retry:
        d->holding = true;
        // Each retry without a success in between takes the next, longer backoff wait; an accepted
        // point resets it.
        d->retryTimer.start(d->backoff.next());
        refreshHealth();
        return false;
    case Outcome::Drop:
        d->journal->remove(point.key);
        Q_EMIT bufferChanged();
        return true;
    case Outcome::Late:
        // Other points of the trip may still lie inside its window: each is judged by the server.
        d->journal->remove(point.key);
        Q_EMIT bufferChanged();
        endTracking(point.tripId);
        return true;
    case Outcome::TripGone:
        // keysOf builds its own list, so removals do not disturb this loop.
        for (const QString& key : d->journal->keysOf(point.tripId))
            d->journal->remove(key);
        Q_EMIT bufferChanged();
        // Points of other trips stay queued.
        endTracking(point.tripId);
        return true;
    }
    return true;
}

#include "trip_tracking_service.moc"
