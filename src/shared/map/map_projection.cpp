/*
 * Web Mercator arithmetic on plain values. project and unproject convert between degrees and world
 * pixels at a zoom. toScreen and fromScreen shift those by the view's centre into viewport
 * coordinates. fitBounds, panned and zoomedAt build new views from these conversions, and tileZoom
 * with visibleTiles chooses the XYZ tiles that cover a view, nearest the centre first.
 */
#include "map_projection.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace MapProjection {

double worldSize(double zoom)
{
    // Zoom 0 gives 256 px, zoom 1 gives 512 px and zoom 1.5 about 724 px.
    return kTileSize * std::exp2(zoom);
}

QPointF project(const GeoPoint& point, double zoom)
{
    const double size = worldSize(zoom);
    // The clamp keeps s below 1 in magnitude; at ±90° the log's argument would be 0 or infinite.
    const double lat = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude);
    const double x = (point.longitude + 180.0) / 360.0;
    const double s = std::sin(qDegreesToRadians(lat));
    // y is 0.5 at the equator, 0 at kMaxLatitude and 1 at its negative; (0°, 0°) at zoom 0 gives
    // (128, 128).
    const double y = 0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI);
    return {x * size, y * size};
}

GeoPoint unproject(const QPointF& worldPixel, double zoom)
{
    const double size = worldSize(zoom);
    const double x = worldPixel.x() / size;
    const double y = worldPixel.y() / size;
    const double longitude = x * 360.0 - 180.0;
    // The inverse of the formula in project(); it does not clamp, so a pixel outside the world
    // yields a latitude past kMaxLatitude.
    const double latitude = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * y))));
    return {latitude, longitude};
}

QPointF toScreen(const GeoPoint& point, const MapView& view, const QSizeF& viewport)
{
    const QPointF centre = project(view.center, view.zoom);
    // A point at the view's centre lands at the viewport's middle, (400, 300) for 800×600.
    return project(point, view.zoom) - centre + QPointF(viewport.width() / 2.0, viewport.height() / 2.0);
}

GeoPoint fromScreen(const QPointF& screen, const MapView& view, const QSizeF& viewport)
{
    const QPointF centre = project(view.center, view.zoom);
    return unproject(centre + screen - QPointF(viewport.width() / 2.0, viewport.height() / 2.0), view.zoom);
}

MapView fitBounds(const QList<GeoPoint>& points, const QSizeF& viewport, double padding, const MapView& current,
                  double minZoom, double maxZoom)
{
    // With no points there are no bounds to fit.
    if (points.isEmpty())
        return current;
    // Bounds in world pixels at zoom 0; Mercator keeps them rectangular at every zoom.
    double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const GeoPoint& p : points) {
        const QPointF w = project(p, 0.0);
        left = std::min(left, w.x());
        right = std::max(right, w.x());
        top = std::min(top, w.y());
        bottom = std::max(bottom, w.y());
    }
    // At least 1 px remains, so a padding larger than half the viewport still gives a finite log2.
    const double width = std::max(1.0, viewport.width() - 2.0 * padding);
    const double height = std::max(1.0, viewport.height() - 2.0 * padding);
    double zoom = maxZoom;
    const double dx = right - left;
    const double dy = bottom - top;
    if (dx > 0.0)
        zoom = std::min(zoom, std::log2(width / dx));
    if (dy > 0.0)
        zoom = std::min(zoom, std::log2(height / dy));
    zoom = std::clamp(zoom, minZoom, maxZoom);
    // This is the midpoint in Mercator y, which is not the mean of the extreme latitudes.
    const GeoPoint centre = unproject(QPointF((left + right) / 2.0, (top + bottom) / 2.0), 0.0);
    return {centre, zoom};
}

MapView panned(const MapView& view, const QPointF& delta)
{
    // Dragging the content 10 px right moves the centre 10 px left in world pixels.
    const QPointF centre = project(view.center, view.zoom) - delta;
    const double size = worldSize(view.zoom);
    // The centre stays on the world; longitude may not wrap (bounds never cross the antimeridian).
    const QPointF clamped(std::clamp(centre.x(), 0.0, size), std::clamp(centre.y(), 0.0, size));
    return {unproject(clamped, view.zoom), view.zoom};
}

MapView zoomedAt(const MapView& view, double newZoom, const QPointF& anchor, const QSizeF& viewport)
{
    // The position under the anchor at the old zoom.
    const GeoPoint under = fromScreen(anchor, view, viewport);
    MapView out{view.center, newZoom};
    // Put `under` back beneath the anchor.
    const QPointF moved = toScreen(under, out, viewport);
    // The shift that brings that position back beneath the anchor at the new zoom.
    return panned(out, anchor - moved);
}

int tileZoom(double zoom)
{
    // std::lround rounds halves away from zero, so 12.5 gives 13 and 0.4 gives 0; the result stays
    // within 0 to kMaxZoom.
    return std::clamp(static_cast<int>(std::lround(zoom)), 0, static_cast<int>(kMaxZoom));
}

QList<TileKey> visibleTiles(const MapView& view, const QSizeF& viewport)
{
    const int z = tileZoom(view.zoom);
    // Tiles of the whole zoom z are drawn scaled: at view zoom 12.3, zoom-12 tiles are 2^0.3 ≈
    // 1.23 times larger, about 315 px.
    const double scale = std::exp2(view.zoom - z);
    const double tile = kTileSize * scale;
    // Taken at the view zoom, so dividing by the scaled tile size gives tile indices at zoom z.
    const QPointF centre = project(view.center, view.zoom);
    const double left = centre.x() - viewport.width() / 2.0;
    const double top = centre.y() - viewport.height() / 2.0;
    const int count = 1 << z;
    // Indices are clamped to 0 to count - 1, so a viewport reaching past the world's edge asks for
    // no tiles outside it.
    const int x0 = std::max(0, static_cast<int>(std::floor(left / tile)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top / tile)));
    const int x1 = std::min(count - 1, static_cast<int>(std::floor((left + viewport.width()) / tile)));
    const int y1 = std::min(count - 1, static_cast<int>(std::floor((top + viewport.height()) / tile)));
    QList<TileKey> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.append({z, x, y});
    // Tile centres (index + 0.5) are compared with the view's centre in tile units, so nearer
    // tiles come first.
    const double cx = centre.x() / tile, cy = centre.y() / tile;
    std::sort(out.begin(), out.end(), [cx, cy](const TileKey& a, const TileKey& b) {
        const auto d = [cx, cy](const TileKey& k) {
            return std::hypot(k.x + 0.5 - cx, k.y + 0.5 - cy);
        };
        return d(a) < d(b);
    });
    return out;
}

} // namespace MapProjection
