/*
 * Reads the chunk table of a RIFF or IFF file and builds a new file from a list of pieces, each
 * either a byte range of the source or bytes in memory. scan() walks the headers into a ChunkFile,
 * and writeCopy() reuses its byte order, magic and form type for the output. Chunk references hold
 * only offsets, so the source file handed to readBody() and writeCopy() must be the one that was
 * scanned, still open and unchanged.
 */
#include "media/writers/ContainerChunks.h"

#include "platform/files/AtomicFile.h"

#include <QtEndian>

namespace mediawriters::chunks {

namespace {

quint32 sizeFrom(const char *p, Order order)
{
    return order == Order::Little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

QByteArray sizeBytes(quint32 size, Order order)
{
    QByteArray out(4, '\0');
    if (order == Order::Little)
        qToLittleEndian(size, out.data());
    else
        qToBigEndian(size, out.data());
    return out;
}

// Bytes the piece takes in the output: the 8-byte header, the body, and a pad byte after an odd
// body. A 5-byte body takes 8 + 5 + 1 = 14.
qint64 pieceSize(const Piece &piece)
{
    const qint64 body = piece.fromSource ? piece.fromSource->size : piece.body.size();
    return 8 + body + (body & 1);
}

} // namespace

std::optional<ChunkFile> scan(QFile &file, const QByteArray &magic, Order order, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<ChunkFile> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const qint64 fileSize = file.size();
    if (!file.seek(0))
        return fail(QStringLiteral("the file cannot be read"));
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith(magic))
        return fail(QStringLiteral("not a %1 file").arg(QString::fromLatin1(magic)));
    ChunkFile out;
    out.order = order;
    out.magic = magic;
    out.formType = head.mid(8, 4);
    // The outer size is often wrong in files from careless writers; the chunks themselves decide.
    qint64 pos = 12;
    // Fewer than 8 bytes cannot hold a header, so a short tail ends the walk without an error.
    while (pos + 8 <= fileSize) {
        if (!file.seek(pos))
            return fail(QStringLiteral("the file cannot be read"));
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return fail(QStringLiteral("the file cannot be read"));
        ChunkRef chunk{header.left(4), pos + 8, sizeFrom(header.constData() + 4, order)};
        // A WAVE written as a stream leaves its data size 0; its readers take the data to the end
        // of the file, and so does the copy (with the size it then has).
        if (chunk.id == "data" && chunk.size == 0 && order == Order::Little && fileSize - chunk.bodyOffset > 0
            && fileSize - chunk.bodyOffset <= 0xFFFFFFF0LL) {
            // The bound just checked keeps this cast from wrapping. The data now reaches the end
            // of the file, so no chunk can follow it.
            chunk.size = quint32(fileSize - chunk.bodyOffset);
            out.chunks.append(chunk);
            break;
        }
        // The offset is 64-bit, so adding a size near 4 GiB cannot wrap around and slip past this
        // test.
        if (chunk.bodyOffset + chunk.size > fileSize)
            return fail(QStringLiteral("its \"%1\" chunk runs past the end of the file (the file is truncated)")
                            .arg(QString::fromLatin1(chunk.id)));
        out.chunks.append(chunk);
        // The pad byte is not counted in the size: a 5-byte body at offset 20 puts the next header
        // at 26.
        pos = chunk.bodyOffset + chunk.size + (chunk.size & 1);
    }
    return out;
}

QByteArray readBody(QFile &file, const ChunkRef &chunk, qint64 limit)
{
    // A chunk over the limit and a failed seek both give an empty array, just as an empty chunk
    // does.
    if (chunk.size > limit || !file.seek(chunk.bodyOffset))
        return {};
    return file.read(chunk.size);
}

QString writeCopy(QFile &source, const QString &sourcePath, const ChunkFile &layout, const QList<Piece> &pieces, const QString &output)
{
    // The outer size counts the 4-byte form type and the pieces, but not the magic or the size
    // field itself.
    qint64 total = 4;
    for (const Piece &piece : pieces)
        total += pieceSize(piece);
    // This bound also covers the casts to quint32 below, since no single body can be larger than
    // the total.
    if (total > 0xFFFFFFFFLL)
        return QStringLiteral("the copy would be too large for its container");

    files::WriteOptions options;
    options.sourcePath = sourcePath;
    options.allowWritingOntoSource = true; // the caller chose the output, its own folder included
    files::AtomicFile out(output, options);
    if (const files::FileResult opened = out.open(); !opened.written())
        return opened.error;
    bool ok = out.write(layout.magic + sizeBytes(quint32(total), layout.order) + layout.formType);
    for (const Piece &piece : pieces) {
        if (!ok)
            break;
        const qint64 bodySize = piece.fromSource ? piece.fromSource->size : piece.body.size();
        ok = out.write(piece.id + sizeBytes(quint32(bodySize), layout.order));
        if (piece.fromSource) {
            ok = ok && source.seek(piece.fromSource->bodyOffset);
            qint64 left = bodySize;
            while (ok && left > 0) {
                // Blocks of at most 1 MiB keep a long audio body out of memory. An empty read
                // while bytes are still due means the source failed or ended early, and stops the
                // copy.
                const QByteArray block = source.read(qMin<qint64>(left, 1 << 20));
                ok = !block.isEmpty() && out.write(block);
                left -= block.size();
            }
        } else {
            ok = ok && out.write(piece.body);
        }
        if (ok && (bodySize & 1))
            ok = out.write(QByteArray(1, '\0'));
    }
    if (!ok) {
        out.abort();
        return QStringLiteral("cannot write %1").arg(output);
    }
    const files::FileResult committed = out.commit();
    return committed.written() ? QString() : committed.error;
}

} // namespace mediawriters::chunks
