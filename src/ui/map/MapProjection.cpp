/*
 * Converts between geographic degrees, a unit square and pixels of the world map, and places
 * points in a viewport. Everything builds on toUnit, which needs no zoom; project scales its
 * result by worldSize, and screenPosition subtracts two projected points. Longitudes are not
 * wrapped on the way, so 190° gives an x above 1, while latitudes are clamped.
 */
#include "ui/map/MapProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapview {

double worldSize(double zoom)
{
    return kTileSize * std::exp2(zoom);
}

QPointF toUnit(LatLon point)
{
    const double lat = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.longitude + 180.0) / 360.0;
    const double y = (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0;
    return {x, y};
}

LatLon fromUnit(QPointF unit)
{
    const double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * unit.y()))) * 180.0 / std::numbers::pi;
    return {lat, unit.x() * 360.0 - 180.0};
}

QPointF project(LatLon point, double zoom)
{
    return toUnit(point) * worldSize(zoom);
}

QPointF screenPosition(LatLon point, LatLon center, double zoom, QSize viewport)
{
    const double world = worldSize(zoom);
    const QPointF delta = project(point, zoom) - project(center, zoom);
    // Leaves dx within half a world of the centre. At zoom 0 with the centre at 170° and the point
    // at -170°, delta is about -242, and adding 256 puts the point 14 pixels to the right.
    double dx = std::fmod(delta.x(), world);
    if (dx >= world / 2)
        dx -= world;
    else if (dx < -world / 2)
        dx += world;
    return {viewport.width() / 2.0 + dx, viewport.height() / 2.0 + delta.y()};
}

int zoomForSpan(LatLon center, double spanLatitude, double spanLongitude, QSize viewport)
{
    const QPointF north = toUnit({center.latitude + spanLatitude / 2, center.longitude});
    const QPointF south = toUnit({center.latitude - spanLatitude / 2, center.longitude});
    const double unitHeight = spanLatitude > 0 ? std::abs(south.y() - north.y()) : 0;
    const double unitWidth = spanLongitude > 0 ? std::min(spanLongitude, 360.0) / 360.0 : 0;
    // A 90° wide span with no height limit in a 512-pixel viewport gives zoom 3, as 0.25 * 2048
    // just fits. kMinZoom is returned even when the span does not fit there.
    for (int z = kMaxZoom; z > kMinZoom; --z) {
        const double world = worldSize(z);
        if (unitWidth * world <= viewport.width() && unitHeight * world <= viewport.height())
            return z;
    }
    return kMinZoom;
}

} // namespace mapview
