#pragma once

#include "platform/imageio/PropertySet.h"

#include "platform/imageio/TiffPageEdit.h"

#include <QList>
#include <QString>

namespace Exiv2 {
class ExifData;
class Image;
class IptcData;
class XmpData;
}

namespace imageio::internal {

struct WriteEffects
{
    bool removeJfif = false; // the caller strips the JFIF segment itself
};

// Brings the Exiv2 metadata of one image from `before` (its set as read) to `after` (the set it must
// have). Only what differs is touched, so tags nobody changed keep their exact stored form.
WriteEffects applyChanges(Exiv2::Image &image, const PropertySet &before, const PropertySet &after,
                          const QString &type, int page);

// Removes the XMP properties that restate the given set ({TIFF}, {Exif}, {GPS}, {IPTC}, {ExifAux}):
// a removal of the set takes them too, also from a file that has the XMP but not the set.
void removeXmpMirror(Exiv2::XmpData &xmp, const QString &group);

// For a file type whose IPTC lives in its XMP packet (HEIF): the IPTC Core properties of every
// dataset that differs between before and after are set from after's values, or removed when after
// lacks the dataset. Datasets that are the same leave their properties as they stand.
void mirrorIptcChangesIntoXmp(const Exiv2::IptcData &before, const Exiv2::IptcData &after, Exiv2::XmpData &xmp);

// For the other types: an edited IPTC dataset or descriptive TIFF field (description, artist,
// copyright) whose XMP twin the packet has sets that twin too (or removes it with the value), so
// readers that prefer XMP see the edit; a packet without the twin gains none.
void refreshXmpTwins(const Exiv2::ExifData &exifBefore, const Exiv2::ExifData &exifAfter,
                     const Exiv2::IptcData &iptcBefore, const Exiv2::IptcData &iptcAfter, Exiv2::XmpData &xmp);

// The entry edits that bring a later TIFF page (index 1 and up) from `before` to `after`: its TIFF
// set and orientation, the only sets such a page has.
QList<TiffEntryEdit> tiffPageEdits(const PropertySet &before, const PropertySet &after, bool bigEndian);

} // namespace imageio::internal
