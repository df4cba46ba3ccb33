/*
 * Finds the primary picture's size and orientation by walking the file's boxes directly, without
 * libheif. primaryItemProperties takes the primary item's id from pitm, the list of properties
 * from ipco and the links between items and properties from ipma. The two public functions then
 * pick what they need from the resulting list. Positions are offsets into the one byte array that
 * is passed along, so that array has to stay unchanged during a call.
 */
#include "platform/imageio/HeifItems.h"

#include "platform/imageio/HeifProperties.h"

#include <QList>


namespace imageio::internal {

namespace {

// A half-open range of offsets counted from the start of the file, not from the parent box.
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Keeps a reference to the bytes, which must outlive it. u16 and u32 do no range check of their
// own: the caller makes sure first that the bytes are there.
class Boxes
{
public:
    explicit Boxes(const QByteArray &b) : m_b(b) {}

    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at + n <= m_b.size(); }
    // Big-endian, so the bytes 01 02 give 258. The uchar casts keep bytes above 0x7f from turning
    // negative.
    quint32 u16(qsizetype at) const { return quint32(uchar(m_b[at])) << 8 | uchar(m_b[at + 1]); }
    quint32 u32(qsizetype at) const { return u16(at) << 16 | u16(at + 2); }

    // The payload of the first child box of the given type within span; none when absent or malformed.
    std::optional<Span> child(Span in, const char *type) const
    {
        qsizetype at = in.begin;
        while (at + 8 <= in.end && has(at, 8)) {
            quint64 size = u32(at);
            qsizetype header = 8;
            // A size of 1 means that a 64-bit size follows the type, which makes the header 16
            // bytes long; 0 means that the box runs to the end of its parent.
            if (size == 1) {
                if (!has(at, 16))
                    return std::nullopt;
                size = quint64(u32(at + 8)) << 32 | u32(at + 12);
                header = 16;
            } else if (size == 0) {
                size = quint64(in.end - at);
            }
            // A size below the header's would keep the walk from moving past it, and one beyond
            // the parent would lead outside it.
            if (size < quint64(header) || size > quint64(in.end - at))
                return std::nullopt;
            if (m_b.mid(at + 4, 4) == type)
                return Span{at + header, at + qsizetype(size)};
            at += qsizetype(size);
        }
        return std::nullopt;
    }

    // Every child box of span, in order: (type, payload).
    QList<std::pair<QByteArray, Span>> children(Span in) const
    {
        QList<std::pair<QByteArray, Span>> out;
        qsizetype at = in.begin;
        while (at + 8 <= in.end && has(at, 8)) {
            const quint32 size = u32(at);
            // The list ends at the first box whose 32-bit size does not fit, with those before it
            // kept. Their positions still match the indexes that ipma uses.
            if (size < 8 || qsizetype(size) > in.end - at)
                break;
            out.append({m_b.mid(at + 4, 4), Span{at + 8, at + qsizetype(size)}});
            at += size;
        }
        return out;
    }

private:
    const QByteArray &m_b;
};

} // namespace

