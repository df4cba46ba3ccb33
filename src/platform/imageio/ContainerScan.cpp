/*
 * Reads and edits the framing of JPEG, PNG, TIFF, GIF and ISO base-media data without decoding
 * pixels. The JPEG functions rest on one segment walk that ends at the first scan header; the PNG
 * edits take a chunk list and then copy, drop or insert whole chunks. JPEG trailers are found
 * backwards from the end of the file through a read callback, the start of one becoming the end of
 * the next, and their names, common start and offset patches all derive from that list. Nothing
 * but constant tables is kept between calls.
 */
#include "platform/imageio/ContainerScan.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace imageio::internal {

namespace {

// Checks no bounds: the caller makes sure that at + 1 lies inside b. The cast to uchar matters
// where char is signed, as 0xFF would otherwise widen to -1 and spoil the upper bits. The other
// readers here work the same way.
uint be16(const QByteArray &b, qsizetype at)
{
    return (uint(uchar(b[at])) << 8) | uchar(b[at + 1]);
}

quint32 be32(const QByteArray &b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | uchar(b[at + 3]);
}

void putBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

struct Segment
{
    // The payload starts at offset + 4, past the marker and the two length bytes, and is length -
    // 4 bytes long.
    uchar marker;
    qsizetype offset; // of the 0xFF
    qsizetype length; // total, marker included
};

// Marker segments from SOI up to and including the first SOS (whose length covers only its header).
std::optional<QList<Segment>> jpegSegments(const QByteArray &b)
{
    // Four bytes are the start-of-image marker and one further marker; anything shorter has no
    // segment to read.
    if (b.size() < 4 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xD8)
        return std::nullopt;
    QList<Segment> segments;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (uchar(b[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(b[at + 1]);
        // Any number of 0xFF may precede a marker. Moving on by one byte makes the last of them
        // the segment's offset, so the fill bytes belong to no segment.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt; // no standalone markers before the first scan
        // The stored length counts its own two bytes but not the marker. A stored 16 therefore
        // means 18 bytes in all, and a value under 2 is impossible and would break the walk.
        const uint len = be16(b, at + 2);
        if (len < 2 || at + 2 + qsizetype(len) > b.size())
            return std::nullopt;
        segments.append({marker, at, qsizetype(len) + 2});
        at += qsizetype(len) + 2;
        // Entropy-coded data follow the scan header and carry no length, so the walk cannot go on
        // past it. Callers rely on the last segment of the list being this one.
        if (marker == 0xDA)
            return segments;
    }
    // The bytes ran out before a scan header, so the list would be incomplete and is not handed
    // out.
    return std::nullopt;
}

} // namespace

std::optional<JpegLayout> scanJpeg(const QByteArray &b)
{
    const auto segments = jpegSegments(b);
    if (!segments)
        return std::nullopt;
    JpegLayout layout;
    bool haveFrame = false;
    for (const Segment &s : *segments) {
        const qsizetype data = s.offset + 4;
        const qsizetype dataLength = s.length - 4;
        // The range C0 to CF holds the frame headers, except for C4 (Huffman tables), C8
        // (reserved) and CC (arithmetic conditioning).
        if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC) {
            // Precision takes one byte, height and width two each, and the component count is the
            // sixth, at data + 5.
            if (dataLength < 6)
                return std::nullopt;
            haveFrame = true;
            layout.precision = uchar(b[data]);
            layout.components = uchar(b[data + 5]);
            layout.progressive = s.marker == 0xC2 || s.marker == 0xC6 || s.marker == 0xCA || s.marker == 0xCE;
        } else if (s.marker == 0xE0 && dataLength >= 12 && b.mid(data, 5) == QByteArray("JFIF\0", 5)) {
            layout.hasJfif = true;
            layout.jfifMajor = uchar(b[data + 5]);
            layout.jfifMinor = uchar(b[data + 6]);
            layout.densityUnit = uchar(b[data + 7]);
            layout.xDensity = int(be16(b, data + 8));
            layout.yDensity = int(be16(b, data + 10));
        } else if (s.marker == 0xDA) {
            layout.scanStart = s.offset;
        }
    }
    if (!haveFrame || layout.scanStart < 0)
        return std::nullopt;
    // The image ends at the last EOI; restart markers and stuffed bytes never form FF D9.
    const qsizetype eoi = b.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // An end marker found before the end of the scan header belongs to something inside a segment,
    // such as an embedded thumbnail, and does not close this image. The same test catches the -1
    // of a search that found nothing.
    if (eoi < layout.scanStart + segments->last().length)
        return std::nullopt;
    layout.end = eoi + 2;
    return layout;
}

// Needs a complete JPEG, since scanJpeg supplies both ends; otherwise the result is empty.
QByteArray jpegScanData(const QByteArray &bytes)
{
    const auto layout = scanJpeg(bytes);
    if (!layout)
        return {};
    return bytes.mid(layout->scanStart, layout->end - layout->scanStart);
}

// Removes the first JFIF segment and leaves the other bytes as they are. Input without one, or
// whose segments cannot be walked, comes back unchanged, so a caller cannot tell the two cases
// apart from the result.
QByteArray jpegWithoutJfif(const QByteArray &b)
{
    const auto segments = jpegSegments(b);
    if (!segments)
        return b;
    for (const Segment &s : *segments) {
        if (s.marker == 0xE0 && s.length >= 9 && b.mid(s.offset + 4, 5) == QByteArray("JFIF\0", 5)) {
            QByteArray out = b;
            out.remove(s.offset, s.length);
            return out;
        }
    }
    return b;
}

QByteArray PngChunk::data() const
{
    // Reads through the pointer set by pngChunks, so the array given to that function must still
    // exist and be unaltered. The 8 skips the length and type fields.
    return file ? file->mid(offset + 8, dataLength) : QByteArray();
}

std::optional<QList<PngChunk>> pngChunks(const QByteArray &b)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!b.startsWith(signature))
        return std::nullopt;
    QList<PngChunk> chunks;
    qsizetype at = 8;
    // Twelve bytes is the smallest chunk: length, type and checksum around no data. An IHDR at 8
    // with 13 data bytes takes 25, so the next chunk starts at 33.
    while (at + 12 <= b.size()) {
        const quint32 length = be32(b, at);
        // PNG limits a chunk's length to 2^31 - 1. The checksum is not compared here, so a chunk
        // with a wrong one is still listed.
        if (length > 0x7fffffffu || at + 12 + qsizetype(length) > b.size())
            return std::nullopt;
        PngChunk chunk;
        chunk.type = b.mid(at + 4, 4);
        chunk.offset = at;
        chunk.dataLength = qsizetype(length);
        // Keeps the address of the caller's array, not a copy. Passing a temporary would leave the
        // returned chunks pointing at a destroyed object.
        chunk.file = &b;
        if (chunks.isEmpty() && chunk.type != "IHDR")
            return std::nullopt;
        chunks.append(chunk);
        at += 12 + qsizetype(length);
        // Bytes after IEND are not listed, so the functions that rebuild a PNG from this list drop
        // them.
        if (chunk.type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

// The CRC-32 that PNG prescribes, taken over the type and the data but not the length field. For
// the four bytes "IEND" alone it gives 0xAE426082.
quint32 pngCrc(const QByteArray &typeAndData)
{
    // Built once, on the first call; entry n is the remainder after the eight bits of n have been
    // shifted through, which lets the loop below take a whole byte at a time.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char ch : typeAndData)
        c = table[(c ^ uchar(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

QByteArray pngWithExifChunk(const QByteArray &png, const QByteArray &tiffExif)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return {};
    // Text chunks start with a keyword ended by a NUL, uncompressed even in zTXt and iTXt, so it
    // can be compared without unpacking the data. Case is ignored, so "EXIF" matches as well as
    // "exif".
    auto isLegacyExif = [](const PngChunk &c) {
        if (c.type != "tEXt" && c.type != "zTXt" && c.type != "iTXt")
            return false;
        const QByteArray data = c.data();
        const QByteArray keyword = data.left(data.indexOf('\0'));
        return keyword.compare("Raw profile type exif", Qt::CaseInsensitive) == 0
               || keyword.compare("Raw profile type APP1", Qt::CaseInsensitive) == 0;
    };
    QByteArray out = png.left(8);
    // With nothing to insert, the chunk counts as written from the start, which turns the loop
    // into a pure removal.
    bool written = tiffExif.isEmpty();
    for (const PngChunk &c : *chunks) {
        if (c.type == "eXIf" || isLegacyExif(c))
            continue;
        // Before the image data; in a file without any (an animation of no frames), before its end.
        if (!written && (c.type == "IDAT" || c.type == "IEND")) {
            // Type and data are joined because the checksum covers both, while the length written
            // next counts the data alone.
            const QByteArray body = QByteArray("eXIf") + tiffExif;
            putBe32(out, quint32(tiffExif.size()));
            out += body;
            putBe32(out, pngCrc(body));
            written = true;
        }
        // Copies length, type, data and checksum in one piece, so the old checksum stays valid.
        out += png.mid(c.offset, c.dataLength + 12);
    }
    // No place for it: nothing is written rather than a copy without the EXIF asked for.
    return written ? out : QByteArray();
}

QByteArray pngWithXmpChunk(const QByteArray &png, const QByteArray &packet)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return {};
    // The closing NUL is part of the comparison, so a longer keyword that merely begins with this
    // text is not taken for XMP.
    const QByteArray keyword("XML:com.adobe.xmp\0", 18);
    QByteArray chunk;
    if (!packet.isEmpty()) {
        // Uncompressed, with neither language nor translated keyword, as the XMP specification has it.
        const QByteArray body = QByteArray("iTXt") + keyword + QByteArray(4, '\0') + packet;
        // The type's 4 bytes are not counted. A packet of 100 bytes gives 18 + 4 + 100 = 122.
        putBe32(chunk, quint32(body.size() - 4));
        chunk += body;
        putBe32(chunk, pngCrc(body));
    }
    QByteArray out = png.left(8);
    bool written = chunk.isEmpty();
    for (const PngChunk &c : *chunks) {
        const bool xmp = c.type == "iTXt" && c.data().startsWith(keyword);
        // The first of the three to appear decides. An old packet behind the image data does not
        // hold the new one back: that goes in before the first IDAT, and the old one is dropped
        // when the loop reaches it.
        if ((xmp || c.type == "IDAT" || c.type == "IEND") && !written) {
            out += chunk; // where the old packet stood, else before the image data
            written = true;
        }
        if (!xmp)
            out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

namespace {

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | (quint32(uchar(b[at + 1])) << 8) | (quint32(uchar(b[at + 2])) << 16)
           | (quint32(uchar(b[at + 3])) << 24);
}

// Overwrites four bytes in place, unlike putBe32, which appends; b must already reach to at + 4.
void putU32(QByteArray &b, qsizetype at, quint32 v, bool big)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// The most directory entries a trailer is believed to have; more is a forged count.
constexpr quint32 MaxTrailerEntries = 1024;

// The AFCP trailer ending at end: a header ("AXS!" big-endian, "AXS*" little-endian; version, entry
// count, 4 reserved bytes), 12-byte entries (id, size, offset from the start of the file), the data,
// and a 12-byte footer (the signature, the header's offset, 4 reserved bytes).
struct Afcp
{
    qint64 start = 0;
    bool big = true;
    quint32 entries = 0;
};

std::optional<Afcp> afcpEndingAt(qint64 end, const QByteArray &tail, const ReadAt &read)
{
    const QByteArray footer = tail.right(12);
    if (!footer.startsWith("AXS") || (footer[3] != '!' && footer[3] != '*'))
        return std::nullopt;
    Afcp afcp;
    afcp.big = footer[3] == '!';
    afcp.start = afcp.big ? be32(footer, 4) : le32(footer, 4);
    // A header and a footer of 12 bytes each must fit between start and end, hence 24. Zero is
    // refused because a trailer cannot begin where the file does.
    if (afcp.start <= 0 || afcp.start > end - 24)
        return std::nullopt;
    const QByteArray header = read(afcp.start, 12);
    if (header.size() != 12 || header.left(4) != footer.left(4))
        return std::nullopt; // offsets that already point elsewhere: a trailer we cannot follow
    afcp.entries = afcp.big ? be16(header, 6) : (uint(uchar(header[6])) | (uint(uchar(header[7])) << 8));
    // The directory must end before the footer. Two entries need 12 + 24 bytes, plus 12 for the
    // footer, so at least 48 from start to end.
    if (afcp.entries > MaxTrailerEntries || afcp.start + 12 + 12 * qint64(afcp.entries) > end - 12)
        return std::nullopt;
    return afcp;
}

// Samsung's trailer ends in "SEFT" after its directory ("SEFH", version, count, then per entry two
// bytes, a type, and its data's offset back from "SEFH" and its length) and the directory's length;
// the data lie before the directory. A Qualcomm block may follow it ("QDIO", version, count, a start
// and end offset from the start of the file per entry, then its length and "QDIOBS").
std::optional<qint64> samsungStart(qint64 end, const QByteArray &tail, const ReadAt &read)
{
    // The caller has already matched "SEFT" in the last four bytes; the directory's length stands
    // in the four before it.
    const qint64 dirLength = le32(tail, tail.size() - 8);
    const qint64 dir = end - 8 - dirLength;
    if (dirLength < 12 || dir < 0)
        return std::nullopt;
    const QByteArray head = read(dir, 12);
    if (head.size() != 12 || !head.startsWith("SEFH"))
        return std::nullopt;
    const quint32 count = le32(head, 8);
    if (count > MaxTrailerEntries || 12 + 12 * qint64(count) > dirLength)
        return std::nullopt;
    const QByteArray entries = read(dir + 12, 12 * qint64(count));
    if (entries.size() != 12 * qsizetype(count))
        return std::nullopt;
    // The entries need not be in order, so the furthest one back sets the start. With the
    // directory at 5000 and offsets of 120 and 300, the trailer starts at 4700; with no entries it
    // starts at the directory itself.
    qint64 start = dir;
    for (quint32 i = 0; i < count; ++i)
        start = std::min(start, dir - qint64(le32(entries, 12 * i + 4)));
    if (start < 0)
        return std::nullopt;
    return start;
}

// Gives the start of the Qualcomm block alone. The Samsung data before it are found by the next
// step of the walk in jpegTrailers, which joins the two. The caller must have matched "QDIOBS"
// first.
std::optional<qint64> qualcommStart(qint64 end, const QByteArray &tail, const ReadAt &read)
{
    const qint64 length = le32(tail, tail.size() - 10);
    const qint64 start = end - 10 - length;
    if (length < 12 || start < 0 || read(start, 4) != "QDIO")
        return std::nullopt;
    return start;
}

// MIE ends its trailer with the group terminator "zmie" and an element holding the trailer's length
// (then two bytes of the element's format); the trailer starts with a "0MIE" element.
std::optional<qint64> mieStart(qint64 end, const QByteArray &tail, const ReadAt &read)
{
    static const QByteArray terminator("~\0\x04\0zmie~\0\0\x06", 12);
    if (tail.mid(tail.size() - 18, 12) != terminator)
        return std::nullopt;
    // Both byte orders are tried, and the "0MIE" element at the resulting start decides. The bytes
    // 00 00 02 00 read as 512 one way and as 131072 the other.
    for (const qint64 length : {qint64(be32(tail, tail.size() - 6)), qint64(le32(tail, tail.size() - 6))}) {
        if (length < 18 || length > end)
            continue;
        const QByteArray head = read(end - length, 8);
        if (head.size() == 8 && head[0] == '~' && head.mid(4, 4) == "0MIE")
            return end - length;
    }
    return std::nullopt;
}

} // namespace

QList<JpegTrailer> jpegTrailers(qint64 size, const ReadAt &read)
{
    QList<JpegTrailer> trailers;
    auto add = [&](const char *name, qint64 start, qint64 end) {
        // Records of one kind in a row (FotoStation's, Samsung's and the Qualcomm block after it)
        // are one trailer.
        if (!trailers.isEmpty() && trailers.last().name == QLatin1String(name) && trailers.last().offset == end) {
            // The length has to grow before the offset changes, as it is worked out from the old
            // one. A trailer at 900 of 100 bytes, joined by one from 700 to 900, becomes 300 bytes
            // at 700.
            trailers.last().length += trailers.last().offset - start;
            trailers.last().offset = start;
        } else {
            trailers.append({QString::fromLatin1(name), start, end - start});
        }
    };
    qint64 end = size;
    // An accepted record is at least 10 bytes long, so end moves back with each round; the guard
    // also limits how many records are followed. The 64 bytes are what the checks below need to
    // see of a trailer's end.
    for (int guard = 0; guard < 64 && end > 64; ++guard) {
        const QByteArray tail = read(end - 64, 64);
        if (tail.size() != 64)
            break;
        if (const auto afcp = afcpEndingAt(end, tail, read)) {
            add("AFCP", afcp->start, end);
            end = afcp->start;
        } else if (be32(tail, 60) == 0xa1b2c3d4) {
            // FotoStation: records, each ending in its size and the signature.
            const qint64 record = be32(tail, 56);
            // Breaking off here, as in the cases below, keeps the trailers found so far.
            if (record < 10 || record > end)
                break;
            add("FotoStation", end - record, end);
            end -= record;
        } else if (tail.startsWith(QByteArray("CANON OPTIONAL DATA\0", 20))) {
            // The stored length leaves out 0x5c (92) bytes of the trailer, so a stored 1000 means
            // 1092.
            const qint64 length = qint64(be32(tail, 20)) + 0x5c;
            if (length > end)
                break;
            add("CanonVRD", end - length, end);
            end -= length;
        } else if (tail.endsWith("cbipcbbl")) {
            // Photo Mechanic: IPTC-style records, their length and the signature.
            const qint64 length = qint64(be32(tail, 52)) + 12;
            if (length > end)
                break;
            // The 12 added to the length are the length field itself and the eight-byte signature.
            add("PhotoMechanic", end - length, end);
            end -= length;
        } else if (const auto mie = mieStart(end, tail, read)) {
            add("MIE", *mie, end);
            end = *mie;
        } else if (const auto qdio = tail.endsWith("QDIOBS") ? qualcommStart(end, tail, read) : std::nullopt) {
            // Entered under Samsung's name so that add can merge it with the Samsung trailer found
            // next.
            add("Samsung", *qdio, end);
            end = *qdio;
        } else if (const auto sef = tail.endsWith("SEFT") ? samsungStart(end, tail, read) : std::nullopt) {
            add("Samsung", *sef, end);
            end = *sef;
        } else {
            break;
        }
    }
    return trailers;
}

QStringList jpegTrailerNames(qint64 size, const ReadAt &read)
{
    QStringList names;
    for (const JpegTrailer &t : jpegTrailers(size, read))
        names << t.name;
    return names;
}

qint64 jpegTrailersStart(qint64 size, const ReadAt &read)
{
    const QList<JpegTrailer> trailers = jpegTrailers(size, read);
    if (trailers.isEmpty())
        return -1;
    // Writers pad a trailer out to an even offset (or more) with zero bytes; those go with it.
    qint64 start = trailers.last().offset;
    const QByteArray before = read(std::max<qint64>(0, start - 18), std::min<qint64>(start, 18));
    qsizetype at = before.size();
    // Stops with two bytes left for the end-of-image marker, so up to 16 bytes of padding are
    // accepted. With a start of 1000 and three zeros before it, at falls from 18 to 15 and the
    // result is 997, if FF D9 stands right before.
    while (at > 2 && before[at - 1] == '\0')
        --at;
    start -= before.size() - at;
    return at >= 2 && before.mid(at - 2, 2) == QByteArray("\xFF\xD9", 2) ? start : -1;
}

QList<BytePatch> movedTrailerPatches(qint64 size, const ReadAt &read, qint64 delta)
{
    QList<BytePatch> patches;
    if (delta == 0)
        return patches;
    // The sum is taken in 64 bits so that a result below zero or above 32 bits shows. On failure
    // out is left untouched.
    auto moved = [delta](quint32 offset, quint32 *out) {
        const qint64 to = qint64(offset) + delta;
        if (to < 0 || to > qint64(0xffffffffu))
            return false;
        *out = quint32(to);
        return true;
    };
    for (const JpegTrailer &t : jpegTrailers(size, read)) {
        const qint64 end = t.offset + t.length;
        if (t.name == QLatin1String("AFCP")) {
            const QByteArray tail = read(end - 64, 64);
            const auto afcp = tail.size() == 64 ? afcpEndingAt(end, tail, read) : std::nullopt;
            if (!afcp)
                continue;
            BytePatch directory{afcp->start, read(afcp->start, 12 + 12 * qint64(afcp->entries))};
            BytePatch footer{end - 12, tail.right(12)};
            bool fits = directory.bytes.size() == 12 + 12 * qsizetype(afcp->entries);
            for (quint32 i = 0; fits && i < afcp->entries; ++i) {
                // The offset is the third field of an entry, after its id and size: for the first
                // entry it stands at byte 20 of the directory.
                const qsizetype at = 12 + 12 * qsizetype(i) + 8;
                const quint32 offset = afcp->big ? be32(directory.bytes, at) : le32(directory.bytes, at);
                quint32 to = 0;
                // An entry's data lie inside the trailer; one that does not is left to its reader.
                if (qint64(offset) < afcp->start || qint64(offset) >= end)
                    continue;
                fits = moved(offset, &to);
                // When moved refuses, this writes a zero into the copy, but fits is then false and
                // the patch is discarded as a whole.
                putU32(directory.bytes, at, to, afcp->big);
            }
            quint32 start = 0;
            if (!fits || !moved(quint32(afcp->start), &start))
                continue;
            // The footer states the header's position and must move with the entries. Both patches
            // are added together or not at all, as a directory and footer that disagree could not
            // be followed again.
            putU32(footer.bytes, 4, start, afcp->big);
            patches << directory << footer;
        } else if (t.name == QLatin1String("Samsung")) {
            const QByteArray tail = read(end - 64, 64);
            // Samsung's own directory counts back from "SEFH" and survives a move unchanged; the
            // Qualcomm block holds positions in the file and needs patching.
            if (tail.size() != 64 || !tail.endsWith("QDIOBS"))
                continue;
            const auto qdio = qualcommStart(end, tail, read);
            const QByteArray block = qdio ? read(*qdio, end - 10 - *qdio) : QByteArray();
            if (block.size() < 12)
                continue;
            const quint32 count = le32(block, 8);
            if (count > MaxTrailerEntries || 12 + 8 * qint64(count) > block.size())
                continue;
            BytePatch patch{*qdio, block.left(12 + 8 * qsizetype(count))};
            bool fits = true;
            // Each entry: where a piece of the trailer's data starts and ends in the file; one that
            // points elsewhere is left to its reader.
            for (qsizetype at = 12; fits && at < patch.bytes.size(); at += 4) {
                const quint32 offset = le32(patch.bytes, at);
                quint32 to = 0;
                // An offset equal to end is still moved, since an entry also states where its
                // piece stops, one past the last byte.
                if (qint64(offset) < t.offset || qint64(offset) > end)
                    continue;
                fits = moved(offset, &to);
                putU32(patch.bytes, at, to, false);
            }
            if (fits)
                patches << patch;
        }
    }
    // The walk yields the last trailer first; sorting puts the patches into file order.
    std::sort(patches.begin(), patches.end(), [](const BytePatch &a, const BytePatch &b) { return a.offset < b.offset; });
    return patches;
}

namespace {

// Where the MPF segment's header (its TIFF byte-order mark) and its MP entries' table lie in a
// JPEG, and the scan's start.
struct MpfPlace
{
    qsizetype header = -1;
    qsizetype entries = -1; // of the first entry
    quint32 count = 0;
    bool big = false;
    qsizetype scan = -1;
};

std::optional<MpfPlace> mpfPlace(const QByteArray &b)
{
    const auto segments = jpegSegments(b);
    if (!segments)
        return std::nullopt;
    MpfPlace place;
    place.scan = segments->last().offset;
    for (const Segment &s : *segments) {
        if (s.marker != 0xE2 || s.length < 16 || b.mid(s.offset + 4, 4) != QByteArray("MPF\0", 4))
            continue;
        // Offsets inside the segment count from h, the byte-order mark, and end is the limit for
        // the directory and the entry table alike.
        const qsizetype h = s.offset + 8, end = s.offset + s.length;
        const QByteArray order = b.mid(h, 4);
        if (order != QByteArray("II*\0", 4) && order != QByteArray("MM\0*", 4))
            return std::nullopt;
        place.big = order[0] == 'M';
        // Both readers look at place.big when called, so it has to be set before their first use.
        auto u16 = [&](qsizetype at) { return place.big ? be16(b, at) : uint(uchar(b[at])) | (uint(uchar(b[at + 1])) << 8); };
        auto u32 = [&](qsizetype at) { return place.big ? be32(b, at) : le32(b, at); };
        if (h + 8 > end)
            return std::nullopt;
        const qint64 ifd = h + qint64(u32(h + 4));
        if (ifd + 2 > end)
            return std::nullopt;
        const qint64 n = u16(ifd);
        if (ifd + 2 + 12 * n > end)
            return std::nullopt;
        for (qint64 i = 0; i < n; ++i) {
            const qsizetype e = qsizetype(ifd + 2 + 12 * i);
            if (u16(e) != 0xB002) // MPEntry: 16 bytes per picture
                continue;
            const quint32 length = u32(e + 4);
            const qint64 at = h + qint64(u32(e + 8));
            // The byte count must be whole 16-byte entries, so 32 means two pictures. A value of
            // four bytes or fewer would be stored in the field itself instead of an offset to it.
            if (length % 16 != 0 || length <= 4 || at + length > end)
                return std::nullopt;
            place.header = h;
            place.entries = qsizetype(at);
            place.count = length / 16;
            return place;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QByteArray jpegWithMovedMpfOffsets(const QByteArray &jpeg, const QByteArray &source)
{
    // Finding the segment takes just the headers up to the scan, which is why a JPEG cut off there
    // will do. Count and byte order must agree so that the entries of both files correspond.
    const auto now = mpfPlace(jpeg), before = mpfPlace(source);
    if (!now || !before || now->count != before->count || now->big != before->big)
        return jpeg;
    // Say header and scan move from 300 and 1000 to 500 and 1250. Then delta is 750 - 700 = 50 and
    // grown is 250: a first picture of 4000000 bytes becomes 4000250, and a second at offset
    // 3999700 goes to 3999750.
    const qint64 delta = qint64(now->scan - now->header) - qint64(before->scan - before->header);
    const qint64 grown = qint64(now->scan) - qint64(before->scan);
    if (delta == 0 && grown == 0)
        return jpeg;
    // The entries are taken to hold the source's values still. Running the result through again
    // with the same source would move them a second time.
    QByteArray out = jpeg;
    for (quint32 i = 0; i < now->count; ++i) {
        const qsizetype at = now->entries + 16 * qsizetype(i);
        const quint32 size = now->big ? be32(out, at + 4) : le32(out, at + 4);
        const quint32 offset = now->big ? be32(out, at + 8) : le32(out, at + 8);
        // The first picture, which the offsets count from, is this file up to its end marker.
        const qint64 value = offset == 0 ? qint64(size) + grown : qint64(offset) + delta;
        if ((offset == 0 && size == 0) || value <= 0 || value > qint64(0xffffffffu))
            continue;
        // An entry has its size at byte 4 and its offset at byte 8; the first picture changes in
        // size, the others in position.
        putU32(out, at + (offset == 0 ? 4 : 8), quint32(value), now->big);
    }
    return out;
}

int tiffPageCount(const QByteArray &b)
{
    if (b.size() < 8)
        return 0;
    const bool little = b.startsWith("II");
    if (!little && !b.startsWith("MM"))
        return 0;
    auto u16 = [&](qsizetype at) -> quint32 {
        return little ? (uchar(b[at]) | (uint(uchar(b[at + 1])) << 8)) : be16(b, at);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return little ? (quint32(uchar(b[at])) | (quint32(uchar(b[at + 1])) << 8)
                         | (quint32(uchar(b[at + 2])) << 16) | (quint32(uchar(b[at + 3])) << 24))
                      : be32(b, at);
    };
    const quint32 magic = u16(2);
    if (magic != 42 && magic != 0x4f52 && magic != 0x5352 && magic != 0x55) // TIFF, ORF variants, RW2
        return 0;
    // Directories are linked by file offsets, so a damaged chain can lead back to itself; a
    // repeated offset ends the count.
    QSet<quint32> seen;
    int pages = 0;
    quint32 offset = u32(4);
    while (offset != 0 && !seen.contains(offset) && qsizetype(offset) + 2 <= b.size()) {
        seen.insert(offset);
        const quint32 entries = u16(offset);
        // A directory is a two-byte count, 12 bytes per entry and the offset of the next one. At 8
        // with 10 entries, that offset stands at 130; if it does not fit in the file, the
        // directory is not counted.
        const qsizetype next = qsizetype(offset) + 2 + qsizetype(entries) * 12;
        if (next + 4 > b.size())
            break;
        ++pages;
        offset = u32(next);
    }
    return pages;
}

std::optional<GifInfo> scanGif(const QByteArray &b)
{
    // Thirteen bytes are the signature and the logical screen descriptor, which hold all the
    // fields read below except the loop count.
    if (b.size() < 13 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return std::nullopt;
    GifInfo info;
    info.width = uchar(b[6]) | (uchar(b[7]) << 8);
    info.height = uchar(b[8]) | (uchar(b[9]) << 8);
    info.hasGlobalColorMap = (uchar(b[10]) & 0x80) != 0;
    const qsizetype app = b.indexOf("NETSCAPE2.0");
    // After the name come a block size of 3, an id of 1 and the count, low byte first. Without
    // such a block loopCount stays empty, which differs from a stored 0, meaning endless
    // repetition.
    if (app > 0 && app + 15 < b.size() && uchar(b[app + 11]) == 3 && uchar(b[app + 12]) == 1)
        info.loopCount = uchar(b[app + 13]) | (uchar(b[app + 14]) << 8);
    return info;
}

QByteArray bmffBrand(const QByteArray &b)
{
    // The file type box has to come first: four bytes of box size, which are not examined, then
    // "ftyp", then the brand.
    if (b.size() < 12 || b.mid(4, 4) != "ftyp")
        return {};
    return b.mid(8, 4);
}

} // namespace imageio::internal
