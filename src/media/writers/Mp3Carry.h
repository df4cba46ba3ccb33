#pragma once

#include "platform/audioinfo/Id3Frames.h"
#include "platform/id3/Id3Writer.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What an MP3 save keeps of the source's own ID3v2 tag. The save writes a new ID3v2.3 tag; every
// source frame the save does not write goes into it again, in source order, rebuilt from what our
// own reader took out of the source (id3lib never parses the source).
namespace mediawriters::mp3 {

struct Carried
{
    QList<id3::Frame> frames;
    QStringList notKept; // frame ids the new tag cannot hold (ID3v2.4-only frames, encrypted ones)
};

struct Replaced
{
    QSet<QString> ids;         // frames the save writes or clears (its table's ids)
    bool frontCovers = false;  // the save writes a new front cover
};

// The source frames, minus the replaced ones, in ID3v2.3 form: an ID3v2.4 recording time
// becomes TYER, TDAT and TIME, an original release time TORY (and stays as TDOR). ID3v2.4 text
// frames without an ID3v2.3 form (TSOP, TSOA, TSOT, TMOO, …) are kept as they are, as other
// writers of ID3v2.3 tags do. A written year replaces the source's recording time; a written
// comment replaces only the comments without a description (players keep their own data in
// described ones).
Carried carriedFrames(const QList<audioinfo::Id3FrameParts> &source, const Replaced &replaced);

// The picture the source's readers show (the last APIC that has bytes); none when it has none.
const audioinfo::Id3FrameParts *shownPicture(const QList<audioinfo::Id3FrameParts> &source);

} // namespace mediawriters::mp3
