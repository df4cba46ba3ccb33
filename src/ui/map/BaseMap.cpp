/*
 * Makes map tiles from local means: a tile comes from the cache, from an earth picture resampled
 * into Mercator rows, or from grid lines on a plain sea. The picture is loaded on first need and
 * kept as a chain of ever smaller copies, from which the zoom picks one. Load state, levels and
 * tile cache change without a lock, even in const methods, so an instance, including the one
 * shared() hands out, must not be used by two threads at once.
 */
#include "ui/map/BaseMap.h"

#include <QImageReader>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace mapview {

namespace {

// Upper limit for either side of the earth picture, checked before its pixels are decoded.
constexpr int kMaxEarthWidth = 8192;

} // namespace

BaseMap::BaseMap(const QString &earthImagePath)
    : m_path(earthImagePath)
    , m_tiles(128)
{
}

std::shared_ptr<BaseMap> BaseMap::shared()
{
    static const std::shared_ptr<BaseMap> map = std::make_shared<BaseMap>();
    return map;
}

QString BaseMap::defaultEarthImagePath()
{
    // Debian's xplanet-images ships this equirectangular day-side picture.
    return QStringLiteral("/usr/share/xplanet/images/earth.jpg");
}

QColor BaseMap::seaColor()
{
    return QColor(0xaa, 0xd3, 0xdf);
}

QColor BaseMap::graticuleColor()
{
    return QColor(0x7f, 0xa6, 0xb8);
}

bool BaseMap::hasEarthImage() const
{
    // The first call may take a while, as it decodes the picture and builds all levels.
    loadEarth();
    return !m_levels.isEmpty();
}

void BaseMap::loadEarth() const
{
    if (m_loaded)
        return;
    // Set before anything can fail, so a missing or unsuitable picture is tried once and not again
    // for each tile.
    m_loaded = true;
    QImageReader reader(m_path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxEarthWidth || size.height() > kMaxEarthWidth || size.width() < 64
        || size.height() < 32)
        return;
    QImage earth = reader.read();
    if (earth.isNull())
        return;
    // The resampling reads scan lines as QRgb values, which requires a 32-bit format.
    earth = earth.convertToFormat(QImage::Format_RGB32);
    m_levels.append(earth);
    // Halves the width until a level is no wider than a tile. The scaled copy is complete before
    // append may move the list's storage, so the reference is not used after that.
    while (m_levels.last().width() > kTileSize) {
        const QImage &last = m_levels.last();
        m_levels.append(last.scaled(last.width() / 2, std::max(1, last.height() / 2), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation));
    }
}

const QImage &BaseMap::earthFor(int zoom) const
{
    // The smallest level still at least as wide as the world at this zoom.
    const double world = worldSize(zoom);
    // Needs at least one level. With widths 2048, 1024 and 512, a world 600 wide takes 1024; one
    // 5000 wide finds none and falls back to the full picture, enlarged.
    for (qsizetype k = m_levels.size() - 1; k > 0; --k)
        if (m_levels[k].width() >= world)
            return m_levels[k];
    return m_levels.first();
}

QImage BaseMap::tile(const TileKey &key)
{
    if (const QImage *cached = m_tiles.object(key))
        return *cached;
    QImage image = hasEarthImage() ? reprojected(key) : graticule(key);
    // The cache owns this separate QImage object and may delete it later; the returned image
    // shares its pixels and stays valid.
    m_tiles.insert(key, new QImage(image));
    return image;
}

