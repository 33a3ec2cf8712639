/*
 * Drives the live map of trips in progress. A timer runs poll only while the page is active, has a
 * store and has completed. Each poll fetches the vehicles, then, for every located vehicle, the
 * route points after the last id it already holds, and merges them into per-trip trails before
 * calling rebuild. rebuild turns the vehicles into the card maps read by QML and into the coloured
 * trail lines, then emits changed. select, toggle and fitAll move the shared camera and re-run
 * rebuild, while m_polling keeps one poll in flight at a time.
 */
#include "live_map_page_state.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Read by each constructor, so a default set later by setDefaultSignalTimeoutMinutes reaches only
// states created afterwards.
int g_defaultTimeoutMinutes = LiveMapPageState::kDefaultSignalTimeoutMinutes;

// The store's clock when it has one, else system time; both the update stamp and the staleness
// check use it, so they agree on what "now" is.
QDateTime nowOf(const AppStore* store)
{
    return store && store->clock() ? store->clock()->now() : QDateTime::currentDateTime();
}

} // namespace

LiveMapPageState::LiveMapPageState(QObject* parent)
    : QObject(parent), m_timeoutMinutes(g_defaultTimeoutMinutes), m_lines(new MapLineSet(this)),
      m_camera(new MapController(this))
{
    // Only configured here; updateTimer decides when it actually runs.
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

LiveMapPageState::~LiveMapPageState() = default;

void LiveMapPageState::setDefaultSignalTimeoutMinutes(int minutes)
{
    // Zero or negative values are ignored and the previous default stays.
    if (minutes > 0)
        g_defaultTimeoutMinutes = minutes;
}

QColor LiveMapPageState::colorFor(int index)
{
    static const std::array<QRgb, 8> palette{0x1F6FEB, 0xE8611A, 0x1F8C4C, 0x7B2FBE,
                                             0xC62828, 0x00838F, 0xAD6800, 0x1B5E20};
    // Wraps any index, negatives included, into 0..7: for -1, -1 % 8 is -1, +8 gives 7, % 8 keeps
    // 7; for 10 it gives 2.
    const int i = ((index % 8) + 8) % 8;
    return QColor::fromRgb(palette[static_cast<size_t>(i)]);
}

QColor LiveMapPageState::darkened(const QColor& color)
{
    const QColor hsl = color.toHsl();
    // Clamped at 0 so a colour darker than 0.12 lightness ends at black and stays in the valid HSL
    // range.
    const float lightness = std::max(0.0f, hsl.lightnessF() - 0.12f);
    QColor out = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF());
    return out.toRgb();
}

std::optional<int> LiveMapPageState::silentMinutes(const LiveVehicle& vehicle, const QDateTime& now, int timeoutMinutes)
{
    // No location or no valid timestamp is never reported as silent.
    if (!vehicle.hasLocation || !vehicle.lastUpdate || !vehicle.lastUpdate->isValid())
        return std::nullopt;
    const qint64 seconds = vehicle.lastUpdate->secsTo(now);
    // Exactly at the timeout is not silent: with 2 minutes, 120 s gives nullopt and 150 s gives 2
    // (truncated); a timestamp in the future gives negative seconds and nullopt.
    if (seconds <= static_cast<qint64>(timeoutMinutes) * 60)
        return std::nullopt;
    return static_cast<int>(seconds / 60);
}

void LiveMapPageState::setStore(AppStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    // A new store may be the last missing condition, so this can start polling.
    updateTimer();
}

void LiveMapPageState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    updateTimer();
}

void LiveMapPageState::setSignalTimeoutMinutes(int minutes)
{
    // Non-positive and unchanged values are ignored; rebuild re-evaluates staleness at once
    // without waiting for a poll.
    if (minutes <= 0 || minutes == m_timeoutMinutes)
        return;
    m_timeoutMinutes = minutes;
    rebuild();
}