namespace {

// The properties associated with the primary item, in the order of its associations (the order in
// which transformations apply); none when the boxes cannot be followed.
std::optional<QList<std::pair<QByteArray, Span>>> primaryItemProperties(const Boxes &b, const QByteArray &bytes)
{
    const auto meta = b.child(Span{0, bytes.size()}, "meta");
    if (!meta || meta->end - meta->begin < 4)
        return std::nullopt;
    const Span inMeta{meta->begin + 4, meta->end}; // after version and flags
    const auto pitm = b.child(inMeta, "pitm");
    const auto iprp = b.child(inMeta, "iprp");
    if (!pitm || !iprp || pitm->end - pitm->begin < 6)
        return std::nullopt;
    // A non-zero version stores the id in 32 bits instead of 16, so the box then needs 8 bytes
    // rather than 6.
    const bool wideId = uchar(bytes[pitm->begin]) != 0;
    if (wideId && pitm->end - pitm->begin < 8)
        return std::nullopt;
    const quint32 primary = wideId ? b.u32(pitm->begin + 4) : b.u16(pitm->begin + 4);
    const auto ipco = b.child(*iprp, "ipco");
    if (!ipco)
        return std::nullopt;
    const auto properties = b.children(*ipco);

    // Associations: which properties (1-based indexes into ipco) belong to which item.
    QList<std::pair<QByteArray, Span>> out;
    Span rest = *iprp;
    // There can be several ipma boxes; each search starts where the last one found ended.
    while (const auto ipma = b.child(rest, "ipma")) {
        rest.begin = ipma->end;
        const qsizetype end = ipma->end;
        if (end - ipma->begin < 8)
            return std::nullopt;
        const int version = uchar(bytes[ipma->begin]);
        const bool wideIndex = (uchar(bytes[ipma->begin + 3]) & 1) != 0;
        const quint32 entries = b.u32(ipma->begin + 4);
        qsizetype at = ipma->begin + 8;
        // The entry count comes from the file. The length checks inside the loop make a count that
        // is too large end in none instead of a read past the box.
        for (quint32 e = 0; e < entries; ++e) {
            const qsizetype idSize = version < 1 ? 2 : 4;
            if (at + idSize + 1 > end)
                return std::nullopt;
            const quint32 item = version < 1 ? b.u16(at) : b.u32(at);
            at += idSize;
            const int count = uchar(bytes[at]);
            at += 1;
            const qsizetype entrySize = wideIndex ? 2 : 1;
            if (at + qsizetype(count) * entrySize > end)
                return std::nullopt;
            for (int i = 0; i < count; ++i, at += entrySize) {
                if (item != primary)
                    continue;
                const quint32 raw = wideIndex ? b.u16(at) : uchar(bytes[at]);
                // The top bit marks a property as essential and is no part of the index: 0x83 in a
                // one-byte entry is index 3, found at position 2 of the list.
                const quint32 index = raw & (wideIndex ? 0x7fff : 0x7f);
                // Index 0 stands for no property; one past the list is skipped and the remaining
                // associations still count.
                if (index == 0 || index > quint32(properties.size()))
                    continue;
                out.append(properties.at(qsizetype(index) - 1));
            }
        }
    }
    return out;
}

} // namespace

std::optional<QSize> heifPrimaryItemSize(const QByteArray &bytes)
{
    const Boxes b(bytes);
    const auto properties = primaryItemProperties(b, bytes);
    if (!properties)
        return std::nullopt;
    for (const auto &[type, span] : *properties) {
        // Four bytes of version and flags, then width and height of four bytes each.
        if (type == "ispe" && span.end - span.begin >= 12) {
            const quint32 w = b.u32(span.begin + 4), h = b.u32(span.begin + 8);
            // QSize holds ints, so larger values are refused, as are zeros; a later ispe of the
            // item may still give the size.
            if (w > 0 && h > 0 && w <= 0x7fffffff && h <= 0x7fffffff)
                return QSize(int(w), int(h));
        }
    }
    return std::nullopt;
}

std::optional<int> heifPrimaryItemOrientation(const QByteArray &bytes)
{
    const Boxes b(bytes);
    const auto properties = primaryItemProperties(b, bytes);
    if (!properties)
        return std::nullopt;
    // Kept in association order, because a rotation followed by a mirror differs from a mirror
    // followed by a rotation.
    QList<std::pair<QByteArray, quint8>> transforms;
    for (const auto &[type, span] : *properties)
        if ((type == "irot" || type == "imir") && span.end > span.begin)
            transforms.append({type, quint8(bytes[span.begin])});
    // Without either, readers show the picture as it is stored, whatever the EXIF says.
    return heif::orientationOfTransforms(transforms).value_or(1);
}

} // namespace imageio::internal
