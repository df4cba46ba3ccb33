#pragma once

#include "platform/files/Result.h"
#include "platform/mediaasset/MovieRewrite.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The in-memory half of the movie rewrite: the new moov box for an edit, from the old one's
// bytes alone. Every size and count comes from the file and is checked before it is used.
namespace mediaasset::mp4 {

// The chunk offsets of every track, one list per stco/co64 table in track order.
using ChunkOffsetTables = QList<QList<quint64>>;

struct MoovPlan
{
    QByteArray moov; // the new moov box, header included
    QStringList dropped;
    QStringList writtenIdentifiers; // items the new moov must read back
    ChunkOffsetTables newOffsets;
    QList<QPair<quint64, quint64>> samplePairs; // old and new offsets of a few chunks, to compare data
    bool offsetsMoved = false;
    bool offsetsWidened = false;
};

// moovBox: the whole moov box as it is in the file at moovOffset (a size of 0 runs to its end).
// None, with the reason, when the moov cannot be rewritten exactly.
files::Result<MoovPlan> planMoovRewrite(const QByteArray &moovBox, qint64 moovOffset, const MovieMetadataEdit &edit);

files::Result<ChunkOffsetTables> chunkOffsetsOf(const QByteArray &moovBox);

} // namespace mediaasset::mp4
