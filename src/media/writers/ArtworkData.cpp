/*
 * Supplies artwork bytes for tags from an item's picture. The dropped file's own bytes are
 * preferred, which avoids encoding the picture again; tagArtworkOf() falls back to a PNG of the
 * image in memory, while droppedArtworkOf() answers empty and leaves the next step to its caller.
 */
#include "media/writers/ArtworkData.h"
#include "platform/files/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace mediawriters {

namespace {

constexpr qint64 MaxDroppedPictureBytes = 32 * 1024 * 1024;

QString mimeOfBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    return {};
}

// The bytes of the dropped picture file, when they can go into a tag as they are.
EncodedPicture droppedFileBytes(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file;
    // The size is checked before reading, so a larger file is never loaded; exactly 32 MiB still
    // passes.
    if (!files::openRegularFile(file, path) || file.size() > MaxDroppedPictureBytes)
        return {};
    const QByteArray bytes = file.readAll();
    // The type comes from the leading bytes, not the file name, and the full decode then turns
    // away a file that merely starts like a picture.
    const QString mime = mimeOfBytes(bytes);
    if (mime.isEmpty() || QImage::fromData(bytes).isNull())
        return {};
    return {bytes, mime};
}

} // namespace

QByteArray encodeImage(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    QImage source = image;
    // JPEG has no alpha: flatten onto white rather than the black Qt would give.
    if (qstrcmp(format, "jpg") == 0 && image.hasAlphaChannel()) {
        source = QImage(image.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        source.setDevicePixelRatio(image.devicePixelRatio());
        QImage over = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < over.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(over.constScanLine(y));
            QRgb *out = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < over.width(); ++x) {
                const int a = qAlpha(in[x]);
                // Premultiplied colours do not exceed alpha, so adding 255 - a cannot pass 255.
                // Half-transparent red (alpha 128) is stored as 128, 0, 0 and comes out as 255,
                // 127, 127.
                out[x] = qRgb(qRed(in[x]) + (255 - a), qGreen(in[x]) + (255 - a), qBlue(in[x]) + (255 - a));
            }
        }
    }
    if (!writer.write(source))
        return {};
    return bytes;
}

EncodedPicture droppedArtworkOf(const IKImageItem &item)
{
    // A path without an image counts as no artwork, and the file is then not opened.
    return item.fileImage.isNull() ? EncodedPicture{} : droppedFileBytes(item.fileImagePath);
}

EncodedPicture tagArtworkOf(const IKImageItem &item)
{
    if (item.fileImage.isNull())
        return {};
    if (EncodedPicture dropped = droppedFileBytes(item.fileImagePath); !dropped.isEmpty())
        return dropped;
    return {encodeImage(item.fileImage, "png"), QStringLiteral("image/png")};
}

} // namespace mediawriters
