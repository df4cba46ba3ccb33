#pragma once

#include "platform/files/Result.h"

#include <QString>
#include <QtGlobal>

class QIODevice;

// Where the audio of an MP3 file lies once every tag around it is set aside: ID3v2 tags at the
// start (several in a row, with or without footer), and at the end any sequence of ID3v1
// (with its extended "TAG+" block), APE (with or without header), Lyrics3 v1 and v2 and an
// appended ID3v2 tag with footer. Every length is checked against the file before it is used.
// id3lib gets only these bytes, so it never parses a tag of a file we were given.
namespace id3 {

struct AudioRange
{
    qint64 begin = 0;
    qint64 end = 0; // one past the last audio byte
    qint64 size() const { return end - begin; }
};

// file is open for reading and seekable; only the few bytes of the tags' headers and footers
// are read. None, with the reason, when a tag's own length runs past the file or over another
// tag, or when nothing is left between the tags.
files::Result<AudioRange> audioRange(QIODevice &file);

} // namespace id3
