#include "platform/id3/Id3Writer.h"

#include "platform/id3/Utf16Repair.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>

#include <id3/field.h>
#include <id3/tag.h>

#include <cstdio>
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
            ID3_Frame frame(ID3FID_TITLE);
            frame.GetField(ID3FN_TEXTENC)->Set(uint32(ID3TE_UTF16));
            frame.GetField(ID3FN_TEXT)->SetEncoding(ID3TE_UTF16);
            const unicode_t probe[] = {0x0041, 0};
            frame.GetField(ID3FN_TEXT)->Set(probe);
            tag.AddFrame(frame);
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

// Checked before the file is touched, so a bad request leaves the file as it was.
Result checkFrames(const TagContent &content)
{
    for (const TextFrame &text : content.frames) {
        const bool plainText = text.id.startsWith(QLatin1Char('T')) && text.id != QLatin1String("TXXX");
        if (frameIdFor(text.id) == ID3FID_NOFRAME || !(plainText || isCommentLike(text.id)))
            return Result::failure(QStringLiteral("unsupported ID3 text frame \"%1\"").arg(text.id));
    }
    if (content.picture && content.picture->data.isEmpty())
        return Result::failure(QStringLiteral("the picture has no bytes"));
    return Result::success();
}

Result addTextFrame(ID3_Tag &tag, const TextFrame &text)
{
    const ID3_FrameID id = frameIdFor(text.id);
    const bool commentLike = isCommentLike(text.id);
    ID3_Frame frame;
    frame.SetID(id);
    ID3_Field *encoding = frame.GetField(ID3FN_TEXTENC);
    if (!encoding || !frame.GetField(ID3FN_TEXT))
        return Result::failure(QStringLiteral("ID3 frame \"%1\" has no text field").arg(text.id));
    encoding->Set(uint32(ID3TE_UTF16));
    if (commentLike) {
        if (ID3_Field *language = frame.GetField(ID3FN_LANGUAGE))
            language->Set("eng");
        setUtf16(frame, ID3FN_DESCRIPTION, QString());
    }
    setUtf16(frame, ID3FN_TEXT, text.text);
    tag.AddFrame(frame);
    return Result::success();
}

void addPicture(ID3_Tag &tag, const Picture &picture)
{
    ID3_Frame frame;
    frame.SetID(ID3FID_PICTURE);
    frame.GetField(ID3FN_TEXTENC)->Set(uint32(ID3TE_UTF16));
    frame.GetField(ID3FN_MIMETYPE)->Set(picture.mimeType.toLatin1().constData());
    frame.GetField(ID3FN_PICTURETYPE)->Set(uint32(picture.pictureType));
    setUtf16(frame, ID3FN_DESCRIPTION, QString());
    // The bytes go in directly: no temporary picture file.
    frame.GetField(ID3FN_DATA)->Set(reinterpret_cast<const uchar *>(picture.data.constData()),
                                    size_t(picture.data.size()));
    tag.AddFrame(frame);
}

// Rewrites the tag at the start of path with empty UTF-16 strings given their byte-order mark.
Result repairWrittenTag(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("cannot read back %1").arg(path));
    QByteArray bytes = in.readAll();
    in.close();
    if (internal::id3v2TagLength(bytes) == 0)
        return Result::failure(QStringLiteral("no ID3v2 tag was written to %1").arg(path));
    if (!internal::addMissingByteOrderMarks(bytes))
        return Result::success();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return Result::failure(QStringLiteral("cannot rewrite %1").arg(path));
    return Result::success();
}

Result retag(const QString &path, const TagContent &content)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return Result::failure(QStringLiteral("cannot open %1 for tagging").arg(path));
    if (Result r = checkFrames(content); !r.ok())
        return r;

    const QByteArray name = QFile::encodeName(path);
    ID3_Tag tag;
    tag.Link(name.constData(), ID3TT_ALL);
    tag.Strip(ID3TT_ALL);
    tag.Clear();
    for (const TextFrame &text : content.frames) {
        if (Result r = addTextFrame(tag, text); !r.ok())
            return r;
    }
    if (content.picture)
        addPicture(tag, *content.picture);
    tag.SetPadding(false);
    tag.SetUnsync(false);
    if (tag.NumFrames() == 0)
        return Result::success(); // stripped, and nothing to write
    if (!(tag.Update(ID3TT_ID3V2) & ID3TT_ID3V2))
        return Result::failure(QStringLiteral("id3lib could not write the tag of %1").arg(path));
    return repairWrittenTag(path);
}

} // namespace

TagContent emptyFrames(const QStringList &ids)
{
    TagContent content;
    for (const QString &id : ids)
        content.frames.append({id, QString()});
    return content;
}

Result writeTag(const QString &path, const TagContent &content)
{
    try {
        const std::lock_guard lock(libraryMutex());
        return retag(path, content);
    } catch (const std::exception &e) {
        return Result::failure(QStringLiteral("id3lib failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return Result::failure(QStringLiteral("id3lib failed"));
    }
}

Result writeTaggedCopy(const QString &source, const QString &output, const TagContent &content)
{
    // The rename below would put the copy in place of its source (or turn a link to it into a file).
    if (files::isSameFile(source, output))
        return Result::failure(QStringLiteral("the output %1 is the source itself").arg(output));
    const QFileInfo target(output);
    QTemporaryFile work(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!work.open())
        return Result::failure(QStringLiteral("cannot create a file in %1").arg(target.absolutePath()));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("cannot read %1").arg(source));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return Result::failure(QStringLiteral("cannot read %1").arg(source));
        if (work.write(chunk) != chunk.size())
            return Result::failure(QStringLiteral("cannot write %1").arg(work.fileName()));
    }
    if (!work.flush())
        return Result::failure(QStringLiteral("cannot write %1").arg(work.fileName()));
    work.close();

    if (Result r = writeTag(work.fileName(), content); !r.ok())
        return r;
    QFile::setPermissions(work.fileName(), in.permissions());
    // rename(2) replaces an existing output in one step; QFile::rename would refuse.
    const QByteArray from = QFile::encodeName(work.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return Result::failure(QStringLiteral("cannot move the tagged file to %1").arg(output));
    work.setAutoRemove(false);
    return Result::success();
}

} // namespace id3
