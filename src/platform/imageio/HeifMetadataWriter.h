#pragma once

#include "platform/files/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Writes the EXIF and XMP of a HEIF or AVIF file without touching its pictures. The Exif item and
// the XMP item (mime application/rdf+xml) are replaced, added or removed; the meta box is rebuilt
// with the new item list, locations and references; every other byte of the file is copied, and the
// file offsets of the items' data are shifted by the change in the meta box's size.
//
// New or replaced metadata goes into an mdat box of its own at the end of the file, which a later
// write replaces whole (so editing a file again and again does not make it grow). The bytes an
// edit replaces or removes elsewhere are overwritten with zeros: what was removed is gone.
namespace imageio::internal::heif {

struct MetadataEdit
{
    // None leaves the item as it is; an empty array removes it; anything else is the new content:
    // for EXIF a TIFF structure (the item's header-offset field and the bytes it skips are kept, a
    // new item gets the usual "Exif\0\0" before the TIFF header), for XMP a whole packet.
    std::optional<QByteArray> exif;
    std::optional<QByteArray> xmp;
    // With a new EXIF block given, the same edit for the file's other Exif items (those of its other
    // pictures): their TIFF structure in, the edited one out (empty: the item goes), none when it
    // cannot be made (then the file is refused). Without it those items cannot be edited. When the
    // EXIF is removed, every Exif item goes.
    std::function<std::optional<QByteArray>(const QByteArray &tiff)> otherExif;
    // The orientation (EXIF values 1 … 8) the primary picture is to be shown in: its rotation and
    // mirror properties are set so that readers show it so (they apply those and not the EXIF's
    // value), and its thumbnails turn along. None leaves them as they are.
    std::optional<int> orientation;
};

// The TIFF structure of the file's Exif item; none when it has none (or the file is refused).
std::optional<QByteArray> exifTiff(const QByteArray &file);

struct Plan;

// The rewritten file as pieces of the source and new bytes, not yet checked (see HeifRewritePlan.h);
// none with a reason when the file is refused.
files::Result<Plan> plan(const QByteArray &file, const MetadataEdit &edit);

// The file with the edit made, checked before it is returned: it parses, and every item but the
// edited ones has the very bytes it had (the coded pictures above all). None with a reason when the
// file is refused or the result would not hold.
files::Result<QByteArray> rewrite(const QByteArray &file, const MetadataEdit &edit);

// True when `written` is a sound HEIF file holding every item of `source` unchanged apart from its
// Exif and XMP items (and the rotation and mirror of its primary picture and thumbnails), with
// the same properties.
bool sameImageItems(const QByteArray &source, const QByteArray &written);

} // namespace imageio::internal::heif
