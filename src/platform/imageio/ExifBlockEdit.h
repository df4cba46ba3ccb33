#pragma once

#include "platform/imageio/TiffPageEdit.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>

// Edits the EXIF directories of a TIFF structure — a JPEG's or PNG's EXIF block, or a TIFF-based
// file itself — without moving anything that stays. A changed directory is written anew at the end
// and linked in place of the old one; entries that stay keep their bytes and their offsets. That
// matters for maker notes above all: their readers find their own data by offsets that a re-encoding
// would break. The old tables and the values of removed or replaced entries are overwritten with
// zeros, so what was removed is gone from the file, not just unlinked.
namespace imageio::internal {

enum class ExifIfd { Ifd0, Exif, Gps, Interop };

struct ExifEdits
{
    QMap<ExifIfd, QList<TiffEntryEdit>> entries;
    // Entries a directory gets only when these edits create it (ExifVersion for a new EXIF
    // directory, the resolution a new JPEG IFD0 must state); explicit entries win.
    QMap<ExifIfd, QList<TiffEntryEdit>> whenCreated;
    // Entries a directory that is rewritten and keeps entries must state (a JPEG's IFD0 its
    // resolution and YCbCr positioning); present ones stay as they are.
    QMap<ExifIfd, QList<TiffEntryEdit>> requiredWhenKept;
    bool dropIfd1 = false; // the thumbnail directory after IFD0
    // A rewritten IFD0 lands at the end, after IFD1; IFD1's table (not its values) then moves after
    // it, so the chain runs forward through the block. Readers check a directory against the space
    // after the one before it: a thumbnail table longer than IFD0's would read as cut short.
    bool ifd1FollowsIfd0 = true;
    bool isEmpty() const { return entries.isEmpty() && !dropIfd1; }
};

// The structure with the edits made; none when it cannot be followed safely (then the caller writes
// the block another way). A directory left without entries is unlinked, IFD0 excepted.
std::optional<QByteArray> editExifIfds(const QByteArray &tiff, const ExifEdits &edits);
// A TIFF header with an empty IFD0, to build a new EXIF block from.
QByteArray emptyExifStructure(bool bigEndian);
// True when the structure's IFD0 has no entries and nothing follows it: an EXIF block saying nothing.
bool exifStructureIsEmpty(const QByteArray &tiff);

// The value bytes of an IFD0 entry, in the file's byte order; none when there is no such entry.
std::optional<QByteArray> ifd0Value(const QByteArray &tiff, quint16 tag);

} // namespace imageio::internal
