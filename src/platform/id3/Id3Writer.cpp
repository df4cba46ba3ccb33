#include "platform/id3/Id3Writer.h"

#include "platform/files/RegularFile.h"
#include "platform/id3/Mp3AudioRange.h"
#include "platform/id3/OwnTextFrames.h"
#include "platform/id3/Utf16Repair.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <id3/field.h>
#include <id3/tag.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

// id3lib 3.8.3 under valgrind: Link reports one read of an uninitialised value inside the
// library's header parser, even for files without a tag. It is the library's, harmless to us.

namespace id3 {

namespace {

// id3lib keeps global state and is not known to be thread-safe; media exports may call us from
// several threads at once.
std::mutex &libraryMutex()
{
    static std::mutex m;
    return m;
}

ID3_FrameID frameIdFor(const QString &id)
{
    static const QHash<QString, ID3_FrameID> table = [] {
        QHash<QString, ID3_FrameID> t;
        ID3_FrameInfo info;
        for (int i = ID3FID_NOFRAME + 1; i <= info.MaxFrameID(); ++i) {
            const auto frameId = static_cast<ID3_FrameID>(i);
            if (const char *name = info.LongName(frameId))
                t.insert(QString::fromLatin1(name), frameId);
        }
        return t;
    }();
    return table.value(id, ID3FID_NOFRAME);
}

// id3lib 3.8.3 writes a little-endian byte-order mark and then each UTF-16 unit high byte first,
// so every other reader garbles the text. Rendering one known character tells whether this build
// has that fault; when it has, we hand it byte-swapped units and the file comes out right.
bool libraryNeedsSwappedUnits()
{
    static const bool swapped = [] {
        // Through a real file: id3lib's render into memory overruns its buffer.
        QTemporaryFile file;
        if (!file.open())
            return true; // the measured behaviour of 3.8.3
        file.close();
        const QByteArray name = QFile::encodeName(file.fileName());
        {
            ID3_Tag tag;
            tag.Link(name.constData(), ID3TT_NONE);
            auto frame = std::make_unique<ID3_Frame>(ID3FID_TITLE);
            frame->GetField(ID3FN_TEXTENC)->Set(uint32(ID3TE_UTF16));
            frame->GetField(ID3FN_TEXT)->SetEncoding(ID3TE_UTF16);
            const unicode_t probe[] = {0x0041, 0};
            frame->GetField(ID3FN_TEXT)->Set(probe);
            if (tag.AttachFrame(frame.get()))
                frame.release();
            tag.SetPadding(false);
            tag.Update(ID3TT_ID3V2);
        }
        QFile written(file.fileName());
        if (!written.open(QIODevice::ReadOnly))
            return true;
        const QByteArray bytes = written.readAll();
        const qsizetype at = bytes.indexOf("TIT2");
        if (at < 0 || at + 15 > bytes.size())
            return true;
        const QByteArray text = bytes.mid(at + 11, 4); // after the frame header and encoding byte
        const bool littleMark = text.startsWith("\xFF\xFE");
        const bool highFirst = text[2] == 0 && text[3] == 'A';
        return littleMark == highFirst;
    }();
    return swapped;
}

std::vector<unicode_t> unitsFor(const QString &text)
{
    const bool swap = libraryNeedsSwappedUnits();
    std::vector<unicode_t> units;
    units.reserve(size_t(text.size()) + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            break; // id3lib ends a string at its first NUL
        units.push_back(swap ? unicode_t((u >> 8) | (u << 8)) : unicode_t(u));
    }
    units.push_back(0);
    return units;
}

void setUtf16(ID3_Frame &frame, ID3_FieldID field, const QString &text)
{
    ID3_Field *f = frame.GetField(field);
    if (!f)
        return;
    f->SetEncoding(ID3TE_UTF16);
    const std::vector<unicode_t> units = unitsFor(text);
    f->Set(units.data());
}

bool isCommentLike(const QString &id)
{
    return id == QLatin1String("COMM") || id == QLatin1String("USLT");
}

enum class Shape { Text, UserText, Comment, Url, UserUrl, Picture, Object, Owned, Popularity, Counter, Bytes, None };

// How id3lib's own definition of the frame lays out its fields.
Shape shapeOf(const QString &id)
{
    const ID3_FrameID frameId = frameIdFor(id);
    if (frameId == ID3FID_NOFRAME)
        return Shape::None;
    if (id == QLatin1String("TXXX"))
        return Shape::UserText;
    if (id == QLatin1String("IPLS"))
        return Shape::None; // a list of pairs: not built from one text
    if (id.startsWith(QLatin1Char('T')))
        return Shape::Text;
    if (isCommentLike(id))
        return Shape::Comment;
    if (id == QLatin1String("WXXX"))
        return Shape::UserUrl;
    if (id.startsWith(QLatin1Char('W')))
        return Shape::Url;
    if (id == QLatin1String("APIC"))
        return Shape::Picture;
    if (id == QLatin1String("GEOB"))
        return Shape::Object;
    if (id == QLatin1String("PRIV") || id == QLatin1String("UFID"))
        return Shape::Owned;
    if (id == QLatin1String("POPM"))
        return Shape::Popularity;
    if (id == QLatin1String("PCNT"))
        return Shape::Counter;
    ID3_FrameInfo info;
    if (info.NumFields(frameId) == 1 && info.FieldType(frameId, 0) == ID3FTY_BINARY)
        return Shape::Bytes;
    return Shape::None;
}

// A text frame id3lib does not know: written by our own layer.
bool isOwnTextFrame(const QString &id)
{
    return frameIdFor(id) == ID3FID_NOFRAME && internal::isTextFrameId(id);
}

// Checked before the file is touched, so a bad request leaves the file as it was.
files::FileResult checkFrames(const TagContent &content)
{
    for (const Frame &frame : content.frames) {
        if (shapeOf(frame.id) == Shape::None && !isOwnTextFrame(frame.id))
            return files::FileResult::failure(QStringLiteral("unsupported ID3 frame \"%1\"").arg(frame.id));
        if (frame.id == QLatin1String("APIC") && frame.data.isEmpty())
            return files::FileResult::failure(QStringLiteral("the picture has no bytes"));
    }
    if (content.picture && content.picture->data.isEmpty())
        return files::FileResult::failure(QStringLiteral("the picture has no bytes"));
    return files::FileResult::success();
}

void setLatin1(ID3_Frame &frame, ID3_FieldID field, const QString &text)
{
    if (ID3_Field *f = frame.GetField(field))
        f->Set(text.toLatin1().constData());
}

void setBytes(ID3_Frame &frame, ID3_FieldID field, const QByteArray &bytes)
{
    if (ID3_Field *f = frame.GetField(field))
        f->Set(reinterpret_cast<const uchar *>(bytes.constData()), size_t(bytes.size()));
}

void setNumber(ID3_Frame &frame, ID3_FieldID field, quint64 value)
{
    if (ID3_Field *f = frame.GetField(field))
        f->Set(uint32(qMin<quint64>(value, 0xFFFFFFFFu)));
}

void setEncoding(ID3_Frame &frame)
{
    if (ID3_Field *f = frame.GetField(ID3FN_TEXTENC))
        f->Set(uint32(ID3TE_UTF16));
}

// The tag takes the frame over as it is. The copying AddFrame would copy it through
// ID3_FrameImpl::operator=, which deletes a field iterator through a base class without a
// virtual destructor (AddressSanitizer: new-delete-type-mismatch on every write).
files::FileResult attach(ID3_Tag &tag, std::unique_ptr<ID3_Frame> frame)
{
    if (!tag.AttachFrame(frame.get()))
        return files::FileResult::failure(QStringLiteral("id3lib refused a frame"));
    frame.release();
    return files::FileResult::success();
}

files::FileResult addFrame(ID3_Tag &tag, const Frame &parts)
{
    auto owned = std::make_unique<ID3_Frame>();
    ID3_Frame &frame = *owned;
    frame.SetID(frameIdFor(parts.id));
    switch (shapeOf(parts.id)) {
    case Shape::Text:
        setEncoding(frame);
        setUtf16(frame, ID3FN_TEXT, parts.text);
        break;
    case Shape::UserText:
        setEncoding(frame);
        setUtf16(frame, ID3FN_DESCRIPTION, parts.description);
        setUtf16(frame, ID3FN_TEXT, parts.text);
        break;
    case Shape::Comment:
        setEncoding(frame);
        setLatin1(frame, ID3FN_LANGUAGE, QString::fromLatin1(parts.language.left(3)));
        setUtf16(frame, ID3FN_DESCRIPTION, parts.description);
        setUtf16(frame, ID3FN_TEXT, parts.text);
        break;
    case Shape::Url:
        setLatin1(frame, ID3FN_URL, parts.text);
        break;
    case Shape::UserUrl:
        setEncoding(frame);
        setUtf16(frame, ID3FN_DESCRIPTION, parts.description);
        setLatin1(frame, ID3FN_URL, parts.text);
        break;
    case Shape::Picture:
        setEncoding(frame);
        setLatin1(frame, ID3FN_MIMETYPE, parts.mimeType);
        setNumber(frame, ID3FN_PICTURETYPE, quint64(qBound(0, parts.number, 255)));
        setUtf16(frame, ID3FN_DESCRIPTION, parts.description);
        setBytes(frame, ID3FN_DATA, parts.data);
        break;
    case Shape::Object:
        setEncoding(frame);
        setLatin1(frame, ID3FN_MIMETYPE, parts.mimeType);
        setUtf16(frame, ID3FN_FILENAME, parts.fileName);
        setUtf16(frame, ID3FN_DESCRIPTION, parts.description);
        setBytes(frame, ID3FN_DATA, parts.data);
        break;
    case Shape::Owned:
        setLatin1(frame, ID3FN_OWNER, parts.description);
        setBytes(frame, ID3FN_DATA, parts.data);
        break;
    case Shape::Popularity:
        setLatin1(frame, ID3FN_EMAIL, parts.description);
        setNumber(frame, ID3FN_RATING, quint64(qBound(0, parts.number, 255)));
        setNumber(frame, ID3FN_COUNTER, parts.counter);
        break;
    case Shape::Counter:
        setNumber(frame, ID3FN_COUNTER, parts.counter);
        break;
    case Shape::Bytes:
        setBytes(frame, ID3FN_DATA, parts.data);
        break;
    case Shape::None:
        return files::FileResult::failure(QStringLiteral("unsupported ID3 frame \"%1\"").arg(parts.id));
    }
    return attach(tag, std::move(owned));
}

files::FileResult addPicture(ID3_Tag &tag, const Picture &picture)
{
    Frame parts;
    parts.id = QStringLiteral("APIC");
    parts.mimeType = picture.mimeType;
    parts.number = picture.pictureType;
    parts.data = picture.data; // the bytes go in directly: no temporary picture file
    return addFrame(tag, parts);
}

// Rewrites the tag in path, a private file that holds nothing but the tag, with empty UTF-16
// strings given their byte-order mark and the frames id3lib cannot write added.
files::FileResult repairWrittenTag(const QString &path, const QList<QByteArray> &ownFrames)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return files::FileResult::failure(QStringLiteral("cannot read back %1").arg(path));
    QByteArray bytes = file.readAll();
    file.close();
    if (internal::id3v2TagLength(bytes) == 0 && ownFrames.isEmpty())
        return files::FileResult::failure(QStringLiteral("no ID3v2 tag was written to %1").arg(path));
    const bool repaired = internal::addMissingByteOrderMarks(bytes);
    if (!internal::appendFrames(bytes, ownFrames))
        return files::FileResult::failure(QStringLiteral("id3lib wrote a tag of another form to %1").arg(path));
    if (!repaired && ownFrames.isEmpty())
        return files::FileResult::success();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        return files::FileResult::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return files::FileResult::success();
}

files::FileResult retag(const QString &path, const TagContent &content)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return files::FileResult::failure(QStringLiteral("cannot open %1 for tagging").arg(path));
    if (files::FileResult r = checkFrames(content); !r.ok())
        return r;

