/*
 * Turns bytes framed as sized, typed boxes into a tree of Box values and back again. parseBox and
 * parseChildren call each other to build the tree, boxSizeAt checks each header against the bytes
 * left, and serialize walks the tree with sizes computed afresh from the bodies. scanTopLevel
 * reads headers the same way from a device but leaves payloads on disk. A failed read comes back
 * as an empty optional and is passed up, so one child that does not fit fails the whole tree.
 */
#include "platform/mediaasset/Mp4Boxes.h"

#include <limits>

namespace mediaasset::mp4 {

namespace {

// Containers at depths 0 to 12 are opened; a deeper one keeps its bytes as plain payload. This
// bounds the recursion on heavily nested input.
constexpr int MaxDepth = 12;

// A type missing from this list stays raw payload, so boxes nested in it need a separate
// parseChildren call, as for the data atoms of an ilst entry such as trkn.
bool isContainerType(const QByteArray &type)
{
    static const QList<QByteArray> types{"moov", "trak", "mdia", "minf", "stbl", "udta", "edts",
                                         "dinf", "mvex", "meta", "ilst", "tref", "moof", "traf"};
    return types.contains(type);
}

} // namespace

qsizetype metaPrefixSize(const QByteArray &bytes, qsizetype begin, qsizetype end)
{
    // In a plain container the first child's type sits at offset 4. In a full box that place holds
    // the child's size: 00 00 00 00, 00 00 00 21, hdlr gives a prefix of 4.
    if (end - begin >= 8) {
        const QByteArray t = bytes.mid(begin + 4, 4);
        if (t == "hdlr" || t == "keys" || t == "ilst")
            return 0;
    }
    return end - begin >= 4 ? 4 : 0;
}

QByteArray boxHeader(const QByteArray &type, quint64 bodySize)
{
    QByteArray out;
    // The limit applies to the whole box: a body of 4294967287 bytes makes 4294967295 and keeps
    // the short header, while one byte more needs size field 1 and a 16-byte header.
    if (bodySize + 8 > std::numeric_limits<quint32>::max()) {
        putU32(out, 1);
        out += type.left(4);
        putU64(out, bodySize + 16);
    } else {
        putU32(out, quint32(bodySize + 8));
        out += type.left(4);
    }
    return out;
}

// Gives the first direct child of the type, or null. The pointer leads into children, so changing
// that list can leave it dangling.
Box *Box::child(const QByteArray &childType)
{
    for (Box &c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

const Box *Box::child(const QByteArray &childType) const
{
    for (const Box &c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

// Keeps a reference, so data must outlive the reader. Both bounds are clamped and the end never
// lies before the start, so a begin past the data gives an empty range.
Reader::Reader(const QByteArray &data, qsizetype begin, qsizetype end)
    : m_data(data), m_pos(qBound<qsizetype>(0, begin, data.size())),
      m_end(end < 0 ? data.size() : qBound<qsizetype>(m_pos, end, data.size()))
{
}

bool Reader::skip(qsizetype n)
{
    if (!has(n))
        return false;
    m_pos += n;
    return true;
}

std::optional<quint8> Reader::u8()
{
    if (!has(1))
        return std::nullopt;
    return quint8(m_data[m_pos++]);
}

std::optional<quint16> Reader::u16()
{
    if (!has(2))
        return std::nullopt;
    // Read as unsigned bytes, because a char of 0x80 or above can be negative and its sign bits
    // would spoil the combined value.
    const auto *p = reinterpret_cast<const uchar *>(m_data.constData() + m_pos);
    m_pos += 2;
    return quint16((p[0] << 8) | p[1]);
}

std::optional<quint32> Reader::u32()
{
    if (!has(4))
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(m_data.constData() + m_pos);
    m_pos += 4;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

std::optional<quint64> Reader::u64()
{
    // With four to seven bytes left the high half is consumed before the low half fails, so the
    // position moves although nothing is returned.
    const auto hi = u32();
    if (!hi)
        return std::nullopt;
    const auto lo = u32();
    if (!lo)
        return std::nullopt;
    return (quint64(*hi) << 32) | *lo;
}

std::optional<QByteArray> Reader::bytes(qsizetype n)
{
    if (!has(n))
        return std::nullopt;
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

QByteArray Reader::rest()
{
    QByteArray out = m_data.mid(m_pos, m_end - m_pos);
    m_pos = m_end;
    return out;
}

void putU16(QByteArray &out, quint16 v)
{
    out += char(v >> 8);
    out += char(v);
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v));
}

void putU64(QByteArray &out, quint64 v)
{
    putU32(out, quint32(v >> 32));
    putU32(out, quint32(v));
}

std::optional<QList<BoxHeader>> scanTopLevel(QIODevice &device, bool *cutOff)
{
    if (cutOff)
        *cutOff = false;
    QList<BoxHeader> boxes;
    const qint64 fileSize = device.size();
    qint64 offset = 0;
    while (offset < fileSize) {
        if (fileSize - offset < 8 || !device.seek(offset))
            return std::nullopt;
        // Sixteen bytes cover the long header form; a small last box may yield only 8 to 15,
        // enough for the short form.
        QByteArray head = device.read(16);
        if (head.size() < 8)
            return std::nullopt;
        Reader r(head);
        BoxHeader box;
        box.offset = offset;
        quint64 size = *r.u32();
        box.type = *r.bytes(4);
        if (size == 1) {
            const auto large = r.u64();
            if (!large)
                return std::nullopt;
            size = *large;
            box.headerSize = 16;
        } else if (size == 0) {
            size = quint64(fileSize - offset);
        }
        // This also guarantees progress: a box is at least as long as its header, so offset grows
        // on each pass.
        if (size < quint64(box.headerSize))
            return std::nullopt;
        // Compared as unsigned, so a 64-bit size beyond the range of qint64 is caught before the
        // plain cast below.
        if (size > quint64(fileSize - offset)) {
            if (!cutOff || boxes.isEmpty())
                return std::nullopt;
            *cutOff = true;
            box.size = qint64(qMin<quint64>(size, quint64(std::numeric_limits<qint64>::max())));
            boxes.append(box);
            break;
        }
        box.size = qint64(size);
        boxes.append(box);
        offset += box.size;
    }
    return boxes;
}

std::optional<BoxSize> boxSizeAt(const QByteArray &bytes, qsizetype at, qsizetype end)
{
    end = qMin(end, bytes.size());
    Reader r(bytes, at, end);
    // Measured before the first read, so it includes the header, just as the size field does.
    const qsizetype left = r.remaining();
    const auto size32 = r.u32();
    if (!size32 || !r.skip(4))
        return std::nullopt;
    BoxSize box;
    quint64 size = *size32;
    if (size == 1) {
        const auto large = r.u64();
        if (!large)
            return std::nullopt;
        size = *large;
        box.headerSize = 16;
    } else if (size == 0) {
        size = quint64(left);
        box.toEnd = true;
    }
    if (size < quint64(box.headerSize) || size > quint64(left))
        return std::nullopt;
    box.size = qsizetype(size);
    return box;
}

std::optional<QList<Box>> parseChildren(const QByteArray &payload, int depth)
{
    QList<Box> children;
    qsizetype at = 0;
    while (at < payload.size()) {
        // QuickTime allows a 32-bit zero terminator at the end of a container.
        if (payload.size() - at == 4 && payload.endsWith(QByteArray(4, '\0')))
            break;
        const auto size = boxSizeAt(payload, at, payload.size());
        if (!size)
            return std::nullopt;
        // The type is at offset 4 in both header forms, while the payload starts after 8 or 16
        // bytes.
        auto child = parseBox(payload.mid(at + 4, 4), payload.mid(at + size->headerSize, size->size - size->headerSize), depth);
        if (!child)
            return std::nullopt;
        children.append(std::move(*child));
        at += size->size;
    }
    return children;
}

std::optional<Box> parseBox(const QByteArray &type, const QByteArray &payload, int depth)
{
    Box box;
    box.type = type;
    if (!isContainerType(type) || depth > MaxDepth) {
        box.payload = payload;
        return box;
    }
    box.container = true;
    // The prefix is set aside so that the children begin on a box header; serialize puts it back
    // in front of them.
    const qsizetype start = type == "meta" ? metaPrefixSize(payload, 0, payload.size()) : 0;
    box.prefix = payload.left(start);
    auto children = parseChildren(payload.mid(start), depth + 1);
    if (!children)
        return std::nullopt;
    box.children = std::move(*children);
    return box;
}

QByteArray serialize(const Box &box)
{
    QByteArray body;
    if (box.container) {
        body = box.prefix;
        for (const Box &c : box.children)
            body += serialize(c);
    } else {
        body = box.payload;
    }
    // The header comes last because it needs the finished body's size, so parent sizes follow any
    // edit to the tree without further work.
    return boxHeader(box.type, quint64(body.size())) + body;
}

Box makeBox(const QByteArray &type, const QByteArray &payload)
{
    Box b;
    b.type = type;
    b.payload = payload;
    return b;
}

Box makeContainer(const QByteArray &type, const QList<Box> &children, const QByteArray &prefix)
{
    Box b;
    b.type = type;
    b.container = true;
    b.children = children;
    b.prefix = prefix;
    return b;
}

QByteArray metaHandler(const Box &meta)
{
    const Box *hdlr = meta.child("hdlr");
    // The handler type is at bytes 8 to 11 of the payload, after the version, flags and one more
    // 32-bit field.
    if (!hdlr || hdlr->payload.size() < 12)
        return {};
    return hdlr->payload.mid(8, 4);
}

} // namespace mediaasset::mp4
