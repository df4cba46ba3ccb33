/*
 * Rewrites the comments of an Ogg file, either with changed fields and artwork or with the tags
 * removed. Both public functions pass rewriteOgg() a callback that edits the comment; rewriteOgg()
 * loads the source, opens it through TagLib in memory, runs the callback, saves and writes the
 * result. The output is written last, so a failed read, parse or save leaves it untouched.
 */
#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/OggFiles.h"
#include "platform/audioinfo/XiphComments.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <taglib/flacpicture.h>
#include <taglib/oggfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/xiphcomment.h>

#include <exception>
#include <functional>

namespace audioinfo {

namespace {

// Keeps the size within the 32-bit uint cast below. It also bounds memory, since the source bytes,
// the stream and the result each hold a whole copy.
constexpr qint64 MaxOggSize = 2LL * 1024 * 1024 * 1024;

// The source's bytes with the comment changed by edit, written whole to output.
files::FileResult rewriteOgg(const QString &source, const QString &output,
                             const std::function<void(TagLib::Ogg::XiphComment &)> &edit)
{
    QFile in;
    const files::Result<void> opened = files::openRegularFile(in, source);
    if (!opened || in.size() > MaxOggSize)
        return files::FileResult::failure(opened ? QStringLiteral("cannot read %1").arg(source)
                                                 : QStringLiteral("cannot read %1: %2").arg(source, opened.error()));
    const QByteArray bytes = in.readAll();
    in.close();
    QByteArray written;
    try {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
        // The stream is declared before the file that works on it, so it is destroyed after it; in
        // the other order the file would outlive its stream.
        const std::unique_ptr<TagLib::Ogg::File> file = ogg::open(&stream);
        // Null stands for three cases: no known codec, a file TagLib finds invalid, or no comment
        // to edit.
        TagLib::Ogg::XiphComment *comment = file && file->isValid() ? ogg::commentOf(*file) : nullptr;
        if (!comment)
            return files::FileResult::failure(QStringLiteral("not an Ogg Vorbis, Opus, Speex or FLAC file"));
        edit(*comment);
        if (!file->save())
            return files::FileResult::failure(QStringLiteral("the Ogg comments could not be written"));
        const TagLib::ByteVector *data = stream.data();
        written = QByteArray(data->data(), qsizetype(data->size()));
    } catch (const std::exception &e) {
        return files::FileResult::failure(QStringLiteral("the Ogg comments could not be written: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return files::FileResult::failure(QStringLiteral("the Ogg comments could not be written"));
    }
    files::WriteOptions options;
    options.sourcePath = source;
    options.allowWritingOntoSource = true; // the caller chose the output, its own folder included
    return files::AtomicFile::writeWhole(output, written, options);
}

} // namespace

files::FileResult writeOggInfo(const QString &source, const QString &output, const InfoDictionary &changes,
                               const std::optional<QByteArray> &artwork)
{
    return rewriteOgg(source, output, [&](TagLib::Ogg::XiphComment &comment) {
        xiph::applyChanges(comment, changes);
        // Missing or empty artwork leaves the present pictures alone; otherwise a single front
        // cover replaces them.
        if (artwork && !artwork->isEmpty()) {
            comment.removeAllPictures();
            comment.addPicture(xiph::frontCover(*artwork));
        }
    });
}

files::FileResult writeOggWithoutTags(const QString &source, const QString &output)
{
    // The vendor string stays: it belongs to the stream's header, not to the tags.
    return rewriteOgg(source, output, [](TagLib::Ogg::XiphComment &comment) {
        // TagLib holds fields and pictures apart in the comment, so each needs its own call.
        comment.removeAllFields();
        comment.removeAllPictures();
    });
}

} // namespace audioinfo
