#pragma once

#include "ui/map/MapProjection.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace mapview {

// The map drawn where no downloaded tile is at hand: an equirectangular picture of the earth
// reprojected to Web Mercator tile by tile, or, without that picture, a graticule over the sea.
class BaseMap
{
public:
    explicit BaseMap(const QString &earthImagePath = defaultEarthImagePath());

    static std::shared_ptr<BaseMap> shared();
    static QString defaultEarthImagePath();
    static QColor seaColor();
    static QColor graticuleColor();

    bool hasEarthImage() const;
    QImage tile(const TileKey &key);

private:
    void loadEarth() const;
    const QImage &earthFor(int zoom) const;
    QImage reprojected(const TileKey &key) const;
    QImage graticule(const TileKey &key) const;

    QString m_path;
    mutable bool m_loaded = false;
    // The picture at falling widths, so that low zooms average rather than skip pixels.
    mutable QList<QImage> m_levels;
    QCache<TileKey, QImage> m_tiles;
};

} // namespace mapview
