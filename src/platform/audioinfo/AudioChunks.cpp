/*
 * Pulls text fields and embedded ID3 bytes out of WAV, AIFF, CAF and AU files without decoding
 * audio. The caller first lets sniff pick a format from the leading bytes, then runs the matching
 * reader, which returns raw id and text pairs in file order; giving the ids a meaning is left to
 * the caller. WAV, AIFF and CAF share walkChunks, passing one lambda that decodes a chunk header
 * and one that handles a body, while AU is parsed directly. An empty optional means the fixed
 * header was unusable; a file that merely lacks text gives a present, empty ChunkTexts.
 */
#include "platform/audioinfo/AudioChunks.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

namespace audioinfo::chunks {

namespace {

// Text ends at the first NUL, so padding is dropped. One invalid UTF-8 sequence sends the whole
// text to Latin-1: a lone byte E9 comes out as é.
QString decodeText(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call returns a lazy proxy; storing it in a QString runs the decoder, so this must come
    // before hasError(). The Stateless flag makes a sequence cut off at the end count as an error.
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// These read through any alignment, but the caller must have checked that four bytes are there.
quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint32 be32(const char *p) { return qFromBigEndian<quint32>(p); }

// AIFF comments: a count, then per comment a time stamp, a marker id, a length and the text.
void readComt(const QByteArray &body, TextPairs &out)
{
    if (body.size() < 2)
        return;
    const int count = qFromBigEndian<quint16>(body.constData());
    qsizetype pos = 2;
    // The stored count is only an upper limit; the loop also ends once an 8-byte comment header no
    // longer fits.
    for (int i = 0; i < count && pos + 8 <= body.size(); ++i) {
        const int len = qFromBigEndian<quint16>(body.constData() + pos + 6);
        pos += 8;
        if (pos + len > body.size())
            return;
        out.append({"COMT", decodeText(body.mid(pos, len))});
        // Texts are padded to an even length: a length of 5 moves on by 6.
        pos += len + (len & 1);
    }
}

} // namespace

Format sniff(const QByteArray &head, const QString &path)
{
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return Format::Wave;
    if (head.size() >= 12 && head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return Format::Aiff;
    if (head.startsWith("caff"))
        return Format::Caf;
    if (head.startsWith(".snd"))
        return Format::Au;
    if (head.startsWith("fLaC"))
        return Format::Flac;
    if (head.startsWith("OggS"))
        return Format::Ogg;
    // An ID3v2 tag can stand in front of either format and may be far longer than head, so the
    // file extension decides.
    if (head.startsWith("ID3"))
        return path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive) ? Format::Flac : Format::Mp3;
    // An MPEG frame starts with eleven set bits, e.g. FF FB, where FB & E0 is E0. This is the
    // weakest signature, so it is tested last. The casts matter because char may be signed.
    if (head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0)
        return Format::Mp3;
    return Format::Unknown;
}

namespace {

constexpr qint64 MaxTextChunk = 64 * 1024 * 1024;

// Walks the chunks of an IFF-style file from start; each chunk small enough to be text gets a
// reader for its body, read only when asked for. Stops at a chunk that runs past the end.
template<typename HeaderFn, typename BodyFn>
void walkChunks(QIODevice &device, qint64 start, int headerSize, HeaderFn header, BodyFn body)
{
    const qint64 fileSize = device.size();
    qint64 pos = start;
    while (pos + headerSize <= fileSize && device.seek(pos)) {
        const QByteArray head = device.read(headerSize);
        if (head.size() != headerSize)
            return;
        QByteArray id;
        qint64 size = 0;
        qint64 next = 0;
        if (!header(head, &id, &size, &next))
            return;
        const qint64 bodyPos = pos + headerSize;
        // Written as a subtraction because bodyPos + size could overflow for a huge 64-bit CAF
        // size.
        if (size < 0 || size > fileSize - bodyPos)
            return; // a cut-off last chunk: what came before still counts
        // Larger chunks, typically the audio data, are stepped over without calling body.
        if (size <= MaxTextChunk) {
            // The reader seeks for itself and the loop seeks again before the next header, so body
            // may leave the device position anywhere.
            body(id, size, [&device, bodyPos, size] {
                device.seek(bodyPos);
                return device.read(size);
            });
        }
        // next is the size plus any padding, which the header function knows for its format. With
        // size already known not to be negative, the walk moves forward by at least a header.
        pos = bodyPos + next;
    }
}

} // namespace

std::optional<ChunkTexts> readWave(QIODevice &device)
{
    if (device.size() < 12)
        return std::nullopt;
    ChunkTexts out;
    // RIFF sizes are little-endian and leave out the pad byte: size 7 gives next 8. le32 is
    // unsigned, so sizes above 2 GiB stay positive in the qint64.
    auto header = [](const QByteArray &h, QByteArray *id, qint64 *size, qint64 *next) {
        *id = h.left(4);
        *size = le32(h.constData() + 4);
        *next = *size + (*size & 1);
        return true;
    };
    // The walk starts after "RIFF", the file size and "WAVE", 12 bytes in all.
    walkChunks(device, 12, 8, header, [&out](const QByteArray &id, qint64 size, auto read) {
        if (id == "LIST" && size >= 4) {
            const QByteArray data = read();
            if (!data.startsWith("INFO"))
                return false;
            qsizetype p = 4;
            while (p + 8 <= data.size()) {
                const QByteArray field = data.mid(p, 4);
                const qint64 len = le32(data.constData() + p + 4);
                // A field running past the list ends the parse, keeping the fields before it.
                if (len > data.size() - p - 8)
                    break;
                out.texts.append({field, decodeText(data.mid(p + 8, len))});
                p += 8 + len + (len & 1);
            }
        } else if (id == "id3 " || id == "ID3 ") {
            // If there are several such chunks, the last one replaces the others.
            out.id3 = read();
        }
        return false;
    });
    return out;
}

std::optional<ChunkTexts> readAiff(QIODevice &device)
{
    if (device.size() < 12)
        return std::nullopt;
    ChunkTexts out;
    // Same layout as RIFF, padding included, but with big-endian sizes.
    auto header = [](const QByteArray &h, QByteArray *id, qint64 *size, qint64 *next) {
        *id = h.left(4);
        *size = be32(h.constData() + 4);
        *next = *size + (*size & 1);
        return true;
    };
    // Chunks with other ids never call read, so their bodies are not loaded.
    walkChunks(device, 12, 8, header, [&out](const QByteArray &id, qint64, auto read) {
        if (id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO")
            out.texts.append({id, decodeText(read())});
        else if (id == "COMT")
            readComt(read(), out.texts);
        else if (id == "ID3 " || id == "id3 ")
            out.id3 = read();
        return false;
    });
    return out;
}

std::optional<ChunkTexts> readCaf(QIODevice &device)
{
    if (device.size() < 8)
        return std::nullopt;
    ChunkTexts out;
    // A CAF chunk header has a 4-byte id and a signed 64-bit size, hence 12 bytes, and bodies are
    // not padded.
    auto header = [](const QByteArray &h, QByteArray *id, qint64 *size, qint64 *next) {
        *id = h.left(4);
        *size = qFromBigEndian<qint64>(h.constData() + 4); // -1 (audio data to the end) stops the walk
        *next = *size;
        return true;
    };
    walkChunks(device, 8, 12, header, [&out](const QByteArray &id, qint64 size, auto read) {
        if (id != "info" || size < 4)
            return false;
        const QByteArray data = read();
        if (data.size() < 4) // a short read on a failing device
            return false;
        const quint32 count = be32(data.constData());
        // Keys and values alternate, each ended by NUL. With count 1, "title\0Song\0" splits into
        // "title", "Song" and an empty tail; i = 0 pairs the first two. A count of 2 would need
        // index 3 of 3 pieces, so the loop stops.
        const QList<QByteArray> strings = data.mid(4).split('\0');
        for (quint32 i = 0; i < count && qsizetype(2 * i + 1) < strings.size(); ++i)
            out.texts.append({strings[2 * i], decodeText(strings[2 * i + 1])});
        return false;
    });
    return out;
}

std::optional<ChunkTexts> readAu(QIODevice &device)
{
    device.seek(0);
    const QByteArray file = device.read(24);
    if (file.size() < 24 || !file.startsWith(".snd"))
        return std::nullopt;
    // The annotation fills the gap between the 24-byte header and the audio: an offset of 56
    // leaves 32 bytes. An offset below 24 would make the read length negative.
    const quint32 dataOffset = be32(file.constData() + 4);
    if (dataOffset < 24 || dataOffset > MaxTextChunk)
        return std::nullopt;
    ChunkTexts out;
    const QByteArray annotation = device.read(dataOffset - 24);
    for (const QByteArray &line : annotation.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without "=" or with nothing before it are skipped. Only the key is trimmed; NUL
        // padding after the value is cut by decodeText.
        if (eq > 0)
            out.texts.append({line.left(eq).trimmed(), decodeText(line.mid(eq + 1))});
    }
    return out;
}

} // namespace audioinfo::chunks
