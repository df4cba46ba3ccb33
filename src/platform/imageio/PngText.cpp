/*
 * Moves IPTC datasets in and out of PNG text chunks. Reading goes from the chunk list through
 * keyword match, inflation and hex decoding to the raw bytes, and gives none as soon as a step's
 * input does not fit. Writing runs the same path backwards and splices the result into a copy of
 * the file. Both directions pick their chunks with isIptcChunk, so the chunks the reader considers
 * are the ones the writer drops.
 */
#include "platform/imageio/PngText.h"

#include "platform/imageio/ContainerScan.h"
#include "platform/imageio/PhotoshopResources.h"

#include <zlib.h>

namespace imageio::internal {

namespace {

const QByteArray &iptcKeyword()
{
    static const QByteArray keyword("Raw profile type iptc");
    return keyword;
}

// An IPTC profile is a few kilobytes; more than this is no IPTC, or a forged compression ratio.
constexpr qsizetype MaxProfileText = 16 * 1024 * 1024;

// Unpacks through a fixed buffer because the final size is unknown. Only a stream that reaches its
// end marker gives a result, so a truncated one yields none even when part of it was unpacked.
std::optional<QByteArray> inflated(const QByteArray &compressed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    QByteArray out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof(buffer);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof(buffer) - z.avail_out));
        // Leaving while rc is still Z_OK makes the check after the loop return none. No input left
        // with room still in the buffer means the stream broke off; a full buffer must go round
        // again, as zlib may hold more output.
        if (out.size() > MaxProfileText || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0))
            break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

QByteArray deflated(const QByteArray &data)
{
    // compressBound gives the worst-case size, so compress2 has room enough; it then overwrites
    // length with the real size, which the truncate needs.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    out.truncate(qsizetype(length));
    return out;
}

// The text of a tEXt, zTXt or iTXt chunk with the keyword, or none.
std::optional<QByteArray> chunkText(const PngChunk &c, const QByteArray &keyword)
{
    const QByteArray data = c.data();
    const qsizetype nul = data.indexOf('\0');
    if (nul < 0 || data.left(nul) != keyword)
        return std::nullopt;
    if (c.type == "tEXt")
        return data.mid(nul + 1);
    // The byte after the keyword's NUL is the compression method, and only 0 (deflate) is
    // accepted. For the 21-character IPTC keyword the NUL is at 21, the method at 22 and the
    // stream starts at 23.
    if (c.type == "zTXt")
        return nul + 2 <= data.size() && data[nul + 1] == '\0' ? inflated(data.mid(nul + 2)) : std::nullopt;
    if (c.type == "iTXt") {
        // keyword, compression flag and method, language tag, translated keyword, text
        if (nul + 3 > data.size())
            return std::nullopt;
        const bool compressed = data[nul + 1] != '\0';
        const qsizetype language = data.indexOf('\0', nul + 3);
        const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
        if (translated < 0)
            return std::nullopt;
        const QByteArray text = data.mid(translated + 1);
        return compressed ? inflated(text) : std::optional<QByteArray>(text);
    }
    return std::nullopt;
}

bool isIptcChunk(const PngChunk &c)
{
    if (c.type != "tEXt" && c.type != "zTXt" && c.type != "iTXt")
        return false;
    const QByteArray data = c.data();
    return data.left(data.indexOf('\0')) == iptcKeyword();
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// "\n<name>\n<length>\n<hex>…": the bytes, or none.
std::optional<QByteArray> profileBytes(const QByteArray &text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    at = text.indexOf('\n', at); // past the name
    if (at < 0)
        return std::nullopt;
    while (at < text.size() && (text[at] == '\n' || text[at] == ' '))
        ++at;
    qint64 length = 0;
    const qsizetype digits = at;
    // Stopping once length passes the limit keeps a long run of digits from overflowing it.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && length <= MaxProfileText)
        length = length * 10 + (text[at++] - '0');
    // A byte takes two hex digits, so 80 characters left allow a length of at most 40. Checking
    // this first also bounds the reserve below.
    if (at == digits || length > (text.size() - at) / 2)
        return std::nullopt;
    QByteArray out;
    out.reserve(qsizetype(length));
    int high = -1;
    for (; at < text.size() && out.size() < length; ++at) {
        const char ch = text[at];
        if (ch == '\n' || ch == ' ' || ch == '\r' || ch == '\t')
            continue;
        const int d = hexDigit(ch);
        if (d < 0)
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            // The pending digit survives skipped whitespace, so a pair may straddle a line break:
            // '3' then '8' gives 3 << 4 | 8 = 0x38.
            out.append(char(high << 4 | d));
            high = -1;
        }
    }
    if (out.size() != length)
        return std::nullopt;
    return out;
}

void putBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

std::optional<QByteArray> pngIptcBlock(const QByteArray &png)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return std::nullopt;
    for (const PngChunk &c : *chunks) {
        if (!isIptcChunk(c))
            continue;
        const auto text = chunkText(c, iptcKeyword());
        const auto bytes = text ? profileBytes(*text) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        // The datasets inside a Photoshop resource block, or (older writers) bare.
        if (!bytes->startsWith("8BIM"))
            return bytes;
        const auto resources = parseImageResources(*bytes);
        if (!resources)
            return std::nullopt;
        // Several IPTC resources are joined in order; a block without one gives an empty array,
        // not none.
        QByteArray iptc;
        for (const ImageResource &r : *resources)
            if (r.signature == "8BIM" && r.id == irb::Iptc)
                iptc += r.data;
        return iptc;
    }
    return std::nullopt;
}

QByteArray pngWithIptcChunk(const QByteArray &png, const QByteArray &iptc)
{
    const auto chunks = pngChunks(png);
    if (!chunks)
        return {};
    QByteArray chunk;
    if (!iptc.isEmpty()) {
        const QByteArray resource = encodeImageResources({{"8BIM", irb::Iptc, QByteArray(2, '\0'), iptc}});
        QByteArray text = "\niptc\n" + QByteArray::number(resource.size()).rightJustified(8, ' ') + '\n';
        const QByteArray hex = resource.toHex();
        // A resource of 40 bytes has 80 hex digits: one line of 72 and one of 8.
        for (qsizetype at = 0; at < hex.size(); at += 72)
            text += hex.mid(at, 72) + '\n';
        // The first zero byte ends the keyword, the second is the compression method.
        const QByteArray body = "zTXt" + iptcKeyword() + QByteArray(2, '\0') + deflated(text);
        // The length field leaves out the four type bytes, while the CRC covers type and data.
        putBe32(chunk, quint32(body.size() - 4));
        chunk += body;
        putBe32(chunk, pngCrc(body));
    }
    QByteArray out = png.left(8);
    // With nothing to insert this starts as true, and the loop only removes.
    bool written = chunk.isEmpty();
    for (const PngChunk &c : *chunks) {
        const bool old = isIptcChunk(c);
        if ((old || c.type == "IDAT" || c.type == "IEND") && !written) {
            out += chunk;
            written = true;
        }
        // The 12 bytes are the length, type and CRC fields, four each.
        if (!old)
            out += png.mid(c.offset, c.dataLength + 12);
    }
    return out;
}

} // namespace imageio::internal
