/*
 * Applies text and cover edits to an ID3v2 tag held in memory and returns the bytes of the new
 * tag. The given bytes are parsed into a TagLib tag, edited frames are removed and added again,
 * and the result is rendered as ID3v2.3. Input that does not hold a complete tag leaves the parsed
 * tag empty, so the edits then build a new one.
 */
#include "platform/audioinfo/Id3TagEdit.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

namespace audioinfo {

namespace {

// An ID3v2 tag parsed from bytes held in memory (TagLib reads tags from files only).
class TagFromBytes : public TagLib::ID3v2::Tag
{
public:
    explicit TagFromBytes(const QByteArray &bytes)
    {
        if (bytes.size() < 10 || !bytes.startsWith("ID3"))
            return;
        header()->setData(TagLib::ByteVector(bytes.constData(), 10));
        const qint64 size = header()->tagSize();
        // tagSize() leaves out the 10 header bytes, so a size of 257 needs at least 267 bytes;
        // with fewer, the tag stays empty.
        if (size <= 0 || 10 + size > bytes.size())
            return;
        parse(TagLib::ByteVector(bytes.constData() + 10, uint(size)));
    }
};

TagLib::String toTag(const QString &s)
{
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

} // namespace

QByteArray editedId3Tag(const QByteArray &existing, const Id3Edit &edit)
{
    try {
        TagFromBytes tag(existing);
        for (const auto &[id, text] : edit.texts) {
            if (id.size() != 4)
                continue;
            const TagLib::ByteVector frameId(id.constData(), 4);
            // Removing first means that an id given twice ends with its last text, and that COMM
            // loses its comments in every language.
            tag.removeFrames(frameId);
            // TagLib reads a v2.3 year as TDRC; the v2.3 rendering turns it back into TYER.
            if (id == "TYER")
                tag.removeFrames("TDRC");
            if (id == "COMM") {
                // UTF-16, because ID3v2.3 has no UTF-8 text encoding. addFrame() passes ownership
                // of the frame to the tag.
                auto *frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
                frame->setLanguage("eng");
                frame->setText(toTag(text));
                tag.addFrame(frame);
            } else {
                auto *frame = new TagLib::ID3v2::TextIdentificationFrame(frameId, TagLib::String::UTF16);
                frame->setText(toTag(text));
                tag.addFrame(frame);
            }
        }
        if (edit.artwork && !edit.artwork->data.isEmpty()) {
            tag.removeFrames("APIC");
            auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
            picture->setTextEncoding(TagLib::String::UTF16);
            picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            picture->setMimeType(toTag(edit.artwork->mimeType));
            picture->setPicture(TagLib::ByteVector(edit.artwork->data.constData(), uint(edit.artwork->data.size())));
            tag.addFrame(picture);
        }
        if (tag.frameList().isEmpty())
            return {};
        const TagLib::ByteVector rendered = tag.render(TagLib::ID3v2::v3);
        return QByteArray(rendered.data(), qsizetype(rendered.size()));
    } catch (...) {
        // The caller gets the same empty result as for a tag left without frames.
        return {};
    }
}

} // namespace audioinfo
