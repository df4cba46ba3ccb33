/*
 * Writes a copy of a FLAC file without its tags and pictures. The source is read whole into
 * memory, TagLib edits a copy of it through a stream, and the resulting bytes go to the output in
 * one call at the end. A failure at an earlier step returns before the output is touched.
 */
#include "platform/audioinfo/AudioInfo.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/xiphcomment.h>

#include <exception>

namespace audioinfo {

namespace {
// 2 GiB is 2147483648, which still fits the 32-bit uint that the size is cast to below.
constexpr qint64 MaxFlacSize = 2LL * 1024 * 1024 * 1024;
}

files::FileResult writeFlacWithoutTags(const QString &source, const QString &output)
{
    QFile in;
    if (const files::Result<void> opened = files::openRegularFile(in, source); !opened)
        return files::FileResult::failure(QStringLiteral("the file cannot be read: %1").arg(opened.error()));
    if (in.size() > MaxFlacSize)
        return files::FileResult::failure(QStringLiteral("the file cannot be read"));
    const QByteArray bytes = in.readAll();
    QByteArray stripped;
    try {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid())
            return files::FileResult::failure(QStringLiteral("not a FLAC file"));
        // Pictures sit in FLAC metadata blocks of their own, so they are removed apart from the
        // tags.
        file.removePictures();
        file.strip(TagLib::FLAC::File::AllTags);
        // An empty comment block keeps the vendor string only.
        if (TagLib::Ogg::XiphComment *comment = file.xiphComment(false))
            comment->removeAllFields();
        if (!file.save())
            return files::FileResult::failure(QStringLiteral("the FLAC file could not be rewritten"));
        // save() changed the stream's own buffer and not the bytes read above, so the result has
        // to be fetched from the stream.
        const TagLib::ByteVector *data = stream.data();
        stripped = QByteArray(data->data(), qsizetype(data->size()));
    } catch (const std::exception &e) {
        return files::FileResult::failure(QStringLiteral("the FLAC file could not be rewritten: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return files::FileResult::failure(QStringLiteral("the FLAC file could not be rewritten"));
    }
    files::WriteOptions options;
    options.sourcePath = source;
    options.allowWritingOntoSource = true; // the caller chose the output, its own folder included
    return files::AtomicFile::writeWhole(output, stripped, options);
}

} // namespace audioinfo
