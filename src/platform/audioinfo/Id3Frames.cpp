/*
 * Reads ID3 tags into plain Qt values. id3TagAt cuts the raw bytes of a tag out of a file; withTag
 * lets TagLib parse such bytes and hands the live tag to a callback, which must copy what it
 * needs. Two results are offered over the same parse: readId3Frames reduces a frame to one value,
 * while readId3FrameParts keeps description, language, texts and data apart. ID3v1 trailers are
 * decoded by hand and reported under ID3v2 frame ids, so callers can treat both alike.
 */
#include "platform/audioinfo/Id3Frames.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/generalencapsulatedobjectframe.h>
#include <taglib/popularimeterframe.h>
#include <taglib/privateframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

namespace audioinfo {

namespace {

// Limits the size field of a single tag, and in leadingId3Tags also the total of all tags read.
constexpr qint64 MaxTagSize = 64 * 1024 * 1024;

// Frame::Header is a protected type of Frame; a subclass may name it.
struct FrameHeaderName : TagLib::ID3v2::Frame
{
    using Type = TagLib::ID3v2::Frame::Header;
};
using FrameHeader = FrameHeaderName::Type;

// Frame::header() is protected too; a pointer to it taken through a subclass may be called on
// any frame.
struct FrameHeaderAccess : TagLib::ID3v2::Frame
{
    static FrameHeader *of(const TagLib::ID3v2::Frame *frame)
    {
        // header is declared in Frame, so the pointer has a Frame member type and applies to any
        // frame without a cast to this helper.
        constexpr auto header = &FrameHeaderAccess::header;
        return (frame->*header)();
    }
};

// Keeps ID3v2.3 frame ids as they are in the file; the platform reports TYER, TDAT and TRDA.
class RawIdFrameFactory : public TagLib::ID3v2::FrameFactory
{
protected:
    bool updateFrame(FrameHeader *header) const override
    {
        // The base class would rename some v2.3 ids, such as TYER to TDRC. Returning true without
        // calling it lets the frame be parsed under its own id. Other versions still need the
        // base, for instance to turn three-letter v2.2 ids into four letters.
        if (header->version() == 3)
            return true;
        return TagLib::ID3v2::FrameFactory::updateFrame(header);
    }
};

QString toQString(const TagLib::String &s)
{
    // true asks for UTF-8, which fromStdString expects; false would give Latin-1.
    return QString::fromStdString(s.to8Bit(true));
}

QByteArray toBytes(const TagLib::ByteVector &v)
{
    // A deep copy, so the result outlives the tag it came from.
    return QByteArray(v.data(), qsizetype(v.size()));
}

// Reduces a frame to one value: a map for pictures, a string for text and links, raw bytes for the
// rest. Derived frame classes must be tested before their bases, because dynamic_cast also
// succeeds for a base.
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
        // Field 0 of a user text frame is its description, so the value is field 1. With fewer
        // than two fields the value is an empty string.
        const TagLib::StringList fields = user->fieldList();
        out.value = fields.size() > 1 ? toQString(fields[1]) : QString();
    } else if (auto *text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame)) {
        // Several values become one string: "A" and "B" give "A/B".
        out.value = toQString(text->fieldList().toString("/"));
    } else if (auto *url = dynamic_cast<TagLib::ID3v2::UrlLinkFrame *>(frame)) {
        // User link frames derive from this class, so they arrive here too and lose their
        // description.
        out.value = toQString(url->url());
    } else {
        // A rendered frame starts with a 10-byte header, which is cut off to leave the body. A
        // result of 10 bytes or fewer has no body.
        const TagLib::ByteVector rendered = frame->render();
        out.value = rendered.size() > 10 ? toBytes(rendered.mid(10)) : QByteArray();
    }
    return out;
}

QStringList toQStrings(const TagLib::StringList &list)
{
    QStringList out;
    for (const TagLib::String &s : list)
        out << toQString(s);
    return out;
}

QByteArray bodyOf(TagLib::ID3v2::Frame *frame)
{
    const TagLib::ByteVector rendered = frame->render();
    return rendered.size() > 10 ? toBytes(rendered.mid(10)) : QByteArray();
}

