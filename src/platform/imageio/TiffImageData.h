#pragma once

#include <QByteArray>
#include <QString>

namespace imageio {

// Why a rewritten TIFF-based file (TIFF, DNG and the TIFF-shaped raw formats) does not hold the
// image data of its source, or empty when it does. A damaged strip table can make the metadata
// writer put out a file whose strips point nowhere (offset 0): that file must not count as
// written. Every image directory that names strips or tiles must have its data inside the file,
// and the output must hold at least as many bytes of it as the source. Answers empty for files
// that are not TIFF-shaped.
QString tiffImageDataLost(const QByteArray &source, const QByteArray &output);

// True when bytes start as a TIFF-shaped file, the files tiffImageDataLost looks at.
bool isTiffShaped(const QByteArray &bytes);

} // namespace imageio
