/*
 * Backs the route page of one trip. The setters hold the store, trip id, plate and destination,
 * and componentComplete calls load. load fetches the trip's full point list once and hands it to
 * setPoints, which derives the figures, the line and the camera position, then emits changed.
 * title prefers the store's trip, then the plate given by the caller.
 */
#include "trip_route_page_state.h"

#include "route_figures.h"

TripRoutePageState::TripRoutePageState(QObject* parent)
    : QObject(parent), m_line(new MapLineSet(this)), m_camera(new MapController(this))
{
}

void TripRoutePageState::setStore(AppStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    // title depends on the store, hence changed as well.
    Q_EMIT changed();
}

void TripRoutePageState::setTripId(int id)
{
    if (id == m_tripId)
        return;
    m_tripId = id;
    Q_EMIT tripIdChanged();
    Q_EMIT changed();
}

void TripRoutePageState::setPlate(const QString& plate)
{
    if (plate == m_plate)
        return;
    m_plate = plate;
    // plate and destination notify through tripIdChanged, the signal their properties declare;
    // changed refreshes the title.
    Q_EMIT tripIdChanged();
    Q_EMIT changed();
}

void TripRoutePageState::setDestination(const QString& destination)
{
    if (destination == m_destination)
        return;
    m_destination = destination;
    Q_EMIT tripIdChanged();
    Q_EMIT changed();
}

QString TripRoutePageState::title() const
{
    // A trip the store holds wins over the passed plate and destination.
    if (m_store) {
        for (const Trip& trip : m_store->trips())
            if (trip.id() == m_tripId)
                return QStringLiteral("%1 → %2").arg(trip.plate(), trip.destination());
    }
    if (!m_plate.isEmpty())
        return QStringLiteral("%1 → %2").arg(m_plate, m_destination);
    return QStringLiteral("Rota da viagem");
}

QString TripRoutePageState::distanceText() const
{
    return RouteFigures::distanceText(m_distanceKm);
}

QString TripRoutePageState::durationText() const
{
    return RouteFigures::durationText(m_durationMin);
}

QString TripRoutePageState::averageText() const
{
    return RouteFigures::speedText(m_averageKmh);
}

QString TripRoutePageState::maxText() const
{
    return RouteFigures::speedText(m_maxKmh);
}

void TripRoutePageState::componentComplete()
{
    load();
}

QCoro::Task<void> TripRoutePageState::load()
{
    // The setters do not call load, so values set after completion are only loaded if load is
    // called again. With input still missing, loading is cleared once so the page does not wait
    // forever.
    if (m_started || !m_store || m_tripId <= 0) {
        if (!m_started && m_loading && (!m_store || m_tripId <= 0)) {
            m_loading = false;
            Q_EMIT changed();
        }
        co_return;
    }
    // Set before the await so a second call during the fetch returns at the guard.
    m_started = true;
    QPointer<TripRoutePageState> self(this);
    QPointer<AppStore> store = m_store;
    QList<RoutePoint> points;
    try {
        points = co_await store->tracking()->routePoints(m_tripId);
    } catch (const ApiException& e) {
        if (!self)
            co_return;
        if (store)
            store->reportSessionRefused(e);
    }
    if (!self)
        co_return;
    m_loading = false;
    setPoints(std::move(points));
}

void TripRoutePageState::setPoints(QList<RoutePoint> points)
{
    m_points = std::move(points);
    m_distanceKm = RouteFigures::distanceKm(m_points);
    m_durationMin = RouteFigures::durationMin(m_points);
    m_averageKmh = RouteFigures::averageKmh(m_distanceKm, m_durationMin);
    m_maxKmh = RouteFigures::maxKmh(m_points);
    QList<GeoPoint> positions;
    positions.reserve(m_points.size());
    for (const RoutePoint& p : m_points)
        positions.append({p.latitude, p.longitude});
    QList<MapLine> lines;
    // A line needs at least two positions; the pins still show for a single point.
    if (positions.size() >= 2)
        lines.append({positions, kLineColor, kLineWidth, 1.0});
    m_line->setLines(lines);
    // The middle point is centred first; with more than three points fitBounds then takes over, so
    // 3 points end centred on index 1 at kInitialZoom.
    if (!positions.isEmpty())
        m_camera->moveTo(positions.at(positions.size() / 2), kInitialZoom);
    if (positions.size() > 3)
        m_camera->fitBounds(positions, kFitPadding);
    Q_EMIT changed();
}
