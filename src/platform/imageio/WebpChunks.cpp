/*
 * Splits a WebP into a flat list of chunks and rebuilds the file from that list once its metadata
 * chunks have been changed. Every call parses the bytes it is given afresh, so no state is shared
 * between calls. The writer depends on its order of steps: the metadata chunks are set, a VP8X
 * chunk is put in front when one is needed, its flags are computed from the chunks then present,
 * and the sizes are written last.
 */
#include "platform/imageio/WebpChunks.h"

#include <QList>

namespace imageio::internal {

namespace {

// The length is given because the text ends in two zero bytes, which a plain C string would lose.
const QByteArray kExifPrefix("Exif\0\0", 6);

struct Chunk
{
    QByteArray fourcc;
    QByteArray data;
};

// The caller makes sure that four bytes exist at this position. Each byte passes through uchar, as
// a negative char would spread its sign over the higher bits.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return uchar(b[at]) | (quint32(uchar(b[at + 1])) << 8) | (quint32(uchar(b[at + 2])) << 16)
           | (quint32(uchar(b[at + 3])) << 24);
}

// Lowest byte first, and bits beyond the given count are dropped: putLe(799, 3) gives 1f 03 00.
QByteArray putLe(quint32 v, int bytes)
{
    QByteArray o(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        o[i] = char(v >> (8 * i));
    return o;
}

std::optional<QList<Chunk>> chunksOf(const QByteArray &webp)
{
    if (webp.size() < 20 || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP")
        return std::nullopt;
    // The RIFF size does not count the eight bytes up to its own end. It is capped by the real
    // length, and bytes after the RIFF are not parsed, so a rewrite drops them.
    const qint64 riffEnd = qMin<qint64>(qint64(le32(webp, 4)) + 8, webp.size());
    QList<Chunk> out;
    qsizetype at = 12;
    while (at + 8 <= riffEnd) {
        const quint32 size = le32(webp, at + 4);
        // The loop condition keeps the subtracted room from going below zero, so the cast holds.
        if (size > quint32(riffEnd - at - 8))
            return std::nullopt;
        out.append({webp.mid(at, 4), webp.mid(at + 8, qsizetype(size))});
        // A chunk of odd size is followed by a pad byte that its size leaves out: size 5 advances
        // by 14.
        at += 8 + qsizetype(size) + (size & 1);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// The first match wins. The pointer goes into the list, so it must not be used after the list
// changes.
const Chunk *find(const QList<Chunk> &chunks, const char *fourcc)
{
    for (const Chunk &c : chunks)
        if (c.fourcc == fourcc)
            return &c;
    return nullptr;
}

// The VP8X chunk a simple file gets: its canvas size (and alpha) from the bitstream's header.
std::optional<Chunk> extendedHeaderFor(const Chunk &image)
{
    quint32 width = 0, height = 0;
    bool alpha = false;
    const QByteArray &d = image.data;
    if (image.fourcc == "VP8 " && d.size() >= 10 && uchar(d[3]) == 0x9d && uchar(d[4]) == 0x01 && uchar(d[5]) == 0x2a) {
        // The upper two bits of each 16-bit field are a scaling hint, not part of the size.
        width = (uchar(d[6]) | (uint(uchar(d[7])) << 8)) & 0x3fff;
        height = (uchar(d[8]) | (uint(uchar(d[9])) << 8)) & 0x3fff;
    } else if (image.fourcc == "VP8L" && d.size() >= 5 && uchar(d[0]) == 0x2f) {
        // After the signature byte come 14 bits of width minus one, 14 bits of height minus one
        // and the alpha bit.
        const quint32 bits = le32(d, 1);
        width = (bits & 0x3fff) + 1;
        height = ((bits >> 14) & 0x3fff) + 1;
        alpha = (bits >> 28) & 1;
    }
    if (width == 0 || height == 0)
        return std::nullopt;
    QByteArray data(1, char(alpha ? 0x10 : 0));
    // Three reserved bytes, then both sizes less one in 24 bits: 800 × 600 is stored as 799 and
    // 599.
    data += QByteArray(3, '\0') + putLe(width - 1, 3) + putLe(height - 1, 3);
    return Chunk{"VP8X", data};
}

// Replaces (in place), removes or adds the chunk; an added one goes before the first of before.
void setChunk(QList<Chunk> &chunks, const char *fourcc, const std::optional<QByteArray> &data, const char *before)
{
    if (!data)
        return;
    bool placed = false;
    for (auto it = chunks.begin(); it != chunks.end();) {
        if (it->fourcc != fourcc) {
            ++it;
        } else if (!data->isEmpty() && !placed) {
            // Only the first chunk of this type takes the new data; later duplicates are erased
            // below.
            it->data = *data;
            placed = true;
            ++it;
        } else {
            it = chunks.erase(it);
        }
    }
    if (placed || data->isEmpty())
        return;
    // The end of the list is the place when before is null or no such chunk exists.
    qsizetype at = chunks.size();
    for (qsizetype i = 0; before && i < chunks.size(); ++i) {
        if (chunks.at(i).fourcc == before) {
            at = i;
            break;
        }
    }
    chunks.insert(at, Chunk{fourcc, *data});
}

} // namespace

std::optional<QByteArray> webpExifChunk(const QByteArray &webp)
{
    const auto chunks = chunksOf(webp);
    const Chunk *c = chunks ? find(*chunks, "EXIF") : nullptr;
    if (!c)
        return std::nullopt;
    return c->data.startsWith(kExifPrefix) ? c->data.mid(6) : c->data;
}

std::optional<QByteArray> webpXmpChunk(const QByteArray &webp)
{
    const auto chunks = chunksOf(webp);
    const Chunk *c = chunks ? find(*chunks, "XMP ") : nullptr;
    return c ? std::optional<QByteArray>(c->data) : std::nullopt;
}

QByteArray webpWithMetadata(const QByteArray &webp, const std::optional<QByteArray> &exif,
                            const std::optional<QByteArray> &xmp)
{
    auto parsed = chunksOf(webp);
    if (!parsed)
        return {};
    QList<Chunk> chunks = *parsed;
    std::optional<QByteArray> exifData = exif;
    if (exif && !exif->isEmpty()) {
        const Chunk *old = find(chunks, "EXIF");
        if (old && old->data.startsWith(kExifPrefix))
            exifData = kExifPrefix + *exif; // as the file's writer laid it out
    }
    // EXIF is set first: it goes before an existing XMP chunk, or to the end, where a new XMP
    // chunk then follows it.
    setChunk(chunks, "EXIF", exifData, "XMP ");
    setChunk(chunks, "XMP ", xmp, nullptr);

    const bool hasExif = find(chunks, "EXIF"), hasXmp = find(chunks, "XMP ");
    if (chunks.first().fourcc != "VP8X" && (hasExif || hasXmp)) {
        const auto header = extendedHeaderFor(chunks.first());
        if (!header)
            return {};
        chunks.prepend(*header);
    }
    if (chunks.first().fourcc == "VP8X") {
        QByteArray &flags = chunks.first().data;
        if (flags.isEmpty())
            return {};
        // Only the EXIF and XMP bits are recomputed. Flags of 0x1c with just XMP left become 0x14,
        // which keeps the alpha bit 0x10.
        uchar f = uchar(flags[0]) & ~uchar(0x0c);
        f |= (hasExif ? 0x08 : 0) | (hasXmp ? 0x04 : 0);
        flags[0] = char(f);
    }

    QByteArray body("WEBP");
    for (const Chunk &c : chunks) {
        // The stored size leaves out the pad byte, while the RIFF size below counts it.
        body += c.fourcc + putLe(quint32(c.data.size()), 4) + c.data;
        if (c.data.size() & 1)
            body.append('\0');
    }
    return QByteArray("RIFF") + putLe(quint32(body.size()), 4) + body;
}

} // namespace imageio::internal
