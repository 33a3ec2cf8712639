/*
 * Paints the map as a QQuickPaintedItem: background first, then the visible tiles the loader
 * already holds, scaled for fractional zoom. Every view change passes through setView(), which
 * clamps zoom and centre, hands the loader the new visible tile list through requestTiles(),
 * repaints and emits viewChanged. Mouse drags, one-finger drags, pinches, wheel notches and keys
 * all become panBy() or zoomedAt() views. A press released before crossing kDragThreshold becomes
 * backgroundTapped. A controller's request is applied once per serial, and only while the item has
 * a size.
 */
#include "tile_map.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

TileMap::TileMap(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setActiveFocusOnTab(true);
    setFlag(ItemIsFocusScope, true);
    setOpaquePainting(true);
    // If no loader is registered yet, this leaves m_loader null and the map paints only its
    // background.
    setTileLoader(TileLoader::shared());
}

TileMap::~TileMap()
{
    // An empty list releases this view's tiles, so the loader aborts downloads that only this map
    // wanted.
    if (m_loader)
        m_loader->want(this, {});
}

void TileMap::setTileLoader(TileLoader* loader)
{
    if (m_loader == loader)
        return;
    if (m_loader) {
        // The old loader gets an empty list first, so it drops the tiles it was fetching for this
        // map.
        m_loader->want(this, {});
        m_loader->disconnect(this);
    }
    m_loader = loader;
    if (m_loader)
        connect(m_loader, &TileLoader::tileReady, this, [this] { update(); });
    requestTiles();
}

QString TileMap::attribution() const
{
    const QString host = m_loader ? m_loader->attribution() : QString();
    return host.isEmpty() ? QString() : QStringLiteral("Mapa: %1").arg(host);
}

double TileMap::clampZoom(double zoom) const
{
    // The upper bound is raised to the minimum when maximum < minimum, which keeps std::clamp's
    // precondition. With min 5 and max 3, every zoom becomes 5.
    return std::clamp(zoom, m_minZoom, std::max(m_minZoom, m_maxZoom));
}

void TileMap::setView(const MapView& view)
{
    MapView next = view;
    next.zoom = clampZoom(next.zoom);
    // Latitude is limited to the projection's range and longitude to ±180 without wrapping, so 190
    // becomes 180.
    next.center.latitude = std::clamp(next.center.latitude, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude);
    next.center.longitude = std::clamp(next.center.longitude, -180.0, 180.0);
    // A view that equals the current one after clamping makes no requests, repaints or signals.
    if (next == m_view)
        return;
    m_view = next;
    requestTiles();
    update();
    Q_EMIT viewChanged();
}

void TileMap::setZoom(double zoom)
{
    setView({m_view.center, zoom});
}

void TileMap::setMinimumZoom(double zoom)
{
    if (qFuzzyCompare(zoom, m_minZoom))
        return;
    m_minZoom = zoom;
    Q_EMIT zoomLimitsChanged();
    // The current view is passed through the new limits; setView() does nothing if it already
    // fits.
    setView(m_view);
}

void TileMap::setMaximumZoom(double zoom)
{
    if (qFuzzyCompare(zoom, m_maxZoom))
        return;
    m_maxZoom = zoom;
    Q_EMIT zoomLimitsChanged();
    setView(m_view);
}

void TileMap::setBackgroundColor(const QColor& color)
{
    if (color == m_background)
        return;
    m_background = color;
    update();
    Q_EMIT backgroundColorChanged();
}

void TileMap::setController(MapController* controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        m_controller->disconnect(this);
    m_controller = controller;
    // Resetting the serial lets the new controller's last request apply, unless its serial is 0.
    m_appliedSerial = 0;
    if (m_controller)
        connect(m_controller, &MapController::requested, this, &TileMap::applyRequest);
    applyRequest();
    Q_EMIT controllerChanged();
}

void TileMap::setInteractive(bool interactive)
{
    if (interactive == m_interactive)
        return;
    m_interactive = interactive;
    Q_EMIT interactiveChanged();
}