// Keeps the parts that convert drops or joins. The same rule holds for the order of the tests:
// user text and user link frames come before the classes they derive from.
Id3FrameParts partsOf(TagLib::ID3v2::Frame *frame)
{
    namespace v2 = TagLib::ID3v2;
    Id3FrameParts out;
    out.id = toBytes(frame->frameID());
    if (auto *pic = dynamic_cast<v2::AttachedPictureFrame *>(frame)) {
        out.description = toQString(pic->description());
        out.mimeType = toQString(pic->mimeType());
        out.number = int(pic->type());
        out.data = toBytes(pic->picture());
    } else if (auto *comm = dynamic_cast<v2::CommentsFrame *>(frame)) {
        out.texts << toQString(comm->text());
        out.description = toQString(comm->description());
        out.language = toBytes(comm->language());
    } else if (auto *lyr = dynamic_cast<v2::UnsynchronizedLyricsFrame *>(frame)) {
        out.texts << toQString(lyr->text());
        out.description = toQString(lyr->description());
        out.language = toBytes(lyr->language());
    } else if (auto *user = dynamic_cast<v2::UserTextIdentificationFrame *>(frame)) {
        out.description = toQString(user->description());
        out.texts = toQStrings(user->fieldList());
        // removeFirst needs a non-empty list, and a damaged frame may have no fields.
        if (!out.texts.isEmpty())
            out.texts.removeFirst(); // the description
    } else if (auto *text = dynamic_cast<v2::TextIdentificationFrame *>(frame)) {
        out.texts = toQStrings(text->fieldList());
    } else if (auto *userUrl = dynamic_cast<v2::UserUrlLinkFrame *>(frame)) {
        out.description = toQString(userUrl->description());
        out.texts << toQString(userUrl->url());
    } else if (auto *url = dynamic_cast<v2::UrlLinkFrame *>(frame)) {
        out.texts << toQString(url->url());
    } else if (auto *object = dynamic_cast<v2::GeneralEncapsulatedObjectFrame *>(frame)) {
        out.description = toQString(object->description());
        out.mimeType = toQString(object->mimeType());
        out.fileName = toQString(object->fileName());
        out.data = toBytes(object->object());
    } else if (auto *priv = dynamic_cast<v2::PrivateFrame *>(frame)) {
        out.description = toQString(priv->owner());
        out.data = toBytes(priv->data());
    } else if (auto *ufid = dynamic_cast<v2::UniqueFileIdentifierFrame *>(frame)) {
        out.description = toQString(ufid->owner());
        out.data = toBytes(ufid->identifier());
    } else if (auto *popm = dynamic_cast<v2::PopularimeterFrame *>(frame)) {
        out.description = toQString(popm->email());
        out.number = popm->rating();
        out.counter = popm->counter();
    } else {
        out.data = bodyOf(frame);
        // The body of an encrypted frame is still returned, but marked so that callers do not
        // interpret it.
        out.undecodable = FrameHeaderAccess::of(frame)->encryption();
        // The play counter is a big-endian number of at least four bytes: 00 00 01 02 gives 258.
        // The quint8 cast stops bytes from 80 upwards being sign-extended.
        if (out.id == "PCNT" && out.data.size() >= 4) {
            for (char c : out.data)
                out.counter = (out.counter << 8) | quint8(c);
        }
    }
    return out;
}

