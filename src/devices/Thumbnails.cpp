#include "devices/Thumbnails.h"

#include "devices/ItemNames.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace devices {

QImage thumbnailFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kThumbnailSide || size.height() > kThumbnailSide))
        reader.setScaledSize(size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (picture.width() > kThumbnailSide || picture.height() > kThumbnailSide)
        picture = picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QByteArray thumbnailFileBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QImageWriter::supportedImageFormats().contains("tiff") ? "tiff" : "png");
    if (!writer.write(picture))
        return {};
    return bytes;
}

QImage placeholderThumbnail(const QString &typeIdentifier)
{
    QImage tile(kThumbnailSide, kThumbnailSide * 3 / 4, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(44, 44, 46));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 155));
    const QPointF c(tile.width() / 2.0, tile.height() / 2.0);
    const double r = tile.height() / 5.0;
    if (typeIdentifier == MovieType) {
        QPainterPath play;
        play.moveTo(c + QPointF(-r * 0.7, -r));
        play.lineTo(c + QPointF(r, 0));
        play.lineTo(c + QPointF(-r * 0.7, r));
        play.closeSubpath();
        p.drawPath(play);
    } else {
        p.drawEllipse(c, r, r);
    }
    return tile;
}

} // namespace devices
