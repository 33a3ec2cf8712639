/*
 * Keeps the item on its coordinate over a TileMap parent. The coordinate and anchor setters, a
 * change of parent, a change of size and the map's viewChanged signal all lead to place(). place()
 * projects the coordinate to the map's screen and shifts the item back by the anchor fractions of
 * its size.
 */
#include "map_anchor.h"

MapAnchor::MapAnchor(QQuickItem* parent) : QQuickItem(parent)
{
    // The parent given at construction is passed through itemChange by hand so that a TileMap
    // parent is connected from the start.
    itemChange(ItemParentHasChanged, ItemChangeData(parent));
}

void MapAnchor::setLatitude(double latitude)
{
    if (latitude == m_point.latitude)
        return;
    m_point.latitude = latitude;
    place();
    Q_EMIT coordinateChanged();
}

void MapAnchor::setLongitude(double longitude)
{
    if (longitude == m_point.longitude)
        return;
    m_point.longitude = longitude;
    place();
    Q_EMIT coordinateChanged();
}

void MapAnchor::setAnchorX(double value)
{
    if (value == m_anchorX)
        return;
    m_anchorX = value;
    place();
    Q_EMIT anchorChanged();
}

void MapAnchor::setAnchorY(double value)
{
    if (value == m_anchorY)
        return;
    m_anchorY = value;
    place();
    Q_EMIT anchorChanged();
}

void MapAnchor::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemParentHasChanged)
        return;
    auto* map = qobject_cast<TileMap*>(data.item);
    if (map == m_map)
        return;
    // The old map's signal is cut first; otherwise a former map's view changes would still move
    // the item.
    disconnect(m_connection);
    m_map = map;
    if (map)
        m_connection = connect(map, &TileMap::viewChanged, this, &MapAnchor::place);
    place();
}

void MapAnchor::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        place();
}

void MapAnchor::place()
{
    // Without a map there is nothing to place against; the flag drops a nested call while
    // setPosition runs.
    if (!m_map || m_placing)
        return;
    m_placing = true;
    const QPointF at = map()->toScreen(m_point);
    // A 40×20 item with the default anchors of 0.5, whose coordinate lands at (100, 50), is placed
    // at (80, 40).
    setPosition(at - QPointF(width() * m_anchorX, height() * m_anchorY));
    m_placing = false;
}
