#pragma once

namespace Exiv2 {
class ExifData;
class XmpData;
}

namespace imageio::internal {

// Brings the XMP properties that restate the EXIF dates and the GPS values up to date with an edit:
// a property whose EXIF source tags differ between before and after gets after's value in its XMP
// form (or goes, when after lacks the value). Only properties the packet has are touched, and only
// those whose source changed. Not for a removal of a set, which takes its mirrors by its own rule.
void mirrorExifChangesIntoXmp(const Exiv2::ExifData &before, const Exiv2::ExifData &after, Exiv2::XmpData &xmp);

} // namespace imageio::internal