    // The file is empty (the tag is rendered alone, the audio joins it later), and id3lib is told
    // to look for no tag: it parses nothing.
    const QByteArray name = QFile::encodeName(path);
    ID3_Tag tag;
    tag.Link(name.constData(), ID3TT_NONE);
    QList<QByteArray> ownFrames;
    for (const Frame &frame : content.frames) {
        if (isOwnTextFrame(frame.id)) {
            ownFrames << internal::renderTextFrame(frame.id, frame.text);
            continue;
        }
        if (files::FileResult r = addFrame(tag, frame); !r.ok())
            return r;
    }
    if (content.picture) {
        if (files::FileResult r = addPicture(tag, *content.picture); !r.ok())
            return r;
    }
    tag.SetPadding(false);
    tag.SetUnsync(false);
    if (tag.NumFrames() == 0 && ownFrames.isEmpty())
        return files::FileResult::success(); // stripped, and nothing to write
    if (tag.NumFrames() > 0 && !(tag.Update(ID3TT_ID3V2) & ID3TT_ID3V2))
        return files::FileResult::failure(QStringLiteral("id3lib could not write the tag of %1").arg(path));
    return repairWrittenTag(path, ownFrames);
}

} // namespace

TagContent emptyFrames(const QStringList &ids)
{
    TagContent content;
    for (const QString &id : ids) {
        Frame frame;
        frame.id = id;
        content.frames.append(frame);
    }
    return content;
}