void TileMap::applyRequest()
{
    // Fit depends on size(), so a request that arrives before layout waits; geometryChange() calls
    // this again once the size changes.
    if (!m_controller || width() <= 0 || height() <= 0)
        return;
    const MapController::Request& r = m_controller->lastRequest();
    if (r.serial == m_appliedSerial)
        return;
    m_appliedSerial = r.serial;
    if (r.kind == MapController::Move)
        setView({r.point, r.zoom});
    else if (r.kind == MapController::Fit)
        fitBounds(r.points, r.padding);
}

void TileMap::moveTo(double latitude, double longitude, double zoom)
{
    setView({{latitude, longitude}, zoom});
}

void TileMap::zoomIn()
{
    // The epsilon steps over float noise: 2.5 goes to 3, 3.0 to 4, and 2.9999999999 also to 4.
    setZoom(std::floor(m_view.zoom + 1e-9) + 1.0);
}

void TileMap::zoomOut()
{
    // The mirror of zoomIn(): 2.5 goes to 2 and 3.0 to 2.
    setZoom(std::ceil(m_view.zoom - 1e-9) - 1.0);
}

void TileMap::panBy(double dx, double dy)
{
    setView(MapProjection::panned(m_view, {dx, dy}));
}

void TileMap::fitBounds(const QList<GeoPoint>& points, double padding)
{
    setView(MapProjection::fitBounds(points, size(), padding, m_view, m_minZoom, m_maxZoom));
}

QPointF TileMap::toScreen(const GeoPoint& point) const
{
    return MapProjection::toScreen(point, m_view, size());
}

GeoPoint TileMap::fromScreen(const QPointF& point) const
{
    return MapProjection::fromScreen(point, m_view, size());
}

void TileMap::requestTiles()
{
    if (!m_loader || !m_loader->enabled())
        return;
    // A hidden or zero-size map sends an empty list, which releases its tiles.
    const bool shown = isVisible() && width() > 0 && height() > 0;
    m_loader->want(this, shown ? MapProjection::visibleTiles(m_view, size()) : QList<TileKey>());
}

void TileMap::paint(QPainter* painter)
{
    painter->fillRect(boundingRect(), m_background);
    if (!m_loader || !m_loader->enabled())
        return;
    const int z = MapProjection::tileZoom(m_view.zoom);
    // Tiles of level z are stretched by 2^(zoom − z): at zoom 2.5 with level-2 tiles, each is
    // drawn about 1.41 times its nominal size.
    const double tile = MapProjection::kTileSize * std::exp2(m_view.zoom - z);
    // Projecting the centre at the view's zoom and subtracting half the item gives the world pixel
    // at the item's top-left corner.
    const QPointF origin = MapProjection::project(m_view.center, m_view.zoom)
                           - QPointF(width() / 2.0, height() / 2.0);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TileKey& key : MapProjection::visibleTiles(m_view, size())) {
        const QImage image = m_loader->tile(key);
        // A tile that is not available leaves the background showing.
        if (image.isNull())
            continue;
        // Rounded edges so that neighbouring tiles leave no hairline between them.
        const double left = std::floor(key.x * tile - origin.x());
        const double top = std::floor(key.y * tile - origin.y());
        const double right = std::ceil((key.x + 1) * tile - origin.x());
        const double bottom = std::ceil((key.y + 1) * tile - origin.y());
        painter->drawImage(QRectF(left, top, right - left, bottom - top), image);
    }
}

void TileMap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only size changes matter here; a move does not change which tiles are visible.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // A controller request held back for lack of a size is applied first, then tiles are asked for
    // at the new size.
    applyRequest();
    requestTiles();
    // Layers and markers place themselves from the view and the size.
    Q_EMIT viewChanged();
}

void TileMap::mousePressEvent(QMouseEvent* event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_dragging = false;
    m_pressPos = m_lastPos = event->position();
    event->accept();
}

void TileMap::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF pos = event->position();
    // The threshold is measured from the press point: a 4 px wobble still ends as a tap. A map
    // that is not interactive never drags but still taps.
    if (!m_dragging && QLineF(pos, m_pressPos).length() >= kDragThreshold && m_interactive)
        m_dragging = true;
    if (m_dragging) {
        // Each step pans by the movement since the last event, not since the press.
        panBy(pos.x() - m_lastPos.x(), pos.y() - m_lastPos.y());
        m_lastPos = pos;
    }
    event->accept();
}

