#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace imageio {

// A picture of the photo at path that fits in box, upright, never enlarged: for a browser's
// thumbnail or a photo's preview. JPEG and the other types Qt reads are decoded scaled (their
// decoders then skip most of the work); HEIC, HEIF and AVIF by libheif, from the file's own
// thumbnail where it has one large enough. With wholePicture the full picture is decoded and scaled
// afterwards (the sharper view a double click asks for). Null when the file is no regular file or
// no picture that can be decoded.
QImage pictureForView(const QString &path, QSize box, bool wholePicture = false);

// The browser's thumbnail: at most side × side.
QImage thumbnailPicture(const QString &path, int side);

} // namespace imageio