void LiveMapPageState::setPollInterval(std::chrono::milliseconds interval)
{
    // Only the interval changes; starting and stopping stay with updateTimer.
    m_timer.setInterval(interval);
}

void LiveMapPageState::componentComplete()
{
    // QML binds properties before this call, so gating on m_complete keeps the first poll from
    // running before store and active are both set.
    m_complete = true;
    updateTimer();
}

void LiveMapPageState::updateTimer()
{
    // Starting polls immediately so the page does not wait a full interval for data; the early
    // return keeps repeated calls from restarting the timer. Stopping does not cancel a poll
    // already awaiting.
    const bool run = m_active && m_store && m_complete;
    if (run == m_timer.isActive())
        return;
    if (run) {
        m_timer.start();
        poll();
    } else {
        m_timer.stop();
    }
}

void LiveMapPageState::refresh()
{
    poll();
}

int LiveMapPageState::body() const
{
    // Loading wins until the first poll ends, successful or not; then Empty without vehicles, and
    // WaitingGps when none has a location.
    if (m_loading)
        return Loading;
    if (m_vehicles.isEmpty())
        return Empty;
    const bool located = std::any_of(m_vehicles.cbegin(), m_vehicles.cend(), [](const LiveVehicle& v) { return v.hasLocation; });
    return located ? Map : WaitingGps;
}

QString LiveMapPageState::countText() const
{
    return QStringLiteral("%1 veiculo(s) em viagem").arg(m_vehicles.size());
}

QString LiveMapPageState::statusText() const
{
    QString text = QStringLiteral("%1 em viagem").arg(m_vehicles.size());
    if (m_lastUpdate) {
        // Measured against m_shownAt, which rebuild sets, so the seconds only advance when rebuild
        // runs; clamped at 0 if the clock goes back.
        const qint64 seconds = std::max<qint64>(0, m_lastUpdate->secsTo(m_shownAt));
        text += QStringLiteral("  ·  %1s atrás").arg(seconds);
    }
    return text;
}

// The pointer points into m_vehicles and is only valid until the next successful poll replaces the
// list.
const LiveVehicle* LiveMapPageState::find(int tripId) const
{
    for (const LiveVehicle& v : m_vehicles)
        if (v.tripId == tripId)
            return &v;
    return nullptr;
}

QVariantMap LiveMapPageState::panel() const
{
    // Returns the card itself, so the panel shows exactly what the list shows; the selection may
    // outlive its vehicle, and then the result is empty.
    if (!m_selected)
        return {};
    for (const QVariant& card : m_cards) {
        const QVariantMap map = card.toMap();
        if (map.value(QStringLiteral("tripId")).toInt() == *m_selected)
            return map;
    }
    return {};
}

