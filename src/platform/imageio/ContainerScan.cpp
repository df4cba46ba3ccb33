#include "platform/imageio/ContainerScan.h"

#include <QSet>

#include <array>

namespace imageio::internal {

namespace {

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
    uchar marker;
    qsizetype offset; // of the 0xFF
    qsizetype length; // total, marker included
};

// Marker segments from SOI up to and including the first SOS (whose length covers only its header).
std::optional<QList<Segment>> jpegSegments(const QByteArray &b)
{
    if (b.size() < 4 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xD8)
        return std::nullopt;
    QList<Segment> segments;
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (uchar(b[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt; // no standalone markers before the first scan
        const uint len = be16(b, at + 2);
        if (len < 2 || at + 2 + qsizetype(len) > b.size())
            return std::nullopt;
        segments.append({marker, at, qsizetype(len) + 2});
        at += qsizetype(len) + 2;
        if (marker == 0xDA)
            return segments;
    }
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
        if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC) {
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
    if (eoi < layout.scanStart + segments->last().length)
        return std::nullopt;
    layout.end = eoi + 2;
    return layout;
}

QByteArray jpegScanData(const QByteArray &bytes)
{
    const auto layout = scanJpeg(bytes);
    if (!layout)
        return {};
    return bytes.mid(layout->scanStart, layout->end - layout->scanStart);
}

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
    return file ? file->mid(offset + 8, dataLength) : QByteArray();
}

std::optional<QList<PngChunk>> pngChunks(const QByteArray &b)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!b.startsWith(signature))
        return std::nullopt;
    QList<PngChunk> chunks;
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const quint32 length = be32(b, at);
        if (length > 0x7fffffffu || at + 12 + qsizetype(length) > b.size())
            return std::nullopt;
        PngChunk chunk;
        chunk.type = b.mid(at + 4, 4);
        chunk.offset = at;
        chunk.dataLength = qsizetype(length);
        chunk.file = &b;
        if (chunks.isEmpty() && chunk.type != "IHDR")
            return std::nullopt;
        chunks.append(chunk);
        at += 12 + qsizetype(length);
        if (chunk.type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

quint32 pngCrc(const QByteArray &typeAndData)
{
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
    auto isLegacyExif = [](const PngChunk &c) {
        if (c.type != "tEXt" && c.type != "zTXt" && c.type != "iTXt")
            return false;
        const QByteArray data = c.data();
        const QByteArray keyword = data.left(data.indexOf('\0'));
        return keyword.compare("Raw profile type exif", Qt::CaseInsensitive) == 0
               || keyword.compare("Raw profile type APP1", Qt::CaseInsensitive) == 0;
    };
    QByteArray out = png.left(8);
    bool written = tiffExif.isEmpty();
    for (const PngChunk &c : *chunks) {
        if (c.type == "eXIf" || isLegacyExif(c))
            continue;
        if (!written && c.type == "IDAT") {
            const QByteArray body = QByteArray("eXIf") + tiffExif;
            putBe32(out, quint32(tiffExif.size()));
            out += body;
            putBe32(out, pngCrc(body));
            written = true;
        }
        out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

QByteArray pngWithXmpChunk(const QByteArray &png, const QByteArray &packet)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return {};
    const QByteArray keyword("XML:com.adobe.xmp\0", 18);
    QByteArray chunk;
    if (!packet.isEmpty()) {
        // Uncompressed, with neither language nor translated keyword, as the XMP specification has it.
        const QByteArray body = QByteArray("iTXt") + keyword + QByteArray(4, '\0') + packet;
        putBe32(chunk, quint32(body.size() - 4));
        chunk += body;
        putBe32(chunk, pngCrc(body));
    }
    QByteArray out = png.left(8);
    bool written = chunk.isEmpty();
    for (const PngChunk &c : *chunks) {
        const bool xmp = c.type == "iTXt" && c.data().startsWith(keyword);
        if ((xmp || c.type == "IDAT" || c.type == "IEND") && !written) {
            out += chunk; // where the old packet stood, else before the image data
            written = true;
        }
        if (!xmp)
            out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

QStringList jpegTrailerNames(qint64 size, const std::function<QByteArray(qint64, qint64)> &read)
{
    QStringList names;
    qint64 end = size;
    for (int guard = 0; guard < 16 && end > 64; ++guard) {
        const QByteArray tail = read(end - 64, 64);
        if (tail.size() != 64)
            break;
        if (tail.mid(52, 3) == "AXS" && (tail[55] == '!' || tail[55] == '*')) {
            // AFCP: the footer names the trailer's start, in the trailer's byte order.
            const bool big = tail[55] == '!';
            const QByteArray at = tail.mid(56, 4);
            const qint64 start = big ? be32(at, 0)
                                     : qint64(uchar(at[0]) | (uint(uchar(at[1])) << 8) | (uint(uchar(at[2])) << 16)
                                              | (quint64(uchar(at[3])) << 24));
            if (start <= 0 || start >= end - 12)
                break;
            names << QStringLiteral("AFCP");
            end = start;
        } else if (be32(tail, 60) == 0xa1b2c3d4) {
            // FotoStation: records, each ending in its size and the signature.
            const qint64 record = be32(tail, 56);
            if (record < 10 || record > end)
                break;
            if (names.isEmpty() || names.last() != QLatin1String("FotoStation"))
                names << QStringLiteral("FotoStation");
            end -= record;
        } else if (tail.startsWith(QByteArray("CANON OPTIONAL DATA\0", 20))) {
            const qint64 length = qint64(be32(tail, 20)) + 0x5c;
            if (length > end)
                break;
            names << QStringLiteral("CanonVRD");
            end -= length;
        } else {
            break;
        }
    }
    return names;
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
    QSet<quint32> seen;
    int pages = 0;
    quint32 offset = u32(4);
    while (offset != 0 && !seen.contains(offset) && qsizetype(offset) + 2 <= b.size()) {
        seen.insert(offset);
        const quint32 entries = u16(offset);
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
    if (b.size() < 13 || !(b.startsWith("GIF87a") || b.startsWith("GIF89a")))
        return std::nullopt;
    GifInfo info;
    info.width = uchar(b[6]) | (uchar(b[7]) << 8);
    info.height = uchar(b[8]) | (uchar(b[9]) << 8);
    info.hasGlobalColorMap = (uchar(b[10]) & 0x80) != 0;
    const qsizetype app = b.indexOf("NETSCAPE2.0");
    if (app > 0 && app + 15 < b.size() && uchar(b[app + 11]) == 3 && uchar(b[app + 12]) == 1)
        info.loopCount = uchar(b[app + 13]) | (uchar(b[app + 14]) << 8);
    return info;
}

QByteArray bmffBrand(const QByteArray &b)
{
    if (b.size() < 12 || b.mid(4, 4) != "ftyp")
        return {};
    return b.mid(8, 4);
}

} // namespace imageio::internal
