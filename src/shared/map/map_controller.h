#pragma once

#include "map_projection.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The camera requests of a page to its map view: a page state asks, the TileMap bound to the
// controller carries them out once it has a size (a request made before the page is drawn waits for
// it). The last request is kept so that a map created later still follows it.
class MapController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Kind
    {
        None,
        Move,
        Fit
    };
    Q_ENUM(Kind)

    struct Request
    {
        Kind kind = None;
        GeoPoint point;
        double zoom = 0.0;
        QList<GeoPoint> points;
        double padding = 0.0;
        int serial = 0;
    };

    explicit MapController(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void moveTo(double latitude, double longitude, double zoom) { moveTo(GeoPoint{latitude, longitude}, zoom); }
    void moveTo(const GeoPoint& point, double zoom)
    {
        m_last = {Move, point, zoom, {}, 0.0, m_last.serial + 1};
        Q_EMIT requested();
    }
    void fitBounds(const QList<GeoPoint>& points, double padding)
    {
        m_last = {Fit, {}, 0.0, points, padding, m_last.serial + 1};
        Q_EMIT requested();
    }
    const Request& lastRequest() const { return m_last; }

Q_SIGNALS:
    void requested();

private:
    Request m_last;
};
