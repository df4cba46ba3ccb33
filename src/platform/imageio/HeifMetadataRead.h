#pragma once

#include <QByteArray>

namespace Exiv2 {
class Image;
}

namespace imageio::internal {

// Fills an opened HEIF or AVIF image's EXIF and XMP from the file's own Exif and XMP items, read by
// our item parser (the library's reader misplaces the data of items whose locations carry a base
// offset, as libheif writes them). Leaves the image as the library read it when the file's items
// cannot be followed.
void readHeifMetadata(Exiv2::Image &image, const QByteArray &file);

} // namespace imageio::internal
