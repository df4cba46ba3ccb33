#include "platform/audioinfo/AudioInfo.h"
#include "platform/audioinfo/InfoKeys.h"
#include "platform/audioinfo/XiphComments.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/xiphcomment.h>

#include <exception>

namespace audioinfo {

namespace {

constexpr qint64 MaxFlacSize = 2LL * 1024 * 1024 * 1024;

// True when the FLAC stream marker opens the bytes, or follows a whole ID3v2 tag that some writers
// put in front. TagLib looks for the marker anywhere further on, so it takes a file with other
// bytes (or a broken ID3v2 header) in front, and its save keeps those bytes: a copy no reader takes.
bool startsAsFlac(const QByteArray &bytes)
{
    qsizetype at = 0;
    if (bytes.startsWith("ID3")) {
        if (bytes.size() < 10)
            return false;
        const auto b = [&bytes](int i) { return quint32(quint8(bytes[i])); };
        if ((b(6) | b(7) | b(8) | b(9)) & 0x80)
            return false;
        at = 10 + qsizetype(b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)) + ((b(5) & 0x10) ? 10 : 0);
    }
    return bytes.mid(at, 4) == "fLaC";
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

files::FileResult writeFlacInfo(const QString &source, const QString &output, const InfoDictionary &changes,
                                const std::optional<QByteArray> &artwork)
{
    QFile in;
    const files::Result<void> opened = files::openRegularFile(in, source);
    if (!opened || in.size() > MaxFlacSize) {
        return files::FileResult::failure(opened ? QStringLiteral("cannot read %1").arg(source)
                                                 : QStringLiteral("cannot read %1: %2").arg(source, opened.error()));
    }
    const QByteArray bytes = in.readAll();
    in.close();
    if (!startsAsFlac(bytes)) {
        return files::FileResult::failure(QStringLiteral("not a FLAC file"));
    }
    QByteArray written;
    try {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), uint(bytes.size())));
        TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!file.isValid()) {
            return files::FileResult::failure(QStringLiteral("not a FLAC file"));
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
            return files::FileResult::failure(QStringLiteral("FLAC tags could not be written"));
        }
        const TagLib::ByteVector *data = stream.data();
        written = QByteArray(data->data(), qsizetype(data->size()));
        if (!startsAsFlac(written)) {
            return files::FileResult::failure(QStringLiteral("FLAC tags could not be written"));
        }
    } catch (const std::exception &e) {
        return files::FileResult::failure(QStringLiteral("FLAC tags could not be written: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return files::FileResult::failure(QStringLiteral("FLAC tags could not be written"));
    }
    // The output replaces its source only when the caller chose that (its own folder).
    files::WriteOptions options;
    options.sourcePath = source;
    options.allowWritingOntoSource = true;
    return files::AtomicFile::writeWhole(output, written, options);
}

} // namespace audioinfo
