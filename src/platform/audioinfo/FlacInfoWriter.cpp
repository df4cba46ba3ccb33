#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"
#include "platform/files/AtomicFile.h"

#include <QFile>
#include <QHash>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/xiphcomment.h>

namespace audioinfo {

namespace {

constexpr qint64 MaxFlacSize = 2LL * 1024 * 1024 * 1024;

TagLib::String toTag(const QString &s)
{
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

TagLib::String mimeOf(const QByteArray &image)
{
    if (image.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (image.startsWith("\x89PNG"))
        return "image/png";
    if (image.startsWith("II*") || image.startsWith("MM\0*"))
        return "image/tiff";
    if (image.startsWith("GIF8"))
        return "image/gif";
    if (image.startsWith("BM"))
        return "image/bmp";
    return "application/octet-stream";
}

} // namespace

QString vorbisFieldForKey(const QString &key)
{
    // The reverse of the reading table; "recorded date" takes DATE (the recording date in the
    // Vorbis field list), so "year" needs a field of its own.
    static const QHash<QString, QString> table{
        {keys::Title, "TITLE"},         {keys::SubTitle, "SUBTITLE"}, {keys::Artist, "ARTIST"},
        {keys::Album, "ALBUM"},         {keys::TrackNumber, "TRACKNUMBER"}, {keys::Composer, "COMPOSER"},
        {keys::Lyricist, "LYRICIST"},   {keys::Comments, "COMMENT"},  {keys::Copyright, "COPYRIGHT"},
        {keys::Genre, "GENRE"},         {keys::Year, "YEAR"},         {keys::RecordedDate, "DATE"},
        {keys::EncodingApplication, "ENCODER"}, {keys::ISRC, "ISRC"},
    };
    const QString field = table.value(key);
    if (!field.isEmpty())
        return field;
    QString generic = key.toUpper();
    generic.replace(QLatin1Char(' '), QLatin1Char('_'));
    generic.remove(QLatin1Char('='));
    return generic;
}

WriteResult writeFlacInfo(const QString &source, const QString &output, const InfoDictionary &changes,
                          const std::optional<QByteArray> &artwork)
{
    WriteResult result;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxFlacSize) {
        result.error = QStringLiteral("cannot read %1").arg(source);
        return result;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    QByteArray written;
    try {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid()) {
            result.error = QStringLiteral("not a FLAC file");
            return result;
        }
        TagLib::Ogg::XiphComment *comment = file.xiphComment(true);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const TagLib::String field = toTag(vorbisFieldForKey(it.key()));
            comment->addField(field, toTag(it.value()), true);
            // The reader prefers COMMENT, but a DESCRIPTION left behind would come back when
            // the comment is cleared.
            if (it.key() == keys::Comments)
                comment->removeFields("DESCRIPTION");
        }
        if (artwork && !artwork->isEmpty()) {
            file.removePictures();
            auto *picture = new TagLib::FLAC::Picture;
            picture->setType(TagLib::FLAC::Picture::FrontCover);
            picture->setMimeType(mimeOf(*artwork));
            picture->setData(TagLib::ByteVector(artwork->constData(), uint(artwork->size())));
            file.addPicture(picture);
        }
        if (!file.save()) {
            result.error = QStringLiteral("FLAC tags could not be written");
            return result;
        }
        const TagLib::ByteVector *data = stream.data();
        written = QByteArray(data->data(), qsizetype(data->size()));
    } catch (...) {
        result.error = QStringLiteral("FLAC tags could not be written");
        return result;
    }
    // The output replaces its source only when the caller chose that (its own folder).
    files::WriteOptions options;
    options.sourcePath = source;
    options.allowWritingOntoSource = true;
    if (const files::FileResult out = files::AtomicFile::writeWhole(output, written, options); !out.written()) {
        result.error = out.error;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace audioinfo
