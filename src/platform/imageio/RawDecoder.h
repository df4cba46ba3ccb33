#pragma once

#include <QByteArray>
#include <QImage>

namespace imageio::internal {

// The developed picture of a camera RAW file given as bytes (camera white balance, sRGB, 8 bits,
// upright); a null image when LibRaw cannot decode it.
QImage decodeRaw(const QByteArray &bytes);

} // namespace imageio::internal
