#pragma once

#include "platform/files/Result.h"
#include "platform/mediaasset/MetadataItem.h"

#include <QString>
#include <QStringList>

// The metadata of an MP4 or QuickTime movie rewritten in place of a passthrough export: only the
// moov's metadata boxes (udta and its meta/ilst, the moov's mdta meta with its keys) are built
// again, every other byte of the file is copied as it is, and the chunk offsets of the tracks
// move by the change in the moov's size when media data follows it (a table becomes 64-bit when
// an offset passes 4 GiB). So every stream and track — timecode, chapters, sensor and GPS data —
// reaches the output byte for byte. A file this cannot rewrite exactly (fragmented, cut off, a
// box that lies about its size, data described outside the moov) is refused with the reason.
namespace mediaasset::mp4 {

struct MovieMetadataEdit
{
    // Written in this order, each under its identifier's place in an MP4 file (common keys as the
    // iTunes atoms and 3GPP boxes of that place). An existing box of the same place goes.
    MetadataItems items;
    // Places (identifiers) whose existing boxes go with nothing written in their place.
    QStringList removed;
    // Every other existing item box stays as it is; false: every box that carries items goes
    // (boxes of the user data that carry none, such as a camera's own, stay).
    bool keepOtherItems = true;
};

struct MovieRewritten
{
    QStringList dropped;     // identifiers of items that have no box in an MP4 file
    bool offsetsMoved = false;
    bool offsetsWidened = false; // some chunk offset tables became 64-bit
};

// Writes source again to output (written whole to a temporary file beside it, checked, then
// renamed into place; output may be the source's own path). syncToDisk: wait for the disk before
// the rename (for a file that replaces its source). The reason says why nothing was written.
files::Result<MovieRewritten> rewriteMovieMetadata(const QString &source, const QString &output, const MovieMetadataEdit &edit,
                                                   bool syncToDisk = true);

// Why the file cannot be rewritten exactly; empty when it can. Reads the boxes only.
QString movieRewriteProblem(const QString &source);

} // namespace mediaasset::mp4
