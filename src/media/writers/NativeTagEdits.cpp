/*
 * Turns an Edit into the form the audioinfo library takes and leaves the tag work to it. The WAVE
 * and AIFF writers share the ID3 part, so both containers carry the same frames for the same edit;
 * FLAC removal is passed straight through.
 */
#include "media/writers/NativeEdit.h"

#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/Id3TagEdit.h"

namespace mediawriters::native {

QByteArray id3FrameFor(Tag tag)
{
    switch (tag) {
    case Tag::Title: return "TIT2";
    case Tag::Subtitle: return "TIT3";
    case Tag::Artist: return "TPE1";
    case Tag::Album: return "TALB";
    case Tag::Track: return "TRCK";
    case Tag::Composer: return "TCOM";
    case Tag::RecordDate: return "TRDA";
    case Tag::Year: return "TYER";
    case Tag::Copyright: return "TCOP";
    case Tag::Publisher: return "TPUB";
    case Tag::Band: return "TPE2";
    case Tag::Comments: return "COMM";
    case Tag::Lyrics: return "TEXT";
    }
    // The switch has no default, so a compiler can warn when a new Tag lacks a frame.
    return {};
}

QByteArray editedId3Tag(const QByteArray &existing, const Edit &edit)
{
    // An empty result tells the container writers to add no ID3 chunk.
    if (edit.removeAll)
        return {};
    audioinfo::Id3Edit id3;
    // Empty texts are passed on too, since they stand for cleared values.
    for (const auto &[which, text] : edit.texts)
        id3.texts.append({id3FrameFor(which), text});
    if (edit.artwork)
        id3.artwork = audioinfo::Id3Picture{edit.artwork->data, edit.artwork->mimeType};
    return audioinfo::editedId3Tag(existing, id3);
}

files::FileResult writeFlacCopyWithoutTags(const QString &source, const QString &output)
{
    return audioinfo::writeFlacWithoutTags(source, output);
}

} // namespace mediawriters::native
