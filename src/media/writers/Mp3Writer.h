#pragma once

#include "media/writers/AudioPanel.h"
#include "media/writers/WriteOutcome.h"

#include "catalogue/IKImageItem.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/id3/Id3Writer.h"

#include <QString>

// MP3 files get a new ID3v2.3 tag in a copy in the storage folder. Every old tag around the audio
// is left out of the copy; the frames of the source's ID3v2 tag that the save does not write are
// written again (Mp3Carry.h).
namespace mediawriters::mp3 {

struct SourceTag
{
    QList<audioinfo::Id3FrameParts> frames;
    bool readable = true; // false: the source has an ID3v2 tag our reader refused
};

SourceTag readSourceTag(const QString &path);

struct Content
{
    id3::TagContent tag;
    QStringList notKept; // source frames the new tag cannot hold
};

// The tag of a save: with basicInfoChange the basic rows, with cameraInfoChange the second
// rows, each in table order when the field is not empty (a field the user cleared removes its
// frame); then every other frame of the source. A row whose field is unchanged and shows what a
// frame of the source says keeps the source's frames as they are (a recording date keeps its
// offset, a comment is not taken from a described comment a player keeps for itself). The source's pictures stay as they are; a
// picture dropped on the panel replaces the front cover; a shown picture the source lacks is
// written as the front cover.
Content saveContent(const IKImageItem &item, const AudioPanel &panel, const QList<audioinfo::Id3FrameParts> &source);

// The tag of a removal: an empty frame for every row whose field is not empty, whatever the
// flags; the shown picture again (the source's own bytes) when the panel shows artwork.
Content removalContent(const IKImageItem &item, const AudioPanel &panel, const QList<audioinfo::Id3FrameParts> &source);

// Write the copy with that tag and give it the dates of the created-date rule.
ItemResult save(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);
ItemResult removeMetadata(const IKImageItem &item, const AudioPanel &panel, const QString &storageFolder);

} // namespace mediawriters::mp3
