#pragma once

#include "tile_map.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A marker's place on the map: an item, child of a TileMap, whose point (anchorX, anchorY) (fractions
// of its size; the centre by default) stays on the coordinate as the map moves. Its children are the
// marker's look.
class MapAnchor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(double anchorX READ anchorX WRITE setAnchorX NOTIFY anchorChanged)
    Q_PROPERTY(double anchorY READ anchorY WRITE setAnchorY NOTIFY anchorChanged)

public:
    explicit MapAnchor(QQuickItem* parent = nullptr);

    double latitude() const { return m_point.latitude; }
    void setLatitude(double latitude);
    double longitude() const { return m_point.longitude; }
    void setLongitude(double longitude);
    double anchorX() const { return m_anchorX; }
    void setAnchorX(double value);
    double anchorY() const { return m_anchorY; }
    void setAnchorY(double value);

Q_SIGNALS:
    void coordinateChanged();
    void anchorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void place();

    // Held as an item: while the map is being destroyed its children are told of it as a plain item.
    QPointer<QQuickItem> m_map;
    TileMap* map() const { return static_cast<TileMap*>(m_map.data()); }
    QMetaObject::Connection m_connection;
    GeoPoint m_point;
    double m_anchorX = 0.5;
    double m_anchorY = 0.5;
    bool m_placing = false;
};