QCoro::Task<void> LiveMapPageState::poll()
{
    // A timer tick or refresh during a running poll returns here without queuing.
    if (m_polling || !m_store)
        co_return;
    m_polling = true;
    // Both guards are checked after each await, because the state or the store can be destroyed
    // while the coroutine is suspended.
    QPointer<LiveMapPageState> self(this);
    QPointer<AppStore> store = m_store;
    TrackingArea* area = store->tracking();
    QList<LiveVehicle> vehicles;
    try {
        vehicles = co_await area->activeLocations();
    } catch (const ApiException& e) {
        if (!self)
            co_return;
        if (store)
            store->reportSessionRefused(e);
        m_polling = false;
        m_loading = false;
        rebuild();
        co_return;
    }
    if (!self)
        co_return;
    // Without a store nothing is replaced; only the in-flight flag is cleared so a later poll can
    // run.
    if (!store) {
        m_polling = false;
        co_return;
    }

    // Started together (tasks run eagerly), awaited in turn: the trails arrive in parallel.
    struct Fetch
    {
        int tripId;
        QCoro::Task<QList<RoutePoint>> task;
    };
    std::vector<Fetch> fetches;
    // Only located vehicles ask for points; lastId 0 means no id seen yet, so the whole trail is
    // requested.
    for (const LiveVehicle& v : vehicles) {
        if (!v.hasLocation)
            continue;
        const auto known = m_trails.constFind(v.tripId);
        std::optional<qint64> after;
        if (known != m_trails.cend() && known->lastId > 0)
            after = known->lastId;
        // The task starts here, so every request is in flight before the first one is awaited.
        fetches.push_back({v.tripId, area->routePoints(v.tripId, after)});
    }
    QHash<int, QList<RoutePoint>> arrived;
    for (Fetch& fetch : fetches) {
        try {
            // A failed fetch leaves that trip out of `arrived`, so the merge below keeps its old
            // trail unchanged.
            QList<RoutePoint> points = co_await fetch.task;
            arrived.insert(fetch.tripId, std::move(points));
        } catch (const ApiException&) {
            // That vehicle keeps the trail it had.
        }
        if (!self)
            co_return;
    }

    // Built from the new vehicle list only, so trails of trips no longer listed are dropped, while
    // a listed vehicle without location keeps the trail it had.
    QHash<int, Trail> trails;
    for (const LiveVehicle& v : vehicles) {
        Trail trail = m_trails.value(v.tripId);
        if (const auto it = arrived.constFind(v.tripId); it != arrived.cend())
            extend(trail, *it);
        trails.insert(v.tripId, std::move(trail));
    }
    m_vehicles = std::move(vehicles);
    m_trails = std::move(trails);
    // Set only on a successful poll, so statusText counts seconds since the last good answer.
    m_lastUpdate = nowOf(m_store);
    m_loading = false;
    m_polling = false;
    rebuild();
    // The camera is fitted once, the first time the map body appears; later polls leave it where
    // the user put it.
    if (!m_fitted && body() == Map) {
        m_fitted = true;
        fitAll();
    }
}

void LiveMapPageState::extend(Trail& trail, const QList<RoutePoint>& points)
{
    for (const RoutePoint& p : points) {
        // Points without an id do not move lastId, and an older id never lowers it.
        if (p.id)
            trail.lastId = std::max(trail.lastId, *p.id);
        const QDateTime at = p.recordedAt.value_or(QDateTime());
        // A point that arrives late (sent after an outage) goes where its fix time puts it.
        qsizetype index = trail.points.size();
        // Points in time order are appended; an earlier valid time goes after every entry with a
        // time not later than it. With times [10:00, 10:05], a 10:03 point lands at index 1, and
        // an equal time goes after the existing one.
        if (at.isValid() && !trail.times.isEmpty() && trail.times.last().isValid() && at < trail.times.last()) {
            const auto pos = std::upper_bound(trail.times.cbegin(), trail.times.cend(), at,
                                              [](const QDateTime& a, const QDateTime& b) {
                                                  return b.isValid() && a < b;
                                              });
            index = pos - trail.times.cbegin();
        }
        // Points and times are inserted at the same index so the two lists stay parallel.
        trail.points.insert(index, {p.latitude, p.longitude});
        trail.times.insert(index, at);
    }
}

