/*
 * Paints a MapLineSet's lines into a picture that is kMargin larger than the map view on every
 * side. When the set changes, reproject() projects the lines once to world pixels at zoom 0. On
 * each view change, follow() repaints only if the zoom changed or the shown area left the painted
 * one; otherwise it only shifts the item so the picture stays under the map. paint() scales the
 * stored points to the painted zoom and offsets them by the painted area's corner.
 */
#include "map_polyline_layer.h"

#include <QPainter>
#include <cmath>

MapPolylineLayer::MapPolylineLayer(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Picks up a TileMap parent given at construction, which does not come through itemChange.
    attach();
}

void MapPolylineLayer::setLines(MapLineSet* lines)
{
    if (m_lines == lines)
        return;
    // The old set's signal is cut so its changes no longer reach this layer.
    disconnect(m_linesConnection);
    m_lines = lines;
    if (m_lines)
        m_linesConnection = connect(m_lines, &MapLineSet::changed, this, [this] {
            reproject();
            follow(true);
        });
    // A new set, or none, is projected and painted at once, whatever the view.
    reproject();
    follow(true);
    Q_EMIT linesChanged();
}

void MapPolylineLayer::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged)
        attach();
}

void MapPolylineLayer::attach()
{
    auto* map = qobject_cast<TileMap*>(parentItem());
    if (map == m_map)
        return;
    disconnect(m_viewConnection);
    m_map = map;
    if (map)
        m_viewConnection = connect(map, &TileMap::viewChanged, this, [this] { follow(false); });
    // Forced because the new map's view and size need not match the old picture.
    follow(true);
}

void MapPolylineLayer::reproject()
{
    m_world.clear();
    if (!m_lines)
        return;
    for (const MapLine& line : m_lines->lines()) {
        QPolygonF poly;
        poly.reserve(line.points.size());
        for (const GeoPoint& p : line.points)
            poly.append(MapProjection::project(p, 0.0));
        m_world.append(poly);
    }
}

void MapPolylineLayer::follow(bool force)
{
    if (!m_map)
        return;
    const MapView& view = map()->view();
    const QSizeF viewport = m_map->size();
    // The world-pixel corner of the view at its current zoom.
    const QPointF topLeft = MapProjection::project(view.center, view.zoom)
                            - QPointF(viewport.width() / 2.0, viewport.height() / 2.0);
    const QRectF shown(topLeft, viewport);
    // m_paintedZoom starts at -1, so the first call always paints. With an 800×600 map the picture
    // covers 1312×1112, so pans of up to 256 px in any direction only move it.
    if (force || view.zoom != m_paintedZoom || !m_paintedRect.contains(shown)) {
        m_paintedZoom = view.zoom;
        m_paintedRect = shown.adjusted(-kMargin, -kMargin, kMargin, kMargin);
        setSize(m_paintedRect.size());
        update();
    }
    // Right after painting this is (-256, -256); a pan of 100 px to the right in world terms gives
    // (-356, -256).
    setPosition(m_paintedRect.topLeft() - topLeft);
}

void MapPolylineLayer::paint(QPainter* painter)
{
    ++m_paints;
    // The counter also counts empty paints.
    if (!m_lines || m_world.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Zoom-0 world pixels times 2^zoom are world pixels at that zoom.
    const double scale = std::exp2(m_paintedZoom);
    const QPointF offset = m_paintedRect.topLeft();
    const QList<MapLine>& lines = m_lines->lines();
    // Both lists are bounded so that an index is never out of either.
    for (qsizetype i = 0; i < lines.size() && i < m_world.size(); ++i) {
        const MapLine& line = lines.at(i);
        const QPolygonF& world = m_world.at(i);
        if (world.size() < 2)
            continue;
        QPolygonF screen;
        screen.reserve(world.size());
        // Starts far away so that the first point is always kept.
        QPointF last(-1e9, -1e9);
        for (const QPointF& w : world) {
            const QPointF p = w * scale - offset;
            // Points closer than half a pixel add nothing visible.
            if (std::abs(p.x() - last.x()) + std::abs(p.y() - last.y()) < 0.5)
                continue;
            screen.append(p);
            last = p;
        }
        // The first point is always kept, so screen is not empty; when every point falls within
        // half a pixel, it is doubled so the polyline still has two points.
        if (screen.size() < 2)
            screen.append(screen.first());
        QPen pen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setOpacity(line.opacity);
        painter->setPen(pen);
        painter->drawPolyline(screen);
    }
    // Reset so that painting after this does not inherit the last line's opacity.
    painter->setOpacity(1.0);
}
