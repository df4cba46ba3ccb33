/*
 * Finds the byte range of an MP3 that holds audio, by stepping over the tags at both ends. Leading
 * ID3v2 tags are skipped first, and that start then limits how far back the search from the end
 * may reach. Trailing tags are peeled one at a time, each giving a new end at which the next one
 * is looked for. A tag with a broken size stops the search with an error instead of a guessed
 * range. Only tag bytes are read, but the device's position moves.
 */
#include "platform/id3/Mp3AudioRange.h"

#include <QByteArray>
#include <QIODevice>

namespace id3 {

namespace {

constexpr qint64 Id3v2HeaderSize = 10;
constexpr qint64 Id3v1Size = 128;
constexpr qint64 Id3v1ExtendedSize = 227; // "TAG+" block in front of an ID3v1 tag
constexpr qint64 ApeFooterSize = 32;
constexpr qint64 Lyrics3v1MaxSize = 5100 + 11 + 9; // lyrics, "LYRICSBEGIN", "LYRICSEND"

// A read near the end may return fewer bytes than asked, and a bad offset gives an empty array, so
// callers check the size or compare the content.
QByteArray readAt(QIODevice &file, qint64 at, qint64 length)
{
    if (at < 0 || length <= 0 || !file.seek(at))
        return {};
    return file.read(length);
}

quint32 littleEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// The body size of an ID3v2 header or footer (syncsafe); none when a byte has its high bit set.
std::optional<qint64> syncsafeSize(const QByteArray &h)
{
    // Seven bits count per byte: 00 00 02 01 gives 2 * 128 + 1 = 257. The caller must pass ten
    // bytes, which isId3v2Header has established.
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(h[i]) & 0x80)
            return std::nullopt;
        size = (size << 7) | quint8(h[i]);
    }
    return size;
}

bool isId3v2Header(const QByteArray &h, const char *magic)
{
    return h.size() == Id3v2HeaderSize && h.startsWith(magic) && quint8(h[3]) != 0xFF && quint8(h[4]) != 0xFF;
}

// With an error set, found is true and end is unchanged, so the error has to be looked at first.
struct Peeled
{
    bool found = false;
    qint64 end = 0; // the new end of the audio
    QString error;
};

Peeled tagEndingAt(QIODevice &file, qint64 begin, qint64 end)
{
    const qint64 room = end - begin;
    auto peel = [&](qint64 length, const char *what) {
        // A length read from the file may exceed what is left, and the new end must not fall
        // before begin.
        if (length > room)
            return Peeled{true, end, QStringLiteral("its %1 runs past the start of the audio").arg(QLatin1String(what))};
        return Peeled{true, end - length, {}};
    };

    if (room >= Id3v1Size && readAt(file, end - Id3v1Size, 3) == "TAG") {
        const bool extended = room >= Id3v1Size + Id3v1ExtendedSize
                              && readAt(file, end - Id3v1Size - Id3v1ExtendedSize, 4) == "TAG+";
        return peel(Id3v1Size + (extended ? Id3v1ExtendedSize : 0), "ID3v1 tag");
    }
    if (room >= Id3v2HeaderSize) {
        const QByteArray footer = readAt(file, end - Id3v2HeaderSize, Id3v2HeaderSize);
        if (isId3v2Header(footer, "3DI")) {
            const auto body = syncsafeSize(footer);
            if (!body)
                return {true, end, QStringLiteral("its appended ID3v2 tag has a broken size")};
            // The footer repeats the header's size, which counts neither of them: a body of 257
            // takes off 277 bytes.
            return peel(Id3v2HeaderSize + *body + Id3v2HeaderSize, "appended ID3v2 tag");
        }
    }
    if (room >= ApeFooterSize) {
        const QByteArray footer = readAt(file, end - ApeFooterSize, ApeFooterSize);
        if (footer.size() == ApeFooterSize && footer.startsWith("APETAGEX")) {
            const qint64 size = littleEndian32(footer, 12); // items and footer, not the header
            const bool hasHeader = littleEndian32(footer, 20) & 0x80000000u;
            if (size < ApeFooterSize)
                return {true, end, QStringLiteral("its APE tag has a broken size")};
            // A size of 200 with the header flag set takes off 232 bytes.
            return peel(size + (hasHeader ? ApeFooterSize : 0), "APE tag");
        }
    }
    if (room >= 15 + 11) {
        const QByteArray tail = readAt(file, end - 15, 15);
        if (tail.size() == 15 && tail.endsWith("LYRICS200")) {
            bool ok = false;
            const qint64 size = tail.left(6).toLongLong(&ok); // from "LYRICSBEGIN" up to the size
            // The size leaves out its own six digits and the nine-byte end mark: "000050LYRICS200"
            // means 65 bytes in all.
            if (!ok || size < 11 || size + 15 > room || readAt(file, end - 15 - size, 11) != "LYRICSBEGIN")
                return {true, end, QStringLiteral("its Lyrics3 tag has a broken size")};
            return peel(size + 15, "Lyrics3 tag");
        }
        if (tail.endsWith("LYRICSEND")) {
            // This older form stores no size, so its start is searched for backwards within the
            // longest block allowed.
            const qint64 window = qMin(room, Lyrics3v1MaxSize);
            const QByteArray block = readAt(file, end - window, window);
            const qsizetype at = block.lastIndexOf("LYRICSBEGIN");
            if (at < 0)
                return {true, end, QStringLiteral("its Lyrics3 tag has no start")};
            return peel(window - at, "Lyrics3 tag");
        }
    }
    return {};
}

} // namespace

files::Result<AudioRange> audioRange(QIODevice &file)
{
    const auto fail = [](const QString &why) { return files::Failure{why}; };
    const qint64 size = file.size();
    AudioRange range{0, size};
    for (;;) {
        const QByteArray header = readAt(file, range.begin, Id3v2HeaderSize);
        if (!isId3v2Header(header, "ID3"))
            break;
        const auto body = syncsafeSize(header);
        if (!body)
            return fail(QStringLiteral("its ID3v2 tag has a broken size"));
        const qint64 footer = (quint8(header[5]) & 0x10) ? Id3v2HeaderSize : 0;
        const qint64 next = range.begin + Id3v2HeaderSize + *body + footer;
        // A tag ending exactly at the end of the file passes here and is refused below as having
        // no audio.
        if (next > size)
            return fail(QStringLiteral("its ID3 tag runs past the end of the file (the file is truncated)"));
        range.begin = next;
    }
    // Tags may be stacked in any order, so all forms are tried again at each new end. Every peeled
    // tag has a positive length, so the loop ends.
    for (;;) {
        const Peeled peeled = tagEndingAt(file, range.begin, range.end);
        if (!peeled.error.isEmpty())
            return fail(peeled.error);
        if (!peeled.found)
            break;
        range.end = peeled.end;
    }
    if (range.size() <= 0)
        return fail(QStringLiteral("no audio between its tags"));
    return range;
}

} // namespace id3
