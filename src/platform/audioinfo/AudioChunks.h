#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text-bearing chunks of chunked audio files, read with every size checked against the file.
namespace audioinfo::chunks {

enum class Format { Unknown, Wave, Aiff, Caf, Au, Flac, Mp3, Ogg };

Format sniff(const QByteArray &head, const QString &path);

using TextPairs = QList<QPair<QByteArray, QString>>;

struct ChunkTexts
{
    TextPairs texts;  // chunk or field id → text, in file order
    QByteArray id3;   // an embedded ID3v2 tag ("ID3 "/"id3 " chunk), empty when none
};

// RIFF WAVE: LIST/INFO fields (INAM, IART, …) and an id3 chunk.
std::optional<ChunkTexts> readWave(QIODevice &device);
// AIFF/AIFC: NAME, AUTH, "(c) ", ANNO, COMT and an ID3 chunk.
std::optional<ChunkTexts> readAiff(QIODevice &device);
// CAF: the info chunk's key/value pairs.
std::optional<ChunkTexts> readCaf(QIODevice &device);
// Sun AU: key=value lines of the annotation.
std::optional<ChunkTexts> readAu(QIODevice &device);

} // namespace audioinfo::chunks
