/*
 * Rebuilds a chunked file from a list of pieces, taking bodies either from the source on disk or
 * from memory. The total size is worked out first because it stands in the header, ahead of the
 * pieces; pieceSize() must therefore agree byte for byte with what the write loop puts out.
 */
#include "media/writers/ContainerChunks.h"

#include "platform/files/AtomicFile.h"

#include <QtEndian>

namespace mediawriters::chunks {

namespace {

QByteArray sizeBytes(quint32 size, Order order)
{
    QByteArray out(4, '\0');
    if (order == Order::Little)
        qToLittleEndian(size, out.data());
    else
        qToBigEndian(size, out.data());
    return out;
}

// Eight bytes of id and size, the body, and a pad byte after an odd body: 5 bytes take 8 + 5 + 1 =
// 14. This counts on a four-byte id.
qint64 pieceSize(const Piece &piece)
{
    const qint64 body = piece.fromSource ? piece.fromSource->size : piece.body.size();
    return 8 + body + (body & 1);
}

} // namespace

files::FileResult writeCopy(QIODevice &source, const QString &sourcePath, const ChunkFile &layout,
                            const QList<Piece> &pieces, const QString &output)
{
    if (!layout.whole())
        return files::FileResult::failure(layout.reason);
    // Starts with the form type; the magic and the size field itself are not counted. One 5-byte
    // body gives 4 + 14 = 18.
    qint64 total = 4;
    for (const Piece &piece : pieces)
        total += pieceSize(piece);
    // Checked before the output is opened, since the size field has 32 bits.
    if (total > 0xFFFFFFFFLL)
        return files::FileResult::failure(QStringLiteral("the copy would be too large for its container"));

    files::WriteOptions options;
    options.sourcePath = sourcePath;
    options.allowWritingOntoSource = true; // the caller chose the output, its own folder included
    files::AtomicFile out(output, options);
    if (const files::FileResult opened = out.open(); !opened.written())
        return opened;
    bool ok = out.write(layout.magic + sizeBytes(quint32(total), layout.order) + layout.formType);
    for (const Piece &piece : pieces) {
        if (!ok)
            break;
        const qint64 bodySize = piece.fromSource ? piece.fromSource->size : piece.body.size();
        // The size written is the unpadded one; the pad byte follows the body.
        ok = out.write(piece.id + sizeBytes(quint32(bodySize), layout.order));
        if (piece.fromSource) {
            ok = ok && source.seek(piece.fromSource->bodyOffset);
            qint64 left = bodySize;
            while (ok && left > 0) {
                // Blocks of at most 1 MiB keep memory use flat. An empty read means the source
                // ended before its layout said, and fails the copy.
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
        return files::FileResult::failure(QStringLiteral("cannot write %1").arg(output));
    }
    return out.commit();
}

} // namespace mediawriters::chunks
