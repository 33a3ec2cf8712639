#pragma once

#include "map_controller.h"
#include "map_projection.h"
#include "tile_loader.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The map view: background colour and raster tiles in Web Mercator, panned with the mouse or a
// finger, zoomed with the wheel, a pinch, the keyboard (+, -, arrows) or zoomIn()/zoomOut(). Layers
// and markers are its children (MapPolylineLayer, MapAnchor), drawn above the tiles. A press
// released without dragging on the background sends backgroundTapped. Without a tile loader (or
// tile server) it draws only its background; nothing waits for tiles.
class TileMap : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY viewChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY viewChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY viewChanged)
    Q_PROPERTY(double minimumZoom READ minimumZoom WRITE setMinimumZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(double maximumZoom READ maximumZoom WRITE setMaximumZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(MapController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    // The tile server's host, for the attribution line; empty without tiles.
    Q_PROPERTY(QString attribution READ attribution CONSTANT)

public:
    static constexpr double kDragThreshold = 6.0;
    static constexpr double kKeyPanStep = 100.0;
    static constexpr double kWheelStep = 0.5;

    explicit TileMap(QQuickItem* parent = nullptr);
    ~TileMap() override;

    const MapView& view() const { return m_view; }
    void setView(const MapView& view);
    double centerLatitude() const { return m_view.center.latitude; }
    double centerLongitude() const { return m_view.center.longitude; }
    double zoom() const { return m_view.zoom; }
    void setZoom(double zoom);
    double minimumZoom() const { return m_minZoom; }
    void setMinimumZoom(double zoom);
    double maximumZoom() const { return m_maxZoom; }
    void setMaximumZoom(double zoom);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    MapController* controller() const { return m_controller; }
    void setController(MapController* controller);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool interactive);
    QString attribution() const;
    // Tests and benchmarks choose the loader; otherwise the application's shared one.
    void setTileLoader(TileLoader* loader);

    Q_INVOKABLE void moveTo(double latitude, double longitude, double zoom);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void panBy(double dx, double dy);
    void fitBounds(const QList<GeoPoint>& points, double padding);
    QPointF toScreen(const GeoPoint& point) const;
    GeoPoint fromScreen(const QPointF& point) const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void viewChanged();
    void zoomLimitsChanged();
    void backgroundColorChanged();
    void controllerChanged();
    void interactiveChanged();
    void backgroundTapped(double latitude, double longitude);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void applyRequest();
    void requestTiles();
    double clampZoom(double zoom) const;

    MapView m_view{{0.0, 0.0}, 2.0};
    double m_minZoom = MapProjection::kMinZoom;
    double m_maxZoom = MapProjection::kMaxZoom;
    QColor m_background{0xE0, 0xE0, 0xE0};
    QPointer<MapController> m_controller;
    int m_appliedSerial = 0;
    bool m_interactive = true;
    QPointer<TileLoader> m_loader;
    // Drag / tap tracking.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    // Pinch tracking.
    double m_pinchStartDistance = 0.0;
    double m_pinchStartZoom = 0.0;
};