namespace {

files::FileResult retagLocked(const QString &path, const TagContent &content)
{
    try {
        const std::lock_guard lock(libraryMutex());
        return retag(path, content);
    } catch (const std::exception &e) {
        return files::FileResult::failure(QStringLiteral("id3lib failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return files::FileResult::failure(QStringLiteral("id3lib failed"));
    }
}

// Writes the audio of source, none of its tags, to work.
files::FileResult copyAudio(const QString &source, files::AtomicFile &work)
{
    QFile in;
    if (const files::Result<void> opened = files::openRegularFile(in, source); !opened)
        return files::FileResult::failure(QStringLiteral("cannot read %1: %2").arg(source, opened.error()));
    const files::Result<AudioRange> range = audioRange(in);
    if (!range)
        return files::FileResult::failure(range.error());
    // The audio is copied by the kernel where it can, never held in memory.
    if (!work.copyFrom(in.handle(), range->begin, range->size()) || !work.flush())
        return files::FileResult::failure(work.errorString());
    return files::FileResult::success();
}

// The audio of source with the new tag, renamed onto output at the end. The output replaces its
// source when the caller chose that (its own folder, or a retag in place).
files::FileResult writeRetagged(const QString &source, const QString &output, const TagContent &content)
{
    if (files::FileResult r = checkFrames(content); !r.ok())
        return r;
    files::WriteOptions options;
    options.sourcePath = source;
    options.allowWritingOntoSource = true;
    files::AtomicFile work(output, options);
    if (const files::FileResult opened = work.open(); !opened.written())
        return files::FileResult::failure(opened.error);
    // id3lib renders the tag into a file of its own, which then holds nothing else: the library
    // that would copy the whole audio through its buffers to put a tag in front of it never
    // sees the audio, which goes from the source to the output by range.
    QTemporaryFile tagFile;
    if (!tagFile.open())
        return files::FileResult::failure(QStringLiteral("cannot create a temporary file: %1").arg(tagFile.errorString()));
    tagFile.close();
    if (files::FileResult r = retagLocked(tagFile.fileName(), content); !r.ok())
        return r;
    QFile rendered(tagFile.fileName());
    if (!rendered.open(QIODevice::ReadOnly))
        return files::FileResult::failure(QStringLiteral("cannot read back the new tag"));
    const QByteArray tag = rendered.readAll();
    if (rendered.error() != QFileDevice::NoError || !work.write(tag))
        return files::FileResult::failure(QStringLiteral("cannot write %1: %2").arg(output, work.errorString()));
    if (files::FileResult r = copyAudio(source, work); !r.ok())
        return r;
    if (const files::FileResult committed = work.commit(); !committed.written())
        return files::FileResult::failure(committed.error);
    return files::FileResult::success();
}

} // namespace

files::FileResult writeTag(const QString &path, const TagContent &content)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return files::FileResult::failure(QStringLiteral("cannot open %1 for tagging").arg(path));
    return writeRetagged(path, path, content);
}

files::FileResult writeTaggedCopy(const QString &source, const QString &output, const TagContent &content)
{
    return writeRetagged(source, output, content);
}

bool canWriteFrame(const QString &id)
{
    return shapeOf(id) != Shape::None || isOwnTextFrame(id);
}

} // namespace id3
