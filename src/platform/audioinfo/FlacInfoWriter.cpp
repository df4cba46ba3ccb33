#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"
#include "platform/audioinfo/XiphComments.h"
#include "platform/files/AtomicFile.h"

#include <QBuffer>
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
        {
            // TagLib keeps one comment block; the fields of later ones go into it.
            QBuffer raw(const_cast<QByteArray *>(&bytes));
            raw.open(QIODevice::ReadOnly);
            xiph::addFields(*comment, xiph::laterFlacCommentFields(raw));
        }
        xiph::applyChanges(*comment, changes);
        if (artwork && !artwork->isEmpty()) {
            file.removePictures();
            file.addPicture(xiph::frontCover(*artwork));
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
