#include "platform/audioinfo/Id3Frames.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

namespace audioinfo {

namespace {

constexpr qint64 MaxTagSize = 64 * 1024 * 1024;

// Frame::Header is a protected type of Frame; a subclass may name it.
struct FrameHeaderName : TagLib::ID3v2::Frame
{
    using Type = TagLib::ID3v2::Frame::Header;
};
using FrameHeader = FrameHeaderName::Type;

// Keeps ID3v2.3 frame ids as they are in the file; the platform reports TYER, TDAT and TRDA.
class RawIdFrameFactory : public TagLib::ID3v2::FrameFactory
{
protected:
    bool updateFrame(FrameHeader *header) const override
    {
        if (header->version() == 3)
            return true;
        return TagLib::ID3v2::FrameFactory::updateFrame(header);
    }
};

QString toQString(const TagLib::String &s)
{
    return QString::fromStdString(s.to8Bit(true));
}

QByteArray toBytes(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

Id3Frame convert(TagLib::ID3v2::Frame *frame)
{
    Id3Frame out;
    out.id = toBytes(frame->frameID());
    if (auto *pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame)) {
        QVariantMap m;
        m.insert(QStringLiteral("data"), toBytes(pic->picture()));
        m.insert(QStringLiteral("MIME"), toQString(pic->mimeType()));
        m.insert(QStringLiteral("picturetype"), qint64(pic->type()));
        m.insert(QStringLiteral("description"), toQString(pic->description()));
        out.value = m;
    } else if (auto *comm = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame)) {
        out.value = toQString(comm->text());
        out.language = QString::fromLatin1(toBytes(comm->language()));
    } else if (auto *lyr = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame)) {
        out.value = toQString(lyr->text());
        out.language = QString::fromLatin1(toBytes(lyr->language()));
    } else if (auto *user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame)) {
        const TagLib::StringList fields = user->fieldList();
        out.value = fields.size() > 1 ? toQString(fields[1]) : QString();
    } else if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
        out.value = toQString(text->fieldList().toString("/"));
    } else if (auto *url = dynamic_cast<TagLib::ID3v2::UrlLinkFrame *>(frame)) {
        out.value = toQString(url->url());
    } else {
        const TagLib::ByteVector rendered = frame->render();
        out.value = rendered.size() > 10 ? toBytes(rendered.mid(10)) : QByteArray();
    }
    return out;
}

} // namespace

std::optional<QList<Id3Frame>> readId3Frames(const QByteArray &tag)
{
    if (!tag.startsWith("ID3") || tag.size() < 10)
        return std::nullopt;
    try {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(tag.constData(), uint(tag.size())));
        RawIdFrameFactory factory;
        TagLib::MPEG::File file(&stream, &factory, false);
        TagLib::ID3v2::Tag *id3 = file.ID3v2Tag(false);
        if (!id3)
            return std::nullopt;
        QList<Id3Frame> frames;
        for (TagLib::ID3v2::Frame *frame : id3->frameList())
            frames.append(convert(frame));
        return frames;
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray leadingId3Tag(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return {};
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(head[i]) & 0x80)
            return {};
        size = (size << 7) | quint8(head[i]);
    }
    if (quint8(head[5]) & 0x10)
        size += 10; // footer
    if (size > MaxTagSize)
        return {};
    return head + file.read(size);
}

} // namespace audioinfo
