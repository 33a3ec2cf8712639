#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

// A position on the WGS 84 ellipsoid, in degrees.
struct GeoPoint
{
    double latitude = 0.0;
    double longitude = 0.0;
    bool operator==(const GeoPoint&) const = default;
};

// What the map shows: the position at the centre of the view and the zoom (fractional; at zoom z the
// whole world is 256 * 2^z pixels wide).
struct MapView
{
    GeoPoint center;
    double zoom = 0.0;
    bool operator==(const MapView&) const = default;
};

// One raster tile of the XYZ scheme.
struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

inline size_t qHash(const TileKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

// Web Mercator (the projection of XYZ raster tiles) and the camera arithmetic of the map view.
// "World pixels" are pixels of the whole world drawn at a zoom, origin at the north-west corner.
namespace MapProjection {

inline constexpr double kTileSize = 256.0;
// The latitude where the square world of Web Mercator ends.
inline constexpr double kMaxLatitude = 85.0511287798066;
inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 19.0;

double worldSize(double zoom);
QPointF project(const GeoPoint& point, double zoom);
GeoPoint unproject(const QPointF& worldPixel, double zoom);

// Where point lands in a viewport of the given size showing view (top-left origin).
QPointF toScreen(const GeoPoint& point, const MapView& view, const QSizeF& viewport);
GeoPoint fromScreen(const QPointF& screen, const MapView& view, const QSizeF& viewport);

// The view that shows every point inside the viewport less padding on every side, as closely as
// possible but not beyond maxZoom (one point, or points on one spot, are shown at maxZoom). Bounds are
// taken as given, without crossing the antimeridian. No points: the view is unchanged (returns
// `current`).
MapView fitBounds(const QList<GeoPoint>& points, const QSizeF& viewport, double padding, const MapView& current,
                  double minZoom = kMinZoom, double maxZoom = kMaxZoom);

// The same view after moving its content by delta screen pixels (a drag).
MapView panned(const MapView& view, const QPointF& delta);
// The view at newZoom that keeps the position under `anchor` (screen) where it is.
MapView zoomedAt(const MapView& view, double newZoom, const QPointF& anchor, const QSizeF& viewport);

// The tile zoom drawn for a view zoom (nearest whole zoom, within the tile server's range).
int tileZoom(double zoom);
// Tiles covering the viewport at the tile zoom of the view, nearest the centre first.
QList<TileKey> visibleTiles(const MapView& view, const QSizeF& viewport);

} // namespace MapProjection
