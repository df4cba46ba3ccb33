#include "media/writers/Mp3Check.h"
#include "platform/files/RegularFile.h"

#include <QFile>

#include <optional>

#include <sys/mman.h>
#include <unistd.h>

namespace mediawriters {

namespace {

struct FrameHeader
{
    int version = 0; // 1, 2, or 25 (MPEG 2.5)
    int layer = 0;
    int sampleRate = 0;
    qint64 length = 0;
};

std::optional<FrameHeader> frameAt(const uchar *p, qint64 available)
{
    if (available < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static const int bitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    FrameHeader h;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 4 - layerBits;
    const int v = h.version == 1 ? 0 : 1;
    const qint64 bitrate = qint64(bitrates[v][h.layer - 1][bitrateIndex]) * 1000;
    h.sampleRate = rates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][rateIndex];
    if (h.layer == 1)
        h.length = (12 * bitrate / h.sampleRate + padding) * 4;
    else if (h.layer == 3 && h.version != 1)
        h.length = 72 * bitrate / h.sampleRate + padding;
    else
        h.length = 144 * bitrate / h.sampleRate + padding;
    if (h.length < 4)
        return std::nullopt;
    return h;
}

bool sameStream(const FrameHeader &a, const FrameHeader &b)
{
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// The end of the ID3v2 tags at the start (tags may follow one another), or -1 when one runs
// past the end of the file.
qint64 leadingTagsEnd(const uchar *data, qint64 size)
{
    qint64 pos = 0;
    while (size - pos >= 10 && data[pos] == 'I' && data[pos + 1] == 'D' && data[pos + 2] == '3') {
        const uchar *h = data + pos;
        if (h[3] == 0xFF || h[4] == 0xFF || (h[6] | h[7] | h[8] | h[9]) & 0x80)
            return -1;
        const qint64 body = (qint64(h[6]) << 21) | (qint64(h[7]) << 14) | (qint64(h[8]) << 7) | qint64(h[9]);
        const qint64 footer = (h[5] & 0x10) ? 10 : 0;
        const qint64 end = pos + 10 + body + footer;
        if (end > size)
            return -1;
        pos = end;
    }
    if (pos > 0 && size - pos < 10 && size - pos >= 3 && data[pos] == 'I' && data[pos + 1] == 'D' && data[pos + 2] == '3')
        return -1;
    return pos;
}

} // namespace

QString mp3Problem(const QString &path)
{
    QFile file;
    if (const files::Result<void> opened = files::openRegularFile(file, path); !opened)
        return QStringLiteral("the file cannot be read: %1").arg(opened.error());
    const qint64 size = file.size();
    if (size == 0)
        return QStringLiteral("the file is empty");
    const uchar *data = file.map(0, size);
    if (!data)
        return QStringLiteral("the file cannot be read");

    const qint64 tagsEnd = leadingTagsEnd(data, size);
    if (tagsEnd < 0)
        return QStringLiteral("its ID3 tag runs past the end of the file (the file is truncated)");

    // The first frame: a header whose successor is a header of the same stream, or which ends
    // the file exactly. Encoders may leave padding or junk after the tag, so look a little way.
    constexpr qint64 SearchWindow = 256 * 1024;
    qint64 first = -1;
    for (qint64 pos = tagsEnd; pos < size - 3 && pos < tagsEnd + SearchWindow; ++pos) {
        const auto h = frameAt(data + pos, size - pos);
        if (!h)
            continue;
        const qint64 next = pos + h->length;
        if (next == size) {
            first = pos;
            break;
        }
        const auto n = next < size ? frameAt(data + next, size - next) : std::nullopt;
        if (n && sameStream(*h, *n)) {
            first = pos;
            break;
        }
    }
    if (first < 0)
        return QStringLiteral("no MPEG audio frames found (not an MP3 file)");

    const auto stream = frameAt(data + first, size - first);
    // The walk reads every page of the file once; the pages behind it are let go as it moves on,
    // so a long file is never resident whole (they stay in the page cache).
    constexpr qint64 Window = qint64(32) << 20;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    qint64 released = 0;
    qint64 pos = first;
    while (pos < size) {
        if (pos - released >= 2 * Window) {
            const qint64 upTo = (pos - Window) / page * page;
            ::madvise(const_cast<uchar *>(data) + released, size_t(upTo - released), MADV_DONTNEED);
            released = upTo;
        }
        const auto h = frameAt(data + pos, size - pos);
        if (!h || !sameStream(*h, *stream))
            break; // a trailing tag (ID3v1, APE, Lyrics3) or other data ends the audio
        if (pos + h->length > size)
            return QStringLiteral("its last audio frame is cut off (the file is truncated)");
        pos += h->length;
    }
    return {};
}

} // namespace mediawriters
