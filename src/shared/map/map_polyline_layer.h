#pragma once

#include "map_line_set.h"
#include "tile_map.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Draws a MapLineSet over its TileMap (its parent). The lines are painted once into an area a
// margin larger than the view; a pan only moves that picture, and it is painted again when the view
// leaves the area, the zoom changes or the lines change. So dragging a map full of trails costs about
// what dragging the bare map does.
class MapPolylineLayer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MapLineSet* lines READ lines WRITE setLines NOTIFY linesChanged)

public:
    static constexpr double kMargin = 256.0;

    explicit MapPolylineLayer(QQuickItem* parent = nullptr);

    MapLineSet* lines() const { return m_lines; }
    void setLines(MapLineSet* lines);
    void paint(QPainter* painter) override;
    // Paintings done so far (a benchmark reads it).
    int paintCount() const { return m_paints; }
    // The area of the world (world pixels at the painted zoom) the current picture covers.
    QRectF paintedArea() const { return m_paintedRect; }

Q_SIGNALS:
    void linesChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void attach();
    void reproject();
    void follow(bool force);

    // Held as an item: while the map is being destroyed its children are told of it as a plain item.
    QPointer<QQuickItem> m_map;
    TileMap* map() const { return static_cast<TileMap*>(m_map.data()); }
    QPointer<MapLineSet> m_lines;
    QMetaObject::Connection m_viewConnection;
    QMetaObject::Connection m_linesConnection;
    // The lines in world pixels at zoom 0.
    QList<QPolygonF> m_world;
    double m_paintedZoom = -1.0;
    QRectF m_paintedRect;
    int m_paints = 0;
};
