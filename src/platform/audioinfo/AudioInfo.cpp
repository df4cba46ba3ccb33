/*
 * Reads an audio file's tags into one dictionary with common keys, plus the artwork. The format is
 * sniffed from the first bytes. FLAC and Ogg files then go to TagLib, and the other formats go
 * through the chunk readers, whose ids are translated by a table or a chain of tests for each
 * format. For those, the format's own text is collected first and kept apart, then an embedded ID3
 * tag is added to a copy of it. Whether the dictionary is present at all tells a file with tags
 * from one without.
 */
#include "platform/audioinfo/AudioInfo.h"

#include "platform/audioinfo/AudioChunks.h"
#include "platform/audioinfo/Id3Frames.h"
#include "platform/audioinfo/InfoFill.h"
#include "platform/audioinfo/InfoKeys.h"
#include "platform/audioinfo/OggFiles.h"
#include "platform/audioinfo/XiphComments.h"
#include "platform/files/NativeNames.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QHash>

#include <exception>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/oggfile.h>
#include <taglib/xiphcomment.h>

namespace audioinfo {

namespace {

using chunks::Format;

using fill::leadingYear;
using fill::put;

// Frames missing from the table are ignored, because the lookup then gives an empty key. Pictures
// and the recording time are handled before the lookup, since they do not map to one text value.
void fromId3(const QList<Id3Frame> &frames, InfoDictionary &info, QByteArray &artwork)
{
    static const QHash<QByteArray, QString> table{
        {"TIT2", keys::Title},         {"TIT3", keys::SubTitle},   {"TPE1", keys::Artist},
        {"TALB", keys::Album},         {"TRCK", keys::TrackNumber}, {"TCOM", keys::Composer},
        {"TEXT", keys::Lyricist},      {"COMM", keys::Comments},   {"TCOP", keys::Copyright},
        {"TCON", keys::Genre},         {"TSSE", keys::EncodingApplication}, {"TYER", keys::Year},
        {"TRDA", keys::RecordedDate},  {"TBPM", keys::Tempo},      {"TKEY", keys::KeySignature},
        {"TSRC", keys::ISRC},
    };
    for (const Id3Frame &f : frames) {
        if (f.id == "APIC") {
            // The first picture with data wins; later ones are passed over, whatever kind they
            // are.
            if (artwork.isEmpty())
                artwork = f.value.toMap().value(QStringLiteral("data")).toByteArray();
            continue;
        }
        if (f.id == "TDRC") {
            put(info, keys::RecordedDate, f.value.toString());
            // One time stamp feeds two keys, and the year is set only if the text yields one.
            if (const QString y = leadingYear(f.value.toString()); !y.isEmpty())
                put(info, keys::Year, y);
            continue;
        }
        const QString key = table.value(f.id);
        if (!key.isEmpty())
            put(info, key, f.value.toString());
    }
}

// Two field ids lead to the track number, because writers differ in which they use. An id outside
// the table is dropped, except the creation date, which supplies both the date and the year.
void fromRiffInfo(const chunks::TextPairs &texts, InfoDictionary &info)
{
    static const QHash<QByteArray, QString> table{
        {"INAM", keys::Title},     {"IART", keys::Artist},    {"IPRD", keys::Album},
        {"IPRT", keys::TrackNumber}, {"ITRK", keys::TrackNumber}, {"ICMT", keys::Comments},
        {"ICOP", keys::Copyright}, {"IGNR", keys::Genre},     {"ISFT", keys::EncodingApplication},
    };
    for (const auto &[id, text] : texts) {
        if (id == "ICRD") {
            put(info, keys::RecordedDate, text);
            if (const QString y = leadingYear(text); !y.isEmpty())
                put(info, keys::Year, y);
        } else if (const QString key = table.value(id); !key.isEmpty()) {
            put(info, key, text);
        }
    }
}

// Annotations and comments may occur many times but share one key, so they are gathered in file
// order and stored once: "a" and "b" become two lines of a single value.
void fromAiffText(const chunks::TextPairs &texts, InfoDictionary &info)
{
    QStringList comments;
    for (const auto &[id, text] : texts) {
        if (id == "NAME")
            put(info, keys::Title, text);
        else if (id == "AUTH")
            put(info, keys::Artist, text);
        else if (id == "(c) ")
            put(info, keys::Copyright, text);
        else if (id == "ANNO" || id == "COMT")
            comments << text;
    }
    if (!comments.isEmpty())
        put(info, keys::Comments, comments.join(QLatin1Char('\n')));
}

// CAF info keys are the dictionary's own; other writers use their tag names.
void fromKeyValues(const chunks::TextPairs &texts, InfoDictionary &info)
{
    static const QHash<QString, QString> aliases{
        {"comment", keys::Comments}, {"track", keys::TrackNumber}, {"encoder", keys::EncodingApplication},
        {"date", keys::RecordedDate},
    };
    for (const auto &[k, text] : texts) {
        // AU annotations from some writers capitalise their keys ("Title=").
        const QString raw = QString::fromUtf8(k);
        // The ISRC key is written in capitals in the dictionary, so lowering it would store it
        // under another name. "Title" becomes "title", and "TRACK" becomes "track", which the
        // aliases then turn into the track number.
        const QString key = raw == keys::ISRC ? raw : raw.toLower();
        // A key without an alias is stored under its own name, so unlike the other tables this one
        // loses no unknown keys.
        put(info, aliases.value(key, key), text);
        if (key == QLatin1String("date"))
            if (const QString y = leadingYear(text); !y.isEmpty())
                put(info, keys::Year, y);
    }
}

// Exceptions end here and become failures, so callers need to look only at the result.
files::Result<AudioFileInfo> readFlac(const QString &path)
{
    try {
        // The second argument turns off reading of the audio properties, which are not used here.
        TagLib::FLAC::File file(files::nativePath(path).constData(), false);
        if (!file.isValid())
            return files::Failure{QStringLiteral("not a FLAC file")};
        AudioFileInfo out;
        out.format = QStringLiteral("flac");
        QFile raw;
        // A separate pass over the raw file collects the fields of further comment blocks. If the
        // file cannot be opened for it, the list is empty and the reading goes on with what TagLib
        // found.
        const auto later = files::openRegularFile(raw, path) ? xiph::laterFlacCommentFields(raw)
                                                         : QList<QPair<QString, QString>>{};
        // The argument asks TagLib to create a comment when there is none. That happens only if
        // there are fields to add; otherwise a file without comments would seem to have an empty
        // dictionary instead of none.
        TagLib::Ogg::XiphComment *comment = file.xiphComment(!later.isEmpty());
        if (comment) {
            xiph::addFields(*comment, later);
            InfoDictionary info;
            xiph::readInto(*comment, info);
            out.info = info;
            out.nativeInfo = info;
        }
        // FLAC pictures live in blocks of their own, so they are read even if there is no comment.
        out.artwork = xiph::artworkOf(file.pictureList());
        return out;
    } catch (const std::exception &e) {
        return files::Failure{QStringLiteral("FLAC file could not be read: %1").arg(QString::fromLocal8Bit(e.what()))};
    } catch (...) {
        return files::Failure{QStringLiteral("FLAC file could not be read")};
    }
}

files::Result<AudioFileInfo> readOgg(const QString &path)
{
    try {
        const std::unique_ptr<TagLib::Ogg::File> file = ogg::open(path);
        // The opener may return null, so the pointer is tested before the comment is fetched, and
        // again before the validity check.
        TagLib::Ogg::XiphComment *comment = file ? ogg::commentOf(*file) : nullptr;
        if (!file || !file->isValid())
            return files::Failure{QStringLiteral("not an Ogg Vorbis, Opus, Speex or FLAC file")};
        AudioFileInfo out;
        out.format = QStringLiteral("ogg");
        // An empty comment packet counts as no tags and leaves the dictionary absent. One holding
        // only a picture still makes the dictionary present.
        if (comment && (!comment->isEmpty() || !comment->pictureList().isEmpty())) {
            InfoDictionary info;
            xiph::readInto(*comment, info);
            out.info = info;
            out.nativeInfo = info;
            out.artwork = xiph::artworkOf(comment->pictureList());
        }
        return out;
    } catch (const std::exception &e) {
        return files::Failure{QStringLiteral("Ogg file could not be read: %1").arg(QString::fromLocal8Bit(e.what()))};
    } catch (...) {
        return files::Failure{QStringLiteral("Ogg file could not be read")};
    }
}

// An empty or unreadable tag changes nothing. A readable one makes the dictionary present even if
// none of its frames maps to a key. The values go into the working dictionary, which the caller
// moves into the result afterwards.
void addId3(const QByteArray &tag, AudioFileInfo &out, InfoDictionary &info)
{
    if (tag.isEmpty())
        return;
    if (const auto frames = readId3Frames(tag)) {
        fromId3(*frames, info, out.artwork);
        if (!out.info)
            out.info = InfoDictionary();
    }
}

} // namespace

// Fails if the file cannot be opened, has no known format or has an unreadable chunk layout. A
// readable file without tags is a success with the dictionary absent.
files::Result<AudioFileInfo> readAudioFileInfo(const QString &path)
{
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return files::Failure{QStringLiteral("cannot open %1: %2").arg(path, opened.error())};
    // Peeking leaves the read position at the start for the chunk readers.
    const Format format = chunks::sniff(file.peek(16), path);
    if (format == Format::Flac)
        return readFlac(path);
    if (format == Format::Ogg)
        return readOgg(path);

    AudioFileInfo out;
    InfoDictionary info;
    std::optional<chunks::ChunkTexts> texts;
    switch (format) {
    case Format::Wave:
        out.format = QStringLiteral("wav");
        texts = chunks::readWave(file);
        if (texts)
            fromRiffInfo(texts->texts, out.nativeInfo);
        break;
    case Format::Aiff:
        out.format = QStringLiteral("aiff");
        texts = chunks::readAiff(file);
        if (texts)
            fromAiffText(texts->texts, out.nativeInfo);
        break;
    case Format::Caf:
        out.format = QStringLiteral("caf");
        texts = chunks::readCaf(file);
        if (texts)
            fromKeyValues(texts->texts, out.nativeInfo);
        break;
    case Format::Au:
        out.format = QStringLiteral("au");
        texts = chunks::readAu(file);
        if (texts)
            fromKeyValues(texts->texts, out.nativeInfo);
        break;
    case Format::Mp3:
        out.format = QStringLiteral("mp3");
        // An MP3 has no text chunks, so its tag is wrapped in the same structure and takes the
        // common path below. Its native dictionary stays empty.
        texts = chunks::ChunkTexts{{}, leadingId3Tag(path)};
        break;
    default:
        return files::Failure{QStringLiteral("no audio format read here")};
    }
    if (!texts)
        return files::Failure{QStringLiteral("the file's chunks cannot be read")};
    // The copy must be made before the ID3 values are added, as the native dictionary may hold
    // only what the format's own chunks say.
    info = out.nativeInfo;
    // Set only as a sign that text was found, and filled below. A WAVE file whose single field is
    // not in the table ends with a present but empty dictionary; one with neither text nor an ID3
    // tag keeps it absent.
    if (!texts->texts.isEmpty())
        out.info = InfoDictionary();
    addId3(texts->id3, out, info);
    // The working dictionary is moved over last, when both sources have been added.
    if (out.info)
        out.info = info;
    return out;
}

} // namespace audioinfo
