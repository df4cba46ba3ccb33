#pragma once

#include <QImage>
#include <QString>

namespace imageio {

// A small picture of the photo at path for a browser, at most side × side and upright. JPEG and the
// other types Qt reads are decoded scaled (their decoders then skip most of the work); HEIC, HEIF and
// AVIF by libheif, from the file's own thumbnail where it has one large enough. Null when the file
// is no regular file or no picture that can be decoded.
QImage thumbnailPicture(const QString &path, int side);

} // namespace imageio
