/*
 * Reads the chunk table of RIFF, IFF and CAF audio files from a seekable device. scan() checks the
 * magic, then walks from header to header and records id, body offset and size without loading the
 * bodies. A caller passes one of those records to readBody() to fetch the bytes, and the body of a
 * RIFF LIST chunk can go on to infoFields(). No state is kept between calls, but scan() and
 * readBody() move the device's read position.
 */
#include "platform/audioinfo/ChunkLayout.h"

#include <QtEndian>

namespace audioinfo::chunks {

namespace {

qint64 sizeFrom(const char *p, const Form &form)
{
    // Eight-byte sizes are read as signed, so eight FF bytes give -1, which scan() tests for.
    // Four-byte sizes are read as unsigned: FF FF FF FF becomes 4294967295, not a negative length.
    if (form.sizeBytes == 8)
        return form.order == Order::Little ? qFromLittleEndian<qint64>(p) : qFromBigEndian<qint64>(p);
    return form.order == Order::Little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

} // namespace

ChunkFile scan(QIODevice &file, const Form &form)
{
    ChunkFile out;
    out.order = form.order;
    out.magic = form.magic;
    const auto stop = [&out](ChunkFile::Status status, const QString &why) {
        out.status = status;
        out.reason = why;
        return out;
    };
    const qint64 fileSize = file.size();
    if (!file.seek(0))
        return stop(ChunkFile::Status::Unreadable, QStringLiteral("the file cannot be read"));
    const QByteArray head = file.read(form.firstChunk);
    if (head.size() < form.firstChunk || !head.startsWith(form.magic))
        return stop(ChunkFile::Status::NotThisForm, QStringLiteral("not a %1 file").arg(QString::fromLatin1(form.magic)));
    if (form.firstChunk >= 12)
        out.formType = head.mid(8, 4);
    // The outer size is often wrong in files from careless writers; the chunks themselves decide.
    const int headerSize = 4 + form.sizeBytes;
    qint64 pos = form.firstChunk;
    while (pos + headerSize <= fileSize) {
        if (!file.seek(pos))
            return stop(ChunkFile::Status::Unreadable, QStringLiteral("the file cannot be read"));
        const QByteArray header = file.read(headerSize);
        if (header.size() < headerSize)
            return stop(ChunkFile::Status::Unreadable, QStringLiteral("the file cannot be read"));
        ChunkRef chunk{header.left(4), pos + headerSize, sizeFrom(header.constData() + 4, form)};
        const qint64 rest = fileSize - chunk.bodyOffset;
        const bool streamedWaveData = form.sizeBytes == 4 && form.order == Order::Little && chunk.id == "data"
                                      && chunk.size == 0 && rest > 0 && rest <= 0xFFFFFFF0LL;
        if (streamedWaveData || (form.sizeBytes == 8 && chunk.size == -1)) {
            chunk.size = rest;
            out.chunks.append(chunk);
            break;
        }
        if (chunk.size < 0 || chunk.size > rest)
            return stop(ChunkFile::Status::Cut,
                        QStringLiteral("its \"%1\" chunk runs past the end of the file (the file is truncated)")
                            .arg(QString::fromLatin1(chunk.id)));
        out.chunks.append(chunk);
        // A body of 5 bytes at offset 20 puts the next header at 26 when the form pads, at 25 when
        // it does not. If the last odd body lacks its pad byte, pos lands one past the end and the
        // scan still ends as Whole.
        pos = chunk.bodyOffset + chunk.size + (form.padded ? (chunk.size & 1) : 0);
    }
    out.status = ChunkFile::Status::Whole;
    return out;
}

QByteArray readBody(QIODevice &file, const ChunkRef &chunk, qint64 limit)
{
    // The limit is tested before reading, so an oversized chunk costs no memory.
    if (chunk.size > limit || !file.seek(chunk.bodyOffset))
        return {};
    return file.read(chunk.size);
}

QList<QPair<QByteArray, QByteArray>> infoFields(const QByteArray &list)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    if (!list.startsWith("INFO"))
        return fields;
    qsizetype p = 4;
    while (p + 8 <= list.size()) {
        const QByteArray id = list.mid(p, 4);
        const qint64 len = qFromLittleEndian<quint32>(list.constData() + p + 4);
        // p + 8 lies within the list here, so the subtraction cannot go below zero.
        if (len > list.size() - p - 8)
            break;
        fields.append({id, list.mid(p + 8, len)});
        p += 8 + len + (len & 1);
    }
    return fields;
}

} // namespace audioinfo::chunks
