#pragma once

#include "platform/files/Result.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace mediaasset {

// What the file search index knows of a media file, measured by probing its container (no
// decoding of the media). A fact the file does not give stays empty.
struct StreamFacts
{
    std::optional<double> durationSeconds;
    std::optional<qint64> audioBitRate;    // bits per second
    std::optional<double> audioSampleRate; // Hz
    std::optional<int> audioChannelCount;
    std::optional<int> pixelWidth;         // first video stream
    std::optional<int> pixelHeight;
    int audioStreams = 0;
    int videoStreams = 0;                  // attached pictures (covers) not counted
    bool durationEstimated = false;        // the length came from the bit rate, not the streams
    QString kind;                          // MIME type comment ("MP3 audio"), empty when unknown
    QString album;                         // container tags, for the fallback reader
    std::optional<int> recordingYear;

    // The same facts under the attribute names (kMDItemDurationSeconds, …), only those present,
    // plus kMDItemDisplayName and kMDItemFSSize of the file.
    QVariantMap attributes(const QString &path) const;
};

// How far a probe goes: Header takes an MP4 or QuickTime header's facts as they stand when it
// gives them all (the usual case); Decode always has the streams' decoders confirm them.
enum class ProbeDepth { Header, Decode };

// None, with the reason (the media library's own text where it gave one), when the file cannot
// be opened or is no media container FFmpeg knows; the kind is then still available through kindOf.
files::Result<StreamFacts> probeStreamFacts(const QString &path, ProbeDepth depth = ProbeDepth::Header);

QString kindOf(const QString &path);

} // namespace mediaasset