// Parses a whole tag held in memory; calls use with the tag, or answers false.
template<typename Use>
bool withTag(const QByteArray &tag, Use use)
{
    if (!tag.startsWith("ID3") || tag.size() < 10)
        return false;
    try {
        // The tag alone is presented to TagLib as an MPEG file. There is no audio behind it, so
        // reading properties is turned off below.
        TagLib::ByteVectorStream stream(TagLib::ByteVector(tag.constData(), uint(tag.size())));
        // Declared before file, which keeps a pointer to it, so that it is destroyed later.
        RawIdFrameFactory factory;
        TagLib::MPEG::File file(&stream, &factory, false);
        TagLib::ID3v2::Tag *id3 = file.ID3v2Tag(false);
        if (!id3)
            return false;
        // The tag belongs to file and is gone when this function returns. An exception thrown
        // inside use is caught as well and turns into false.
        use(*id3);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::optional<QList<Id3FrameParts>> readId3FrameParts(const QByteArray &tag)
{
    QList<Id3FrameParts> frames;
    const bool read = withTag(tag, [&frames](TagLib::ID3v2::Tag &id3) {
        for (TagLib::ID3v2::Frame *frame : id3.frameList())
            frames.append(partsOf(frame));
    });
    // Frames gathered before a failure are dropped. An empty list, by contrast, means that the tag
    // was parsed and had no frames.
    if (!read)
        return std::nullopt;
    return frames;
}

std::optional<QList<Id3Frame>> readId3Frames(const QByteArray &tag)
{
    QList<Id3Frame> frames;
    const bool read = withTag(tag, [&frames](TagLib::ID3v2::Tag &id3) {
        for (TagLib::ID3v2::Frame *frame : id3.frameList())
            frames.append(convert(frame));
    });
    if (!read)
        return std::nullopt;
    return frames;
}

namespace {

// The tag starting at offset: header and body (and footer), or empty when none is there.
QByteArray id3TagAt(QFile &file, qint64 offset)
{
    if (!file.seek(offset))
        return {};
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return {};
    qint64 size = 0;
    // The size is stored with seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. A set top bit
    // is not allowed, so such a header is rejected.
    for (int i = 6; i < 10; ++i) {
        if (quint8(head[i]) & 0x80)
            return {};
        size = (size << 7) | quint8(head[i]);
    }
    // The stored size leaves out the 10-byte footer that this flag announces.
    if (quint8(head[5]) & 0x10)
        size += 10; // footer
    if (size > MaxTagSize)
        return {};
    const QByteArray body = file.read(size);
    // A short read means a cut-off tag, which counts as none.
    return body.size() == size ? head + body : QByteArray();
}

} // namespace

QList<Id3FrameParts> id3v1Frames(const QString &path)
{
    QList<Id3FrameParts> frames;
    QFile file;
    // The size test comes before the seek, which would otherwise get a negative position.
    if (!files::openRegularFile(file, path) || file.size() < 128 || !file.seek(file.size() - 128))
        return frames;
    const QByteArray tag = file.read(128);
    if (tag.size() != 128 || !tag.startsWith("TAG"))
        return frames;
    // Fields have a fixed width and are padded with NULs or spaces; both are removed.
    const auto text = [&tag](int at, int length) {
        QByteArray field = tag.mid(at, length);
        if (const qsizetype nul = field.indexOf('\0'); nul >= 0)
            field.truncate(nul);
        return QString::fromLatin1(field).trimmed();
    };
    // An empty field gives no frame, so an absent title cannot be mistaken for a cleared one.
    const auto add = [&frames](const char *id, const QString &value) {
        if (value.isEmpty())
            return;
        Id3FrameParts f;
        f.id = id;
        f.texts << value;
        // ID3v1 stores no language, but a comment frame has one, so a fixed code is used.
        if (f.id == "COMM")
            f.language = "eng";
        frames.append(f);
    };
    // The offsets follow the fixed layout: three texts of 30 bytes after "TAG", the year at 93,
    // the comment at 97 and the genre byte at 127.
    add("TIT2", text(3, 30));
    add("TPE1", text(33, 30));
    add("TALB", text(63, 30));
    add("TYER", text(93, 4));
    // ID3v1.1: a zero byte before the last comment byte makes that byte the track.
    const bool v11 = tag[125] == '\0' && tag[126] != '\0';
    add("COMM", text(97, v11 ? 28 : 30));
    if (v11)
        add("TRCK", QString::number(quint8(tag[126])));
    // 255 means that no genre was set. Other values are passed on as a number in text form, so 17
    // becomes "17".
    if (const int genre = quint8(tag[127]); genre != 255)
        add("TCON", QString::number(genre));
    return frames;
}

// Empty when the file cannot be opened or has no complete tag within the size limit at its very
// start.
QByteArray leadingId3Tag(const QString &path)
{
    QFile file;
    if (!files::openRegularFile(file, path))
        return {};
    return id3TagAt(file, 0);
}

// Collects tags that follow one another directly from the start of the file; the first gap or
// broken tag ends the list.
QList<QByteArray> leadingId3Tags(const QString &path)
{
    constexpr int MaxTags = 16;
    QList<QByteArray> tags;
    QFile file;
    if (!files::openRegularFile(file, path))
        return tags;
    qint64 offset = 0;
    qint64 total = 0;
    while (tags.size() < MaxTags) {
        const QByteArray tag = id3TagAt(file, offset);
        // The emptiness test comes first, so total grows only for a real tag. A tag that pushes
        // the sum over the limit is left out, while those before it are kept.
        if (tag.isEmpty() || (total += tag.size()) > MaxTagSize)
            break;
        tags.append(tag);
        // A tag found here has at least its 10 header bytes, so offset moves forward on every
        // round.
        offset += tag.size();
    }
    return tags;
}

} // namespace audioinfo
