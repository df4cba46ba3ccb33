/*
 * Renders text frames to bytes and splices them in behind the frames of a tag held in memory.
 * renderTextFrame makes the single blocks; appendFrames joins them and corrects the one length
 * that covers them together, the size in the tag header.
 */
#include "platform/id3/OwnTextFrames.h"

#include "platform/id3/Utf16Repair.h"

namespace id3::internal {

namespace {

QByteArray bigEndian32(quint32 n)
{
    const char b[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(b, 4);
}

// Seven bits go into each byte, so n must stay below 2^28: 257 becomes 00 00 02 01.
QByteArray syncsafe(quint32 n)
{
    const char b[] = {char((n >> 21) & 0x7F), char((n >> 14) & 0x7F), char((n >> 7) & 0x7F), char(n & 0x7F)};
    return QByteArray(b, 4);
}

} // namespace

bool isTextFrameId(const QString &id)
{
    if (id.size() != 4 || id[0] != u'T' || id == QLatin1String("TXXX"))
        return false;
    for (const QChar c : id)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

QByteArray renderTextFrame(const QString &id, const QString &text)
{
    QByteArray body("\x01\xFF\xFE", 3); // UTF-16 with a little-endian byte-order mark
    // NUL ends a string in ID3v2, so the text is cut there. "AB" gives a body of 3 + 4 = 7 bytes
    // and a frame of 17.
    for (const QChar c : text) {
        if (c.unicode() == 0)
            break;
        body += char(c.unicode() & 0xFF);
        body += char(c.unicode() >> 8);
    }
    // Version 2.3 stores frame sizes as plain big-endian numbers; only the tag size is syncsafe.
    return id.toLatin1() + bigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

bool appendFrames(QByteArray &file, const QList<QByteArray> &frames)
{
    QByteArray added;
    for (const QByteArray &f : frames)
        added += f;
    if (added.isEmpty())
        return true;
    const qsizetype length = id3v2TagLength(file);
    if (length == 0) {
        file.prepend(QByteArray("ID3\x03\x00\x00", 6) + syncsafe(quint32(added.size())) + added);
        return true;
    }
    // Only the plain form id3lib writes here: version 2.3, no flags, frames up to the end.
    if (quint8(file[3]) != 3 || file[5] != 0)
        return false;
    // The size field does not count the ten header bytes.
    const qsizetype body = length - 10;
    file.insert(length, added);
    file.replace(6, 4, syncsafe(quint32(body + added.size())));
    return true;
}

} // namespace id3::internal
