/*
 * Edits the tags of one page in a TIFF held in memory without moving existing data. It follows the
 * directory chain to the page, merges the edits into a copy of its entries, appends large values
 * and a new directory at the end, and redirects the pointer that led to the old one. Offsets
 * stored elsewhere stay valid because just those four bytes of the original change.
 */
#include "platform/imageio/TiffPageEdit.h"

#include <QMap>
#include <QSet>

namespace imageio::internal {

namespace {

class Endian
{
public:
    explicit Endian(bool big) : m_big(big) {}
    quint32 u16(const QByteArray &b, qsizetype at) const
    {
        const quint32 x = uchar(b[at]), y = uchar(b[at + 1]);
        return m_big ? (x << 8 | y) : (y << 8 | x);
    }
    quint32 u32(const QByteArray &b, qsizetype at) const
    {
        return m_big ? (u16(b, at) << 16 | u16(b, at + 2)) : (u16(b, at + 2) << 16 | u16(b, at));
    }
    QByteArray put16(quint32 v) const
    {
        QByteArray o(2, '\0');
        o[m_big ? 0 : 1] = char(v >> 8);
        o[m_big ? 1 : 0] = char(v);
        return o;
    }
    QByteArray put32(quint32 v) const
    {
        return m_big ? put16(v >> 16) + put16(v & 0xffff) : put16(v & 0xffff) + put16(v >> 16);
    }

private:
    bool m_big;
};

} // namespace

bool tiffIsBigEndian(const QByteArray &tiff)
{
    return tiff.startsWith("MM");
}

// Returns an empty array on a bad header, a missing page or a broken chain. Each edit's data is
// copied as it is, so it must already be in the file's byte order.
QByteArray editTiffPage(const QByteArray &tiff, int page, const QList<TiffEntryEdit> &edits)
{
    if (tiff.size() < 8 || (!tiff.startsWith("II") && !tiff.startsWith("MM")) || page < 0)
        return {};
    const Endian e(tiffIsBigEndian(tiff));
    // Find the page's IFD and the field that points to it.
    qsizetype pointerAt = 4;
    quint32 ifd = e.u32(tiff, 4);
    QSet<quint32> seen;
    for (int i = 0;; ++i) {
        // A zero link means the page number is past the last page; a repeated offset means a loop.
        if (ifd == 0 || seen.contains(ifd) || qsizetype(ifd) + 2 > tiff.size())
            return {};
        seen.insert(ifd);
        const qsizetype nextAt = qsizetype(ifd) + 2 + qsizetype(e.u16(tiff, ifd)) * 12;
        if (nextAt + 4 > tiff.size())
            return {};
        if (i == page)
            break;
        pointerAt = nextAt;
        ifd = e.u32(tiff, nextAt);
    }
    const quint32 entries = e.u16(tiff, ifd);
    const qsizetype nextAt = qsizetype(ifd) + 2 + qsizetype(entries) * 12;

    // Of entries that repeat a tag, the last one stays.
    QMap<quint32, QByteArray> fields; // tag → 12-byte entry
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        fields.insert(e.u16(tiff, at), tiff.mid(at, 12));
    }
    QByteArray out = tiff;
    for (const TiffEntryEdit &edit : edits) {
        if (edit.remove) {
            fields.remove(edit.tag);
            continue;
        }
        QByteArray field = e.put16(edit.tag) + e.put16(edit.type) + e.put32(edit.count);
        if (edit.data.size() <= 4) {
            // Values of up to 4 bytes are stored in the entry, left-aligned and zero-padded.
            field += edit.data.leftJustified(4, '\0');
        } else {
            // Values and directories start at even offsets, as TIFF requires.
            if (out.size() % 2)
                out.append('\0');
            field += e.put32(quint32(out.size()));
            out += edit.data;
        }
        fields.insert(edit.tag, field);
    }
    if (out.size() % 2)
        out.append('\0');
    // Offsets have 32 bits. The buffer just grows, so this also covers the value offsets written
    // above.
    if (out.size() > 0xfffffff0LL)
        return {};
    const quint32 newIfd = quint32(out.size());
    out += e.put16(quint32(fields.size()));
    for (const QByteArray &field : fields) // QMap keeps the tags ascending, as TIFF wants
        out += field;
    // Keeps the link to the following page.
    out += tiff.mid(nextAt, 4);
    const QByteArray pointer = e.put32(newIfd);
    out.replace(pointerAt, 4, pointer);
    return out;
}

} // namespace imageio::internal