void LiveMapPageState::rebuild()
{
    // Refreshed on every rebuild, so selection changes and timeout changes also re-evaluate
    // staleness.
    m_shownAt = nowOf(m_store);
    QVariantList cards;
    QList<MapLine> lines;
    std::optional<MapLine> selectedLine;
    for (int i = 0; i < m_vehicles.size(); ++i) {
        const LiveVehicle& v = m_vehicles.at(i);
        // The colour follows list position, so a vehicle changes colour when the server order
        // changes.
        const QColor color = colorFor(i);
        const bool moving = isMoving(v.speedKmh);
        const std::optional<int> silent = silentMinutes(v, m_shownAt, m_timeoutMinutes);
        const bool selected = m_selected && *m_selected == v.tripId;
        QVariantMap card;
        card.insert(QStringLiteral("tripId"), v.tripId);
        card.insert(QStringLiteral("plate"), v.plate);
        card.insert(QStringLiteral("driverName"), v.driverName);
        card.insert(QStringLiteral("destination"), v.destination.isEmpty() ? QStringLiteral("—") : v.destination);
        card.insert(QStringLiteral("hasLocation"), v.hasLocation);
        card.insert(QStringLiteral("latitude"), v.latitude);
        card.insert(QStringLiteral("longitude"), v.longitude);
        card.insert(QStringLiteral("color"), color);
        // Silent takes precedence: grey, the off icon and moving false, even when the last speed
        // was above the threshold.
        card.insert(QStringLiteral("markerColor"), silent ? silentColor() : (moving ? color : darkened(color)));
        card.insert(QStringLiteral("moving"), moving && !silent);
        card.insert(QStringLiteral("stale"), silent.has_value());
        card.insert(QStringLiteral("iconName"), silent ? QStringLiteral("signal_cellular_off")
                                                       : (moving ? QStringLiteral("navigation") : QStringLiteral("pause")));
        card.insert(QStringLiteral("bearing"), v.bearing.value_or(0.0));
        card.insert(QStringLiteral("selected"), selected);
        card.insert(QStringLiteral("speedText"),
                    moving ? QStringLiteral("%1 km/h").arg(v.speedKmh, 0, 'f', 0) : QStringLiteral("Parado"));
        card.insert(QStringLiteral("signalText"),
                    silent ? QStringLiteral("sem sinal ha %1 min").arg(*silent) : QString());
        cards.append(card);

        // Every vehicle gets a card, but a line needs a location and at least two trail points.
        const Trail trail = m_trails.value(v.tripId);
        if (!v.hasLocation || trail.points.size() < 2)
            continue;
        MapLine line;
        line.points = trail.points;
        line.color = color;
        line.width = selected ? kSelectedWidth : kLineWidth;
        // With no selection every line is opaque; with one, only the selected line keeps full
        // opacity.
        line.opacity = !m_selected || selected ? 1.0 : kFadedOpacity;
        if (selected)
            selectedLine = line;
        else
            lines.append(line);
    }
    // The selected trail on top of the others.
    if (selectedLine)
        lines.append(*selectedLine);
    // changed is the notify signal of nearly every property, so one emit refreshes cards, texts,
    // body and panel together.
    m_cards = cards;
    m_lines->setLines(lines);
    Q_EMIT changed();
}

void LiveMapPageState::fitAll()
{
    QList<GeoPoint> points;
    for (const LiveVehicle& v : m_vehicles)
        if (v.hasLocation)
            points.append({v.latitude, v.longitude});
    // No located vehicle leaves the camera untouched; one is centred at kSingleZoom instead of
    // being fitted.
    if (points.isEmpty())
        return;
    if (points.size() == 1)
        m_camera->moveTo(points.first(), kSingleZoom);
    else
        m_camera->fitBounds(points, kFitPadding);
}

void LiveMapPageState::select(int tripId)
{
    const LiveVehicle* v = find(tripId);
    // Unknown trips and trips without a location are ignored, and the current selection stays as
    // it was.
    if (!v || !v->hasLocation)
        return;
    m_selected = tripId;
    m_camera->moveTo(GeoPoint{v->latitude, v->longitude}, kSelectZoom);
    rebuild();
}

void LiveMapPageState::toggle(int tripId)
{
    // Clicking the selected pill clears; any other pill selects, subject to select's location
    // check.
    if (m_selected && *m_selected == tripId)
        clearSelection();
    else
        select(tripId);
}

void LiveMapPageState::clearSelection()
{
    if (!m_selected)
        return;
    m_selected.reset();
    rebuild();
}

void LiveMapPageState::openRoute()
{
    if (!m_selected)
        return;
    // Emits nothing when the selected trip is no longer in the list.
    if (const LiveVehicle* v = find(*m_selected))
        Q_EMIT routeRequested(v->tripId, v->plate, v->destination);
}
