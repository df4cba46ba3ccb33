#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// The chunk layout of RIFF (WAVE, little-endian sizes) and IFF (AIFF/AIFC, big-endian sizes)
// files, for writing a copy with some chunks replaced. Chunk bodies stay on disk and are copied
// through; every size is checked against the file before it is used.
namespace mediawriters::chunks {

enum class Order { Little, Big };

struct ChunkRef
{
    QByteArray id;
    qint64 bodyOffset = 0;
    quint32 size = 0;
};

struct ChunkFile
{
    Order order = Order::Little;
    QByteArray magic;    // "RIFF" or "FORM"
    QByteArray formType; // "WAVE", "AIFF", "AIFC"
    QList<ChunkRef> chunks;
};

// None, with a reason, when the file is not of that kind or a chunk runs past its end.
std::optional<ChunkFile> scan(QFile &file, const QByteArray &magic, Order order, QString *error);

QByteArray readBody(QFile &file, const ChunkRef &chunk, qint64 limit);

// One chunk of the output: copied from the source, or new.
struct Piece
{
    QByteArray id;
    std::optional<ChunkRef> fromSource;
    QByteArray body; // new chunks
};

// Writes the copy whole to a temporary file in output's folder and renames it into place; on
// failure nothing is left and an existing output is untouched. Refuses to write onto source.
QString writeCopy(QFile &source, const QString &sourcePath, const ChunkFile &layout, const QList<Piece> &pieces, const QString &output);

} // namespace mediawriters::chunks
