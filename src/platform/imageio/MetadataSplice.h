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

// A JPEG made of the source's segments, with: the EXIF block replaced by exif when given (an empty
// array removes it), the XMP and IPTC segments taken from rewritten (Exiv2's output) when asked,
// the JFIF segment dropped when asked. Everything else — comments, other application segments, the
// scan — stays as the source has it. Empty when either file cannot be followed.
QByteArray spliceJpeg(const QByteArray &source, const std::optional<QByteArray> &exif, const QByteArray &rewritten,
                      bool takeXmp, bool takeIptc, bool dropJfif);

// The data of a PNG's eXIf chunk; none when it has none or more than one place for EXIF.
std::optional<QByteArray> pngExifBlock(const QByteArray &png);

// Sets the XMP packet and IPTC block of a TIFF structure as IFD0 entries (700, 33723).
void addTiffXmpAndIptc(ExifEdits &edits, const Exiv2::Image &image, bool xmpChanged, bool iptcChanged, bool bigEndian);

} // namespace imageio::internal