void TileMap::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that never became a drag counts as a tap on the background.
    if (m_pressed && !m_dragging) {
        const GeoPoint at = fromScreen(event->position());
        Q_EMIT backgroundTapped(at.latitude, at.longitude);
    }
    m_pressed = false;
    m_dragging = false;
    event->accept();
}

void TileMap::wheelEvent(QWheelEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    // 120 units make one notch, so one notch adds kWheelStep (0.5) zoom, and a trackpad's smaller
    // deltas give fractions. A purely horizontal scroll gives 0 and changes nothing.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0)
        return;
    // The zoom is anchored at the cursor position rather than the centre.
    setView(MapProjection::zoomedAt(m_view, clampZoom(m_view.zoom + notches * kWheelStep), event->position(), size()));
    event->accept();
}

void TileMap::touchEvent(QTouchEvent* event)
{
    const auto& points = event->points();
    if (points.size() >= 2 && m_interactive) {
        const QPointF a = points.at(0).position(), b = points.at(1).position();
        const double distance = QLineF(a, b).length();
        // The baseline is reset on the first pinch event, when the second finger has just touched
        // down, and after any non-pinch event.
        if (m_pinchStartDistance <= 0.0 || event->type() == QEvent::TouchBegin
            || points.at(1).state() == QEventPoint::Pressed) {
            m_pinchStartDistance = distance;
            m_pinchStartZoom = m_view.zoom;
        } else if (distance > 0.0) {
            // Fingers twice as far apart as at the start add one zoom level; half as far takes one
            // away.
            const double zoom = clampZoom(m_pinchStartZoom + std::log2(distance / m_pinchStartDistance));
            setView(MapProjection::zoomedAt(m_view, zoom, (a + b) / 2.0, size()));
        }
        // Clearing m_pressed means the finger left after a pinch neither pans nor taps.
        m_pressed = false;
        event->accept();
        return;
    }
    // The pinch baseline is cleared here, so the next pinch starts from its own distance.
    m_pinchStartDistance = 0.0;
    // Zero points, or several on a map that is not interactive, are accepted and otherwise
    // ignored.
    if (points.size() != 1) {
        event->accept();
        return;
    }
    const QEventPoint& p = points.first();
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_pressed = true;
        m_dragging = false;
        m_pressPos = m_lastPos = p.position();
        break;
    case QEvent::TouchUpdate:
        if (m_pressed && !m_dragging && QLineF(p.position(), m_pressPos).length() >= kDragThreshold && m_interactive)
            m_dragging = true;
        if (m_pressed && m_dragging) {
            panBy(p.position().x() - m_lastPos.x(), p.position().y() - m_lastPos.y());
            m_lastPos = p.position();
        }
        break;
    case QEvent::TouchEnd:
        if (m_pressed && !m_dragging) {
            const GeoPoint at = fromScreen(p.position());
            Q_EMIT backgroundTapped(at.latitude, at.longitude);
        }
        m_pressed = false;
        m_dragging = false;
        break;
    // Other event types, such as a cancelled touch, end any press or drag without a tap.
    default:
        m_pressed = false;
        m_dragging = false;
        break;
    }
    event->accept();
}

void TileMap::keyPressEvent(QKeyEvent* event)
{
    if (!m_interactive) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomOut();
        break;
    case Qt::Key_Left:
        // Key pans use the same sign as a drag, so Left acts like dragging the map 100 px to the
        // right.
        panBy(kKeyPanStep, 0);
        break;
    case Qt::Key_Right:
        panBy(-kKeyPanStep, 0);
        break;
    case Qt::Key_Up:
        panBy(0, kKeyPanStep);
        break;
    case Qt::Key_Down:
        panBy(0, -kKeyPanStep);
        break;
    // Unhandled keys are ignored so they reach the item's parents.
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TileMap::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickPaintedItem::itemChange(change, data);
    // A hidden map wants no tiles; shown again, it asks for its view's.
    if (change == ItemVisibleHasChanged)
        requestTiles();
}
