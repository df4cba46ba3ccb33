#pragma once

#include "platform/audioinfo/ChunkLayout.h"
#include "platform/files/FileResult.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

// Writing a copy of a RIFF (WAVE) or IFF (AIFF/AIFC) file with some chunks replaced, over the
// chunk layout the readers use. Chunk bodies stay on disk and are copied through.
namespace mediawriters::chunks {

using audioinfo::chunks::ChunkFile;
using audioinfo::chunks::ChunkRef;
using audioinfo::chunks::Order;
using audioinfo::chunks::readBody;
using audioinfo::chunks::scan;

// One chunk of the output: copied from the source, or new.
struct Piece
{
    QByteArray id;
    std::optional<ChunkRef> fromSource;
    QByteArray body; // new chunks
};

// Writes the copy whole to a temporary file in output's folder and renames it into place; on
// failure nothing is left and an existing output is untouched. The layout must be a whole one
// with 32-bit sizes (RIFF or IFF).
files::FileResult writeCopy(QIODevice &source, const QString &sourcePath, const ChunkFile &layout,
                            const QList<Piece> &pieces, const QString &output);

} // namespace mediawriters::chunks
