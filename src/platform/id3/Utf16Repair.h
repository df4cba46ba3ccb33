#pragma once

#include <QByteArray>

// Repairs of the bytes id3lib renders, done in our layer because the library's own output is
// unreadable for other readers.
namespace id3::internal {

// Length of the ID3v2 tag at the start of bytes (header, frames, padding, footer), 0 when the
// bytes do not start with a well-formed ID3v2 header.
qsizetype id3v2TagLength(const QByteArray &bytes);

// id3lib writes an empty UTF-16 string with no byte-order mark ("00 00" as an empty description,
// nothing at all as an empty text). Readers that demand the mark (FFmpeg) then drop the whole
// frame: a comment with an empty description disappears. Inserts the mark into every such string
// of the frames we write (T***, TXXX, COMM, USLT, APIC) of the ID3v2.3 tag at the start of bytes
// (a whole file or the tag alone), fixing the frame and tag sizes; what follows the tag is kept.
// Returns whether anything changed; a tag with unsynchronisation, an extended header or another
// version is left alone.
bool addMissingByteOrderMarks(QByteArray &bytes);

} // namespace id3::internal
