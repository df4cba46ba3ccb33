#include "platform/imageio/ThumbnailPicture.h"

#include "platform/files/RegularFile.h"
#include "platform/imageio/HeifDecoder.h"

#include <QFile>
#include <QImageReader>

namespace imageio {

QImage thumbnailPicture(const QString &path, int side)
{
    QFile file; // a named pipe or a device would hang or exhaust the decoder
    if (side <= 0 || !files::openRegularFile(file, path))
        return {};
    // Told by the bytes: a phone photo renamed .jpg is still a HEIC, which Qt cannot decode.
    if (looksLikeHeif(file.peek(16))) {
        file.close();
        return decodeHeifThumbnail(path, side);
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side * 2, side * 2, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace imageio
