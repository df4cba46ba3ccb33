/*
 * Recognises an audio file by its first bytes and pulls the text out of WAVE, AIFF, CAF and AU
 * files. The first three share one path: a scan lists the chunks, oversized ones are dropped, and
 * the remaining bodies are read by id and decoded into pairs of id and text. AU has no chunks, so
 * its annotation is read straight after the header. An embedded ID3 tag is passed on as raw bytes
 * for the caller to parse. No value means the layout could not be read, while an empty result
 * means a readable file without text.
 */
#include "platform/audioinfo/AudioChunks.h"

#include "platform/audioinfo/ChunkLayout.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

namespace audioinfo::chunks {

namespace {

// Cuts at the first NUL, which drops padding and terminators, then tries UTF-8. Bytes that are not
// valid UTF-8 are read as Latin-1 instead, where no byte can fail: a lone 0xE9 becomes "é".
QString decodeText(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

quint32 be32(const char *p) { return qFromBigEndian<quint32>(p); }

// AIFF comments: a count, then per comment a time stamp, a marker id, a length and the text.
void readComt(const QByteArray &body, TextPairs &out)
{
    if (body.size() < 2)
        return;
    const int count = qFromBigEndian<quint16>(body.constData());
    qsizetype pos = 2;
    // The stored count is only an upper limit; the loop also ends when fewer than 8 bytes remain
    // for a comment header.
    for (int i = 0; i < count && pos + 8 <= body.size(); ++i) {
        // The length sits after the 4-byte time stamp and the 2-byte marker id.
        const int len = qFromBigEndian<quint16>(body.constData() + pos + 6);
        pos += 8;
        // A text running past the body ends the reading, and the comments found before it are
        // kept.
        if (pos + len > body.size())
            return;
        out.append({"COMT", decodeText(body.mid(pos, len))});
        // Texts are padded to an even length: one of 5 bytes moves the position by 6.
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
    // An ID3 tag can stand in front of either format and hides the stream's own signature, so the
    // file name decides.
    if (head.startsWith("ID3"))
        return path.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive) ? Format::Flac : Format::Mp3;
    // An MPEG frame starts with 11 set bits: 0xFF and the top three bits of the next byte. 0xFF
    // 0xFB matches, 0xFF 0x1B does not.
    if (head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0)
        return Format::Mp3;
    return Format::Unknown;
}

namespace {

// Bounds what is read into memory at once, for chunk bodies and for the AU annotation.
constexpr qint64 MaxTextChunk = 64 * 1024 * 1024;

// The chunks small enough to be text (the rest is audio), of a file the walk reads as that form.
std::optional<QList<ChunkRef>> textSizedChunks(QIODevice &device, const Form &form)
{
    const ChunkFile layout = scan(device, form);
    if (!layout.readable())
        return std::nullopt;
    QList<ChunkRef> small;
    for (const ChunkRef &chunk : layout.chunks)
        if (chunk.size <= MaxTextChunk)
            small.append(chunk);
    return small;
}

} // namespace

std::optional<ChunkTexts> readWave(QIODevice &device)
{
    const auto chunks = textSizedChunks(device, Riff);
    if (!chunks)
        return std::nullopt;
    ChunkTexts out;
    for (const ChunkRef &chunk : *chunks) {
        if (chunk.id == "LIST") {
            for (const auto &[field, text] : infoFields(readBody(device, chunk, MaxTextChunk)))
                out.texts.append({field, decodeText(text)});
        } else if (chunk.id == "id3 " || chunk.id == "ID3 ") {
            // If there are several such chunks, the last one read is kept.
            out.id3 = readBody(device, chunk, MaxTextChunk);
        }
    }
    return out;
}

std::optional<ChunkTexts> readAiff(QIODevice &device)
{
    const auto chunks = textSizedChunks(device, Iff);
    if (!chunks)
        return std::nullopt;
    ChunkTexts out;
    for (const ChunkRef &chunk : *chunks) {
        const QByteArray &id = chunk.id;
        if (id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO")
            out.texts.append({id, decodeText(readBody(device, chunk, MaxTextChunk))});
        else if (id == "COMT")
            readComt(readBody(device, chunk, MaxTextChunk), out.texts);
        else if (id == "ID3 " || id == "id3 ")
            out.id3 = readBody(device, chunk, MaxTextChunk);
    }
    return out;
}

std::optional<ChunkTexts> readCaf(QIODevice &device)
{
    const auto chunks = textSizedChunks(device, Caf);
    if (!chunks)
        return std::nullopt;
    ChunkTexts out;
    for (const ChunkRef &chunk : *chunks) {
        if (chunk.id != "info" || chunk.size < 4)
            continue;
        const QByteArray data = readBody(device, chunk, MaxTextChunk);
        if (data.size() < 4) // too large, or a short read on a failing device
            continue;
        const quint32 count = be32(data.constData());
        const QList<QByteArray> strings = data.mid(4).split('\0');
        // Keys and values alternate, and the loop stops at the stored count or at the last full
        // pair. "title", "Song", "artist", "Ann" with their terminators split into five pieces,
        // the last one empty: indexes 1 and 3 are values, and 5 is out of range.
        for (quint32 i = 0; i < count && qsizetype(2 * i + 1) < strings.size(); ++i)
            out.texts.append({strings[2 * i], decodeText(strings[2 * i + 1])});
    }
    return out;
}

std::optional<ChunkTexts> readAu(QIODevice &device)
{
    // The header is read from fixed offsets, so the reader does not depend on where the device
    // stood.
    device.seek(0);
    const QByteArray file = device.read(24);
    if (file.size() < 24 || !file.startsWith(".snd"))
        return std::nullopt;
    const quint32 dataOffset = be32(file.constData() + 4);
    // The fixed header takes 24 bytes, so a smaller offset is invalid and would make the read
    // length below negative. An offset of 64 leaves 40 bytes of annotation; 24 leaves none.
    if (dataOffset < 24 || dataOffset > MaxTextChunk)
        return std::nullopt;
    ChunkTexts out;
    const QByteArray annotation = device.read(dataOffset - 24);
    for (const QByteArray &line : annotation.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without "=" or with nothing before it are skipped. Only the first "=" divides, so
        // a value may contain more of them.
        if (eq > 0)
            out.texts.append({line.left(eq).trimmed(), decodeText(line.mid(eq + 1))});
    }
    return out;
}

} // namespace audioinfo::chunks
