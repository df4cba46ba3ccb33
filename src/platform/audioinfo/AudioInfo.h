#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "platform/files/FileResult.h"
#include "platform/files/Result.h"

#include <optional>

// The info dictionary (text key → text) and album artwork of an audio file, read from the
// file's own tags: RIFF INFO and ID3 chunks of WAV, text and ID3 chunks of AIFF, the CAF info
// chunk, the AU annotation, FLAC Vorbis comments and pictures, the ID3v2 tag of MP3.
namespace audioinfo {

using InfoDictionary = QMap<QString, QString>;

struct AudioFileInfo
{
    QString format; // "wav", "aiff", "caf", "au", "flac", "mp3", "ogg"
    // Absent when the file has no tags at all; empty when it has tags but none with a key.
    std::optional<InfoDictionary> info;
    QByteArray artwork; // image bytes, empty when none
    // Only what the format's own text chunks say (no embedded ID3): the audio-file items of the
    // media asset are made from this.
    InfoDictionary nativeInfo;
};

// None, with the reason, when the file cannot be opened or is no audio format read here.
files::Result<AudioFileInfo> readAudioFileInfo(const QString &path);

// Writes source to output (the two may be the same file) with the given keys set in its FLAC
// info dictionary (Vorbis comments; keys not given keep their values) and, when artwork is
// given, the picture replaced by it as the front cover. Written whole, then renamed into place.
files::FileResult writeFlacInfo(const QString &source, const QString &output, const InfoDictionary &changes,
                                const std::optional<QByteArray> &artwork);

// Writes a copy of the FLAC file at source to output without Vorbis comments (the vendor string
// stays) and without pictures; the audio frames are copied unchanged.
files::FileResult writeFlacWithoutTags(const QString &source, const QString &output);

// Ogg Vorbis, Opus, Speex and Ogg FLAC: the same as the two above, in the file's own comment
// packet (pictures as METADATA_BLOCK_PICTURE fields); the audio pages are copied unchanged.
files::FileResult writeOggInfo(const QString &source, const QString &output, const InfoDictionary &changes,
                               const std::optional<QByteArray> &artwork);
files::FileResult writeOggWithoutTags(const QString &source, const QString &output);

// The Vorbis comment field of an info-dictionary key ("track number" → "TRACKNUMBER").
QString vorbisFieldForKey(const QString &key);

} // namespace audioinfo
