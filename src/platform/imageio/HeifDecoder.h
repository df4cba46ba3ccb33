#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace imageio {

// The primary picture of a HEIF or AVIF file, decoded by libheif and turned as the file's rotation
// and mirror properties say (with its alpha, when it has one): for the drawing that needs pixels
// (the date stamp). A null image, and the reason in error, when it cannot be decoded.
QImage decodeHeifPicture(const QString &path, QString *error = nullptr);

// A picture of the primary image for a browser, at most side × side: the file's own thumbnail of it
// when one is at least side on its longer edge (decoding 12 megapixels to show 72 is the slow part
// of a folder of phone photos), else the primary picture scaled down; turned as its properties say.
QImage decodeHeifThumbnail(const QString &path, int side, QString *error = nullptr);

// True when the first bytes of a file (16 are enough) are those of a HEIF or AVIF still image.
bool looksLikeHeif(const QByteArray &head);

} // namespace imageio
