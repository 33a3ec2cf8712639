#pragma once

#include "map_projection.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// One polyline of a map: positions in order, pen colour (its alpha kept), width in points and
// opacity. Drawn with round caps and joins.
struct MapLine
{
    QList<GeoPoint> points;
    QColor color;
    double width = 3.0;
    double opacity = 1.0;
};

// The lines a page draws on its map (a MapPolylineLayer shows them). The page state owns it and
// replaces the lines; the layer projects them once per change.
class MapLineSet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a page state")

public:
    explicit MapLineSet(QObject* parent = nullptr) : QObject(parent) {}

    const QList<MapLine>& lines() const { return m_lines; }
    void setLines(QList<MapLine> lines)
    {
        m_lines = std::move(lines);
        Q_EMIT changed();
    }
    int pointCount() const
    {
        int n = 0;
        for (const MapLine& line : m_lines)
            n += static_cast<int>(line.points.size());
        return n;
    }

Q_SIGNALS:
    void changed();

private:
    QList<MapLine> m_lines;
};
