#pragma once

#include "platform/imageio/PropertySet.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace Exiv2 {
class Image;
class IptcData;
class XmpData;
}

namespace imageio::internal {

// The Exiv2 group of a TIFF page's IFD: "Image" for the first page, then "Thumbnail", "Image2",
// "Image3" (Exiv2 names the IFD chain that way); empty beyond.
std::string exifGroupOfPage(int page);

// The property set of one image of an opened file (metadata already read).
PropertySet readProperties(Exiv2::Image &image, const QByteArray &bytes, const QString &type, int page);

// The IPTC datasets an XMP packet restates, as Exiv2 converts them: the IPTC set of a WebP, which
// has no place for an IPTC block of its own.
Exiv2::IptcData iptcMirroredIn(const Exiv2::XmpData &xmp);

} // namespace imageio::internal
