#pragma once

#include "media/writers/ArtworkData.h"
#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Tag changes written into a copy in the source's own container, for audio that an M4A file
// cannot carry by stream copy (PCM in WAV and AIFF).
namespace mediawriters::native {

enum class Tag { Title, Subtitle, Album, Artist, Track, Composer, RecordDate, Year, Copyright, Publisher, Band,
                 Comments, Lyrics };

struct Edit
{
    QList<QPair<Tag, QString>> texts;     // changed fields, in table order; "" clears a value
    std::optional<EncodedPicture> artwork; // replaces every picture
    bool removeAll = false;               // no tag chunk at all in the copy
};

// The ID3v2 frame that carries a tag (the MP3 table's frames).
QByteArray id3FrameFor(Tag tag);

// The source's ID3v2 tag (empty: none) with the edit applied, rendered as ID3v2.3; empty when
// no frame remains. Frames the edit does not touch are kept as they are.
QByteArray editedId3Tag(const QByteArray &existing, const Edit &edit);

// WAVE: RIFF INFO fields and an "id3 " chunk (the spelling other readers know; TagLib reads
// both). AIFF/AIFC: the NAME, AUTH, "(c) " and ANNO text chunks and an "ID3 " chunk. The audio
// and every other chunk are copied through unchanged.
files::FileResult writeWaveCopy(const QString &source, const QString &output, const Edit &edit);
files::FileResult writeAiffCopy(const QString &source, const QString &output, const Edit &edit);

} // namespace mediawriters::native

namespace mediawriters::native {

// FLAC: a copy without Vorbis comments and pictures (the removal, when the FLAC audio cannot go
// into an M4A file).
files::FileResult writeFlacCopyWithoutTags(const QString &source, const QString &output);

} // namespace mediawriters::native