QImage BaseMap::reprojected(const TileKey &key) const
{
    const QImage &earth = earthFor(key.z);
    const int w = earth.width();
    const int h = earth.height();
    const double world = worldSize(key.z);
    QImage out(kTileSize, kTileSize, QImage::Format_RGB32);

    // Longitude is linear in both projections; only rows need the Mercator inverse.
    int colLeft[kTileSize], colRight[kTileSize];
    double colFrac[kTileSize];
    for (int px = 0; px < kTileSize; ++px) {
        // The halves convert between pixel numbers and pixel centres. If the picture is exactly as
        // wide as the world, u is a whole number, up to rounding, and columns are not blended.
        const double unitX = (key.x * kTileSize + px + 0.5) / world;
        const double u = unitX * w - 0.5;
        const double base = std::floor(u);
        colFrac[px] = u - base;
        // Columns wrap around the globe: with w = 1024, a base of -1 gives 1023 on the left and 0
        // on the right.
        colLeft[px] = ((int(base) % w) + w) % w;
        colRight[px] = (colLeft[px] + 1) % w;
    }
    for (int py = 0; py < kTileSize; ++py) {
        const double unitY = (key.y * kTileSize + py + 0.5) / world;
        const double latitude = fromUnit({0, unitY}).latitude;
        // Rows do not wrap, so they are clamped at the poles. With h = 512 the equator gives
        // 255.5, an even mix of rows 255 and 256.
        const double v = std::clamp((90.0 - latitude) / 180.0 * h - 0.5, 0.0, h - 1.0);
        const int top = int(v);
        const int bottom = std::min(top + 1, h - 1);
        const double fy = v - top;
        const QRgb *rowTop = reinterpret_cast<const QRgb *>(earth.constScanLine(top));
        const QRgb *rowBottom = reinterpret_cast<const QRgb *>(earth.constScanLine(bottom));
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(py));
        for (int px = 0; px < kTileSize; ++px) {
            const double fx = colFrac[px];
            const QRgb a = rowTop[colLeft[px]], b = rowTop[colRight[px]];
            const QRgb c = rowBottom[colLeft[px]], d = rowBottom[colRight[px]];
            // Blends along the upper and lower rows by fx, then between them by fy; the added 0.5
            // rounds to the nearest value.
            auto mix = [&](int (*channel)(QRgb)) {
                const double upper = channel(a) * (1 - fx) + channel(b) * fx;
                const double lower = channel(c) * (1 - fx) + channel(d) * fx;
                return int(upper * (1 - fy) + lower * fy + 0.5);
            };
            line[px] = qRgb(mix(qRed), mix(qGreen), mix(qBlue));
        }
    }
    return out;
}

QImage BaseMap::graticule(const TileKey &key) const
{
    QImage out(kTileSize, kTileSize, QImage::Format_RGB32);
    out.fill(seaColor());
    const double degreesPerTile = 360.0 / std::exp2(key.z);
    // A step that gives a few lines per tile at any zoom.
    static const double steps[] = {30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};
    // Steps fall, so the last match is the smallest one not below a quarter tile. At zoom 5 a tile
    // spans 11.25 degrees and gets 5; at zoom 0 no step reaches 90, and 30 remains.
    double step = steps[0];
    for (double s : steps)
        if (s >= degreesPerTile / 4)
            step = s;
    QPainter painter(&out);
    painter.setPen(QPen(graticuleColor(), 1));
    const LatLon topLeft = fromUnit({double(key.x) / std::exp2(key.z), double(key.y) / std::exp2(key.z)});
    const LatLon bottomRight = fromUnit({double(key.x + 1) / std::exp2(key.z), double(key.y + 1) / std::exp2(key.z)});
    // Starting at a multiple of the step makes lines continue across tiles: a left edge at 11.25
    // with step 5 begins at 15. A line on the right edge is left to the next tile.
    for (double lon = std::ceil(topLeft.longitude / step) * step; lon < bottomRight.longitude; lon += step) {
        const double x = project({0, lon}, key.z).x() - key.x * kTileSize;
        painter.drawLine(QPointF(x, 0), QPointF(x, kTileSize));
    }
    // Latitude falls as y grows, so this runs from the bottom edge upwards. Mercator spaces
    // parallels unevenly, so each one is projected by itself.
    for (double lat = std::ceil(bottomRight.latitude / step) * step; lat < topLeft.latitude; lat += step) {
        const double y = project({lat, 0}, key.z).y() - key.y * kTileSize;
        painter.drawLine(QPointF(0, y), QPointF(kTileSize, y));
    }
    return out;
}

} // namespace mapview
