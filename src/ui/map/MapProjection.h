#pragma once

#include <QHashFunctions>
#include <QPointF>
#include <QSize>

// Web Mercator as the slippy-map tile servers use it: the world at zoom z is a square of
// 256·2^z pixels, x growing east from 180°W, y growing south from 85.0511°N.
namespace mapview {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0;
inline constexpr int kMaxZoom = 19;
inline constexpr double kMaxLatitude = 85.05112877980659;

struct LatLon
{
    double latitude = 0;
    double longitude = 0;
};

struct TileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey &) const = default;
};

inline size_t qHash(const TileKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

double worldSize(double zoom);

// Position in the unit square (0..1 both ways), independent of the zoom.
QPointF toUnit(LatLon point);
LatLon fromUnit(QPointF unit);

// Position in world pixels at a zoom.
QPointF project(LatLon point, double zoom);

// Where point appears in a viewport of the given size centred on center; of the world's
// horizontal repeats, the one nearest the centre.
QPointF screenPosition(LatLon point, LatLon center, double zoom, QSize viewport);

// The largest whole zoom at which a span of degrees around center fits into the viewport.
// A span of zero or less puts no limit on its direction.
int zoomForSpan(LatLon center, double spanLatitude, double spanLongitude, QSize viewport);

} // namespace mapview
