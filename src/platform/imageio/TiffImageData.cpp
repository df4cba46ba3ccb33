/*
 * Measures how much strip and tile data a TIFF-shaped file holds before and after a rewrite, and
 * gives a reason when the output has lost some. tiffImageDataLost sends both buffers through
 * imageDataOf, where header must succeed before scan runs, because it sets the byte order for the
 * reads that follow. scan then walks the directories and adds up the bytes that lie inside the
 * file. Only offsets and sizes are looked at, so changed pixel values go unnoticed.
 */
#include "platform/imageio/TiffImageData.h"

#include <QList>
#include <QSet>
#include <QtEndian>

#include <optional>

namespace imageio {

namespace {

// Limits on the work a damaged file can cause: scan visits at most 64 directories, skips a
// directory with more than 4096 entries together with its next link, and values gives nothing for
// an entry that claims more than 1048576 values.
constexpr int MaxDirectories = 64;
constexpr quint16 MaxEntries = 4096;
constexpr quint32 MaxValues = 1u << 20;

enum Tag : quint16 {
    StripOffsets = 0x111,
    StripByteCounts = 0x117,
    TileOffsets = 0x144,
    TileByteCounts = 0x145,
    SubIfds = 0x14A,
};

struct ImageData
{
    int directoriesWithData = 0; // directories that name strips or tiles
    int directoriesEmpty = 0;    // … of which none lies inside the file
    qint64 bytes = 0;            // strip and tile bytes inside the file
};

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool header(quint32 *first)
    {
        // Covers the reads at 2 and 4 below, since u16 and u32 check no bounds themselves.
        if (m_bytes.size() < 8)
            return false;
        const QByteArray magic = m_bytes.left(2);
        if (magic == "II")
            m_little = true;
        else if (magic == "MM")
            m_little = false;
        else
            return false;
        const quint16 version = u16(2);
        // 42 for TIFF and DNG; the raw formats that are TIFF underneath use their own numbers.
        if (version != 42 && version != 0x4F52 && version != 0x5352 && version != 0x55)
            return false;
        *first = u32(4);
        return true;
    }

    ImageData scan(quint32 first)
    {
        ImageData data;
        // Sub-directories and next links share this queue, so image data is found in both. seen
        // keeps a link back to an earlier directory from looping or counting its bytes twice.
        QList<quint32> pending{first};
        QSet<quint32> seen;
        while (!pending.isEmpty() && seen.size() < MaxDirectories) {
            const quint32 at = pending.takeFirst();
            if (at == 0 || seen.contains(at) || !inFile(at, 2))
                continue;
            seen.insert(at);
            const quint16 count = u16(at);
            if (count > MaxEntries || !inFile(at + 2, qint64(count) * 12 + 4))
                continue;
            QList<quint32> offsets, sizes;
            for (quint16 i = 0; i < count; ++i) {
                const qint64 entry = at + 2 + qint64(i) * 12;
                const quint16 tag = u16(entry);
                if (tag == StripOffsets || tag == TileOffsets)
                    offsets += values(entry);
                else if (tag == StripByteCounts || tag == TileByteCounts)
                    sizes += values(entry);
                else if (tag == SubIfds)
                    pending += values(entry);
            }
            pending.append(u32(at + 2 + qint64(count) * 12)); // the next directory
            if (offsets.isEmpty() && sizes.isEmpty())
                continue;
            ++data.directoriesWithData;
            qint64 inside = 0;
            // Offsets and sizes pair up by position; an offset without a size adds nothing. A
            // strip that runs past the end counts up to the end: in a file of 1200 bytes, offset
            // 1000 with size 500 adds 200.
            for (qsizetype i = 0; i < offsets.size(); ++i) {
                const qint64 offset = offsets.at(i);
                const qint64 size = i < sizes.size() ? sizes.at(i) : 0;
                if (offset > 0 && offset < m_bytes.size() && size > 0)
                    inside += qMin<qint64>(size, m_bytes.size() - offset);
            }
            if (inside == 0)
                ++data.directoriesEmpty;
            data.bytes += inside;
        }
        return data;
    }

private:
    bool inFile(qint64 at, qint64 length) const { return at >= 0 && length >= 0 && at + length <= m_bytes.size(); }
    quint16 u16(qint64 at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 u32(qint64 at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    // The SHORT or LONG values of the entry at entry (others give none).
    QList<quint32> values(qint64 entry) const
    {
        const quint16 type = u16(entry + 2);
        const quint32 count = u32(entry + 4);
        const int width = type == 3 ? 2 : (type == 4 || type == 13) ? 4 : 0;
        QList<quint32> out;
        if (width == 0 || count == 0 || count > MaxValues)
            return out;
        const qint64 length = qint64(count) * width;
        // Values of up to 4 bytes sit in the entry itself, longer ones at the offset stored there:
        // two SHORTs take 4 bytes and are read at entry + 8, three take 6 and are read through the
        // offset.
        const qint64 at = length <= 4 ? entry + 8 : qint64(u32(entry + 8));
        if (!inFile(at, length))
            return out;
        out.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            out.append(width == 2 ? u16(at + qint64(i) * 2) : u32(at + qint64(i) * 4));
        return out;
    }

    // Refers to the caller's buffer, which must outlive the reader.
    const QByteArray &m_bytes;
    bool m_little = true;
};

std::optional<ImageData> imageDataOf(const QByteArray &bytes)
{
    Reader reader(bytes);
    quint32 first = 0;
    if (!reader.header(&first))
        return std::nullopt;
    return reader.scan(first);
}

} // namespace

bool isTiffShaped(const QByteArray &bytes)
{
    quint32 first = 0;
    return Reader(bytes).header(&first);
}

QString tiffImageDataLost(const QByteArray &source, const QByteArray &output)
{
    const std::optional<ImageData> before = imageDataOf(source);
    if (!before)
        return {};
    const std::optional<ImageData> after = imageDataOf(output);
    if (!after)
        return QStringLiteral("the new file is no longer a TIFF file");
    // One empty directory in the output is enough to fail, even if the source had it too. The
    // second test catches an output that names no strips or tiles at all, which leaves
    // directoriesEmpty at 0.
    if (after->directoriesEmpty > 0 || (before->directoriesWithData > 0 && after->directoriesWithData == 0))
        return QStringLiteral("the source's image data is damaged: the new file would have none");
    if (after->bytes < before->bytes)
        return QStringLiteral("the source's image data is damaged: the new file would hold only %1 of its %2 bytes")
            .arg(after->bytes)
            .arg(before->bytes);
    return {};
}

} // namespace imageio
