#include "platform/imageio/ViewPicture.h"

#include "platform/files/RegularFile.h"
#include "platform/imageio/HeifDecoder.h"

#include <QFile>
#include <QImageReader>

namespace imageio {

namespace {

// decodeBox is what a scaling decoder is asked for (larger than box when a smooth scaling to box
// afterwards is worth it); nothing is asked of it for the whole picture.
QImage decoded(const QString &path, QSize box, QSize decodeBox, bool wholePicture)
{
    QFile file; // a named pipe or a device would hang or exhaust the decoder
    if (box.isEmpty() || !files::openRegularFile(file, path))
        return {};
    QImage image;
    // Told by the bytes: a phone photo renamed .jpg is still a HEIC, which Qt cannot decode.
    if (looksLikeHeif(file.peek(16))) {
        file.close();
        image = (wholePicture ? decodeHeifPicture(path) : decodeHeifThumbnail(path, box)).value_or(QImage());
    } else {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        if (!wholePicture && full.isValid() && (full.width() > box.width() || full.height() > box.height()))
            reader.setScaledSize(full.scaled(decodeBox, Qt::KeepAspectRatio));
        image = reader.read();
    }
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage pictureForView(const QString &path, QSize box, bool wholePicture)
{
    return decoded(path, box, box, wholePicture);
}

QImage thumbnailPicture(const QString &path, int side)
{
    // Decoded at twice the size, then scaled smoothly: a small picture decoded small is coarse.
    return side > 0 ? decoded(path, QSize(side, side), QSize(side * 2, side * 2), false) : QImage();
}

} // namespace imageio
