#include "platform/id3/Utf16Repair.h"

namespace id3::internal {

namespace {

constexpr int kHeaderSize = 10;
constexpr char kEncodingUtf16 = 1;
constexpr char kBom[] = "\xFF\xFE";

quint32 syncsafe(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (quint8(b[at + i]) & 0x7F);
    return v;
}

void putSyncsafe(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 3; i >= 0; --i) {
        b[at + i] = char(v & 0x7F);
        v >>= 7;
    }
}

quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16)
           | (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

void putBigEndian32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 3; i >= 0; --i) {
        b[at + i] = char(v & 0xFF);
        v >>= 8;
    }
}

// End of the NUL-terminated Latin-1 string starting at pos (just past its terminator), or -1.
qsizetype skipLatin1String(const QByteArray &body, qsizetype pos)
{
    const qsizetype nul = body.indexOf('\0', pos);
    return nul < 0 ? -1 : nul + 1;
}

// Gives the terminated UTF-16 string at pos its mark when it is empty; returns the position just
// past its terminator, or -1 when the body ends first.
qsizetype mendTerminatedUtf16(QByteArray &body, qsizetype pos, bool &changed)
{
    if (pos + 2 <= body.size() && body[pos] == 0 && body[pos + 1] == 0) {
        body.insert(pos, kBom, 2);
        changed = true;
        return pos + 4;
    }
    for (qsizetype i = pos; i + 1 < body.size(); i += 2) {
        if (body[i] == 0 && body[i + 1] == 0)
            return i + 2;
    }
    return -1;
}

// A closing UTF-16 string runs to the end of the frame; empty, it gets the mark alone.
void mendTrailingUtf16(QByteArray &body, qsizetype pos, bool &changed)
{
    if (pos == body.size()) {
        body.append(kBom, 2);
        changed = true;
    }
}

bool mendFrameBody(const QByteArray &id, QByteArray &body)
{
    if (body.isEmpty() || body[0] != kEncodingUtf16)
        return false;
    bool changed = false;
    qsizetype pos = 1;
    if (id == "COMM" || id == "USLT") {
        pos += 3; // language
        if (pos > body.size())
            return false;
        pos = mendTerminatedUtf16(body, pos, changed);
        if (pos >= 0)
            mendTrailingUtf16(body, pos, changed);
    } else if (id == "APIC") {
        pos = skipLatin1String(body, pos); // MIME type
        if (pos < 0 || pos + 1 > body.size())
            return false;
        mendTerminatedUtf16(body, pos + 1, changed); // after the picture type
    } else if (id == "TXXX") {
        pos = mendTerminatedUtf16(body, pos, changed);
        if (pos >= 0)
            mendTrailingUtf16(body, pos, changed);
    } else if (id.startsWith('T')) {
        mendTrailingUtf16(body, pos, changed);
    }
    return changed;
}

} // namespace

qsizetype id3v2TagLength(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3"))
        return 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(bytes[i]) & 0x80)
            return 0;
    }
    const bool footer = quint8(bytes[5]) & 0x10;
    return kHeaderSize + qsizetype(syncsafe(bytes, 6)) + (footer ? kHeaderSize : 0);
}

bool addMissingByteOrderMarks(QByteArray &tag)
{
    const qsizetype length = id3v2TagLength(tag);
    // Only the layout we render: version 2.3, no unsynchronisation, no extended header.
    if (length == 0 || length > tag.size() || tag[3] != 3 || tag[5] != 0)
        return false;

    QByteArray frames;
    bool changed = false;
    qsizetype pos = kHeaderSize;
    while (pos + kHeaderSize <= length && tag[pos] != 0) {
        const QByteArray id = tag.mid(pos, 4);
        const quint32 size = bigEndian32(tag, pos + 4);
        const quint8 formatFlags = quint8(tag[pos + 9]);
        if (size > quint32(length - pos - kHeaderSize))
            return false; // a frame that overruns the tag: not ours to touch
        QByteArray body = tag.mid(pos + kHeaderSize, size);
        // Compressed, encrypted or grouped bodies have other layouts.
        if (formatFlags == 0 && mendFrameBody(id, body))
            changed = true;
        QByteArray header = tag.mid(pos, kHeaderSize);
        putBigEndian32(header, 4, quint32(body.size()));
        frames += header;
        frames += body;
        pos += kHeaderSize + size;
    }
    if (!changed)
        return false;

    const QByteArray padding = tag.mid(pos, length - pos);
    QByteArray rebuilt = tag.left(kHeaderSize);
    putSyncsafe(rebuilt, 6, quint32(frames.size() + padding.size()));
    rebuilt += frames;
    rebuilt += padding;
    rebuilt += tag.mid(length);
    tag = rebuilt;
    return true;
}

} // namespace id3::internal
