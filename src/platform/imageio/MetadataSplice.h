#pragma once

#include "platform/imageio/ExifBlockEdit.h"

#include <QByteArray>

#include <exiv2/exiv2.hpp>

#include <optional>

// Writing only what changed. Exiv2 re-encodes every metadata block it writes, and re-encoding moves
// maker notes away from the offsets their readers expect, turns IPTC times into another form and
// loses what it cannot parse. So a block the operation did not change keeps the source's bytes, and
// a changed EXIF block is edited in place (ExifBlockEdit) rather than encoded anew.
namespace imageio::internal {

// The entry edits that turn before into after, by directory; none when after differs in something
// the in-place editor does not handle (then the caller lets Exiv2 encode the block).
std::optional<ExifEdits> exifEditsBetween(const Exiv2::ExifData &before, const Exiv2::ExifData &after,
                                          Exiv2::ByteOrder order);
bool sameIptc(const Exiv2::IptcData &a, const Exiv2::IptcData &b);
bool sameXmp(const Exiv2::XmpData &a, const Exiv2::XmpData &b);

// The EXIF block (a TIFF structure) of a JPEG's first EXIF APP1 segment; none when there is none.
std::optional<QByteArray> jpegExifBlock(const QByteArray &jpeg);
// The entries every new EXIF directory states: ExifVersion, FlashpixVersion, ColorSpace (uncalibrated:
// nothing here knows the picture is sRGB).
QList<TiffEntryEdit> newExifIfdEntries(bool bigEndian);
// A new GPS directory states its version; in a TIFF file also how the position was found (entered
// by hand), which readers require there.
QList<TiffEntryEdit> newGpsIfdEntries(bool tiff);
// The entries a new EXIF block of this JPEG must state besides what is written.
ExifEdits jpegExifDefaults(const QByteArray &jpeg, bool bigEndian);

// A JPEG made of the source's segments, with: the EXIF block replaced by exif when given, the XMP
// segments by the packet xmp when given, the Photoshop APP13 segments by photoshop's resources when
// given (for each, an empty array removes it), the segments drops names left out. Everything else
// — comments, other application segments, the scan — stays as the source has it. Empty when the
// file cannot be followed or a packet does not fit a segment.
struct SegmentDrops
{
    bool jfif = false;
    bool makerData = false; // a camera maker's own segments (Casio's QVCI), which go with the maker note
};
QByteArray spliceJpeg(const QByteArray &source, const std::optional<QByteArray> &exif, const std::optional<QByteArray> &xmp,
                      const std::optional<QByteArray> &photoshop, SegmentDrops drops);

// The packet of a JPEG's first XMP segment; none when it has none.
std::optional<QByteArray> jpegXmpPacket(const QByteArray &jpeg);
// The Photoshop resources of a JPEG's "Photoshop 3.0" APP13 segments, joined in file order (empty
// when it has none); none when its segments cannot be followed.
std::optional<QByteArray> jpegPhotoshopBlock(const QByteArray &jpeg);
// Exiv2 reads the IPTC of a JPEG's first Photoshop APP13 segment only; a file can spread it over
// several. Puts the datasets of all of them into image when there are more than Exiv2 found.
void readEveryJpegIptcResource(Exiv2::Image &image, const QByteArray &jpeg);
// The Photoshop resource block with its IPTC resources replaced by one holding after (see
// iptcBlockFor) and its IPTC digest brought up to date; none when the block cannot be followed.
std::optional<QByteArray> photoshopBlockWithIptc(const QByteArray &block, const Exiv2::IptcData &before,
                                                 const Exiv2::IptcData &after);

// The data of a PNG's eXIf chunk; none when it has none or more than one place for EXIF.
std::optional<QByteArray> pngExifBlock(const QByteArray &png);

// Sets the XMP packet and IPTC block of a TIFF structure (source) as IFD0 entries (700, 33723), and
// the IPTC digest of its Photoshop resources (34377).
void addTiffXmpAndIptc(ExifEdits &edits, const Exiv2::Image &image, const QByteArray &source,
                       const Exiv2::IptcData &iptcBefore, bool xmpChanged, bool iptcChanged, bool bigEndian);

// The XMP packet of xmp (empty when it has no properties), about the resource the packet before
// named. The toolkit reads an empty array as a bag whatever it was; one the packet before wrote as a
// sequence or an alternative is written so again. Call with the XMP toolkit locked.
std::string xmpPacketFor(const Exiv2::XmpData &xmp, const std::string &before);

} // namespace imageio::internal
