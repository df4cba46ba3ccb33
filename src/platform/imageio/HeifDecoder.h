#pragma once

#include "platform/files/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace imageio {

// The primary picture of a HEIF or AVIF file, decoded by libheif and turned as the file's rotation
// and mirror properties say (with its alpha, when it has one): for the drawing that needs pixels
// (the date stamp); the reason when it cannot be decoded.
files::Result<QImage> decodeHeifPicture(const QString &path);

// A picture of the primary image that fits in box, for a browser or a preview: the file's own
// thumbnail of it when one is large enough not to be enlarged (decoding 12 megapixels to show 72 is
// the slow part of a folder of phone photos), else the primary picture scaled down; turned as its
// properties say.
files::Result<QImage> decodeHeifThumbnail(const QString &path, QSize box);

// True when the first bytes of a file (16 are enough) are those of a HEIF or AVIF still image.
bool looksLikeHeif(const QByteArray &head);

} // namespace imageio
